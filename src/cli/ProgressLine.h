#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QStringView>

// The columns `text` takes on a terminal: two for a wide (CJK, fullwidth) character, none
// for a combining mark or a control character.
int displayWidth(QStringView text);
// `text` cut to at most `columns` columns; a wide character that would not fit whole is
// left out.
QString cutToColumns(const QString& text, int columns);
// The columns of the terminal on standard error, else $COLUMNS, else 80.
int terminalColumns();

// The progress of a run on standard error. On a terminal one line that updates in
// place (product i/n where there are products, pictures done/total, bytes and speed with
// the transfers still running, time left), cut to the terminal's width and cleared when
// the run ends; elsewhere one line per picture, "product 1 of 2, picture 3 of 30" or
// "picture 3 of 30". Quiet: nothing.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    bool quiet = false;

    // A new product: the pictures counted so far belong to the one before. Without a
    // call, the line counts pictures alone.
    void product(int number, int count);
    void pictures(int done, int total);
    // Body bytes that arrived, of finished transfers and of those still running.
    void received(qint64 bytes);
    // Redraws the terminal line when it is due (a few times a second).
    void refresh();
    // Prints `line` on a line of its own above the progress, which goes on below it.
    void note(const QString& line);
    // Clears the updating line, so that what is printed next starts on a line of its own
    // and no stale progress stays above it.
    void end();

private:
    void draw();
    // Away from a terminal: prints the line of the picture counted last, once.
    void flush();
    // On a terminal: clears the updating line.
    void clearLine();

    // The speed and time left count from the first bytes or picture, not from the start
    // of the program (a page is scrolled before anything is fetched).
    void started();

    bool m_tty;
    bool m_dirty = false;     // the terminal line holds progress
    bool m_pending = false;   // away from a terminal: a picture's line is still to come
    int m_product = 0;        // 0: no products, pictures alone
    int m_products = 0;
    int m_done = 0;
    int m_total = 0;
    qint64 m_bytes = 0;
    QElapsedTimer m_running;
    QElapsedTimer m_sinceDrawn;
};
