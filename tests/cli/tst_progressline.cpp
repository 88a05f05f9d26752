// The progress line on a terminal: measured in the columns its characters take, cut to
// the terminal's width so that each update rewrites the one line, and gone when the run
// ends.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "Terminal.h"
#include "cli/ProgressLine.h"

namespace {

// The terminal's own idea of a character's columns, for the few scripts the texts use.
int cellsOf(char32_t c)
{
    if (c < 0x20) return 0;
    const bool wide = (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xff00 && c <= 0xff60) || (c >= 0xac00 && c <= 0xd7a3);
    return wide ? 2 : 1;
}

// What a terminal `columns` wide shows after receiving `text`, and how often a line ran
// past its right edge onto the next.
struct Screen {
    QStringList lines;
    int wraps = 0;
};

Screen render(const QString& text, int columns)
{
    Screen screen;
    QList<QString> cells(columns, QStringLiteral(" "));   // a wide character's second cell is empty
    int column = 0;
    const auto endLine = [&] {
        screen.lines << cells.join(QString()).trimmed();
        cells.fill(QStringLiteral(" "));
        column = 0;
    };
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        if (c == 0x1b) {   // CSI: up to its final byte; only "erase to the end of the line" is used
            qsizetype end = i + 2;
            while (end < points.size() && !(points.at(end) >= 0x40 && points.at(end) <= 0x7e)) ++end;
            if (end < points.size() && points.at(end) == 'K')
                for (int k = column; k < columns; ++k) cells[k] = QStringLiteral(" ");
            i = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            endLine();
        } else if (const int width = cellsOf(c); width > 0) {
            if (column + width > columns) {
                ++screen.wraps;
                endLine();
            }
            cells[column] = QString::fromUcs4(&c, 1);
            if (width == 2) cells[column + 1] = QString();
            column += width;
        }
    }
    if (column > 0 || cells.join(QString()).trimmed().size() > 0) endLine();
    return screen;
}

} // namespace

class TestProgressLine : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

private slots:
    void columnsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("latin") << "product 1/2" << 11;
        QTest::newRow("chinese and fullwidth comma") << "商品 1/2，图片" << 14;
        QTest::newRow("combining accent takes none") << QString::fromUtf8("e\u0301") << 1;
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00020000x") << 3;
        QTest::newRow("empty") << QString() << 0;
    }
    void columnsOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(displayWidth(text), width);
    }

    // A wide character that would straddle the edge is left out whole.
    void cutToTheWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("cut");
        QTest::newRow("fits") << "商品 1/2" << 8 << "商品 1/2";
        QTest::newRow("latin cut") << "picture 3/30" << 7 << "picture";
        QTest::newRow("wide edge") << "商品图片" << 5 << "商品";
        QTest::newRow("wide fits exactly") << "商品图片" << 6 << "商品图";
        QTest::newRow("surrogate pair kept whole") << QString::fromUcs4(U"a\U00020000b") << 2 << "a";
        QTest::newRow("no room") << "商品" << 0 << "";
    }
    void cutToTheWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QFETCH(QString, cut);
        QCOMPARE(cutToColumns(text, columns), cut);
        QVERIFY(displayWidth(cutToColumns(text, columns)) <= columns);
    }

    // A save of a few slow pictures with stderr on a terminal 40 columns wide ($COLUMNS
    // says otherwise: the terminal's own size counts): the line is redrawn in place and
    // never runs onto a second line, and once the run is over no progress is left on
    // the screen, only the summary.
    void fitsATerminalAndEndsClean_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("summary");
        QTest::newRow("zh_CN.UTF-8") << "zh_CN.UTF-8" << QString::fromUtf8("\r图片 ")
                                     << QString::fromUtf8("已保存 4 张，跳过 0 张，失败 0 张");
        QTest::newRow("C") << "C" << "\rpicture " << "4 saved, 0 passed over, 0 failed";
    }
    void fitsATerminalAndEndsClean()
    {
        QFETCH(QString, lang);
        QFETCH(QString, progress);
        QFETCH(QString, summary);
        QByteArray rows;
        for (int i = 1; i <= 4; ++i) {
            const QString path = QStringLiteral("/p%1.jpg").arg(i);
            m_server.serve(path, pictureOfSize(300 * 1024, char('a' + i)), "image/jpeg");
            rows += "NO." + QByteArray::number(i) + '\t' + m_server.url(path).toUtf8() + '\n';
        }
        m_server.setLatency(150);
        const QString received = saveOnATerminal(rows, lang, summary);
        m_server.setLatency(0);
        QVERIFY2(received.count(progress) >= 2, qPrintable(received));
        const Screen screen = render(received, 40);
        QCOMPARE(screen.wraps, 0);
        QCOMPARE(screen.lines, QStringList{summary});
    }

    // One big picture that takes a while: while it arrives, the line counts its bytes so
    // far, not nothing until it is whole (and no picture total the run does not know yet).
    void countsThePictureInProgress()
    {
        LoopbackServer::Answer slow;
        slow.contentType = "image/jpeg";
        slow.body = pictureOfSize(500 * 1024, 'p');
        slow.bytesPerSecond = 250 * 1024;
        m_server.answer(QStringLiteral("/big.jpg"), slow);
        const QString received = saveOnATerminal("NO.1\t" + m_server.url("/big.jpg").toUtf8() + '\n', "C",
                                                 "1 saved, 0 passed over, 0 failed");
        static const QRegularExpression arriving(QStringLiteral("\r(\\d+) KB, (\\d+) KB/s"));
        int most = 0;
        int fastest = 0;
        for (auto match = arriving.globalMatch(received); match.hasNext();) {
            const QRegularExpressionMatch line = match.next();
            most = std::max(most, line.captured(1).toInt());
            fastest = std::max(fastest, line.captured(2).toInt());
        }
        QVERIFY2(most >= 100 && fastest > 0, qPrintable(received));
        QVERIFY2(!received.contains("/100"), qPrintable(received));
    }

private:
    // Runs `save` of `rows` with its stderr on a terminal 40 columns wide, under LANG=`lang`,
    // to its end (`summary` on the terminal); what the terminal received.
    QString saveOnATerminal(const QByteArray& rows, const QString& lang, const QString& summary)
    {
        QTemporaryDir root;
        Terminal tty;
        if (!tty.open() || !tty.setSize(40)) return QStringLiteral("no terminal");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(name));
        env.insert("LANG", lang);
        env.insert("COLUMNS", "200");
        env.insert("KORVANE_CONFIG", root.filePath("absent.ini"));
        process.setProcessEnvironment(env);
        tty.becomeStderrOf(process);
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                      {"save", "--folder", "f", "--parallel", "1", "--save-root", root.path()});
        process.waitForStarted();
        process.write(rows);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000) || process.exitCode() != 0) return QStringLiteral("the save failed");
        QString received;
        QDeadlineTimer deadline(5000);
        do {
            received = QString::fromUtf8(tty.read());
        } while (!received.contains(summary) && !deadline.hasExpired() && (QTest::qWait(20), true));
        return received;
    }
};

QTEST_GUILESS_MAIN(TestProgressLine)
#include "tst_progressline.moc"
