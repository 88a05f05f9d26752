#pragma once
// Small construction helpers for the collector window's builders. Internal to the shell.
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QPlainTextEdit;

// The collector window's regions, in pixels, at the size it opens with.
namespace Regions {
constexpr int clientWidth = 846;
constexpr int clientHeight = 597;
constexpr int statusHeight = 31;   // status bar along the bottom
constexpr int listWidth = 154;     // function list on the left
constexpr int upperHeight = 188;   // upper page control
} // namespace Regions

// A new control whose objectName is its member name.
template <typename W, typename... Args>
W* make(const QString& name, Args&&... args)
{
    W* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

// Hint texts are kept with their controls, but no tooltip shows them.
inline void setHint(QWidget* widget, const QString& hint) { widget->setProperty("hint", hint); }
inline QString hintOf(const QWidget* widget) { return widget->property("hint").toString(); }

// Tab leaves `memo` for the next control instead of typing a tab; Ctrl+Tab types one.
void letTabLeave(QPlainTextEdit* memo);

// A label whose caption holds boxes in its blank stretches, so that it reads as a
// sentence with the boxes in it. A stretch is as wide as its blanks, or wider where its
// box needs more room; the caption's text stays as written.
class GapLabel : public QLabel {
public:
    explicit GapLabel(const QString& caption, QWidget* parent = nullptr) : QLabel(caption, parent) {}

    // Puts `box` over the `blanks` blanks that follow `before`, the caption's start. An
    // edit box gets room for `digits` digits at least, however large its font.
    void placeInGap(QWidget* box, const QString& before, int blanks, int digits = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Gap {
        int end;     // the caption's index right after the box's blanks
        int extra;   // pixels the stretch is widened by
    };
    int xAt(int index) const;   // where the caption's character `index` starts
    int extraWidth() const;
    QList<Gap> m_gaps;
};
