/*
 * GapLabel lets a box sit inside a run of blanks in a label's caption. When a line edit needs more
 * width for its digits, it records that run as a widened gap. xAt, the size hints and painting all
 * add those extras, so caption text after a widened gap shifts right. letTabLeave makes a plain
 * text memo give Tab to focus changes, and installs a filter owned by the memo that types a tab on
 * Ctrl+Tab.
 */
#include "shell/WidgetKit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>

#include "settings/DigitBox.h"

namespace {
constexpr int kBoxInset = 2;      // free pixels between a box and the text either side
// The narrowest a placed box may be, however few blanks it covers.
constexpr int kLeastBoxWidth = 28;
} // namespace

// The caption must start with before, followed by at least blanks spaces. Example: if 10 spaces
// measure 40 px, natural is 36. If five digits need 44, a gap ending at before's length plus 10
// gains 8 px.
void GapLabel::placeInGap(QWidget* box, const QString& before, int blanks, int digits)
{
    Q_ASSERT(text().startsWith(before));
    box->setParent(this);
    const QFontMetrics metrics(font());
    const int natural = qMax(kLeastBoxWidth, metrics.horizontalAdvance(QString(blanks, QLatin1Char(' '))) - 2 * kBoxInset);
    auto* edit = qobject_cast<QLineEdit*>(box);
    const int wanted = edit && digits > 0 ? widthForDigits(edit, digits) : 0;
    const int end = int(before.size()) + blanks;
    if (wanted > natural) {
        m_gaps << Gap{end, wanted - natural};
        // Gaps stay sorted by end, so paintEvent can cut the caption left to right.
        std::sort(m_gaps.begin(), m_gaps.end(), [](const Gap& a, const Gap& b) { return a.end < b.end; });
        updateGeometry();
    }
    // Compact in the window's font, taller in a large one.
    const int height = qMax(qMin(22, qMax(QLabel::sizeHint().height(), metrics.height() + 6)), metrics.height() + 4);
    setFixedHeight(height);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setGeometry(xAt(int(before.size())) + kBoxInset, 0, qMax(natural, wanted), height);
}

int GapLabel::xAt(int index) const
{
    // The caption's width up to index, plus every gap that ends at or before it.
    int x = QFontMetrics(font()).horizontalAdvance(text().left(index));
    for (const Gap& gap : m_gaps)
        if (gap.end <= index) x += gap.extra;
    return x;
}

int GapLabel::extraWidth() const
{
    int extra = 0;
    for (const Gap& gap : m_gaps) extra += gap.extra;
    return extra;
}

// Both hints grow by all the extra gap width, so layouts give the label its widened length.
QSize GapLabel::sizeHint() const { return QLabel::sizeHint() + QSize(extraWidth(), 0); }
QSize GapLabel::minimumSizeHint() const { return QLabel::minimumSizeHint() + QSize(extraWidth(), 0); }

void GapLabel::paintEvent(QPaintEvent* event)
{
    if (m_gaps.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // The caption in pieces, each widened stretch moving the rest to the right.
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString caption = text();
    int from = 0;
    QList<int> cuts;
    for (const Gap& gap : std::as_const(m_gaps)) cuts << gap.end;
    cuts << int(caption.size());
    for (const int cut : std::as_const(cuts)) {
        // Each piece starts at xAt(from), so the text after a gap lands past that gap's extra
        // pixels.
        const QRect piece(area.left() + xAt(from), area.top(), area.width(), area.height());
        style()->drawItemText(&painter, piece, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              caption.mid(from, cut - from), foregroundRole());
        from = cut;
    }
}

namespace {

// Ctrl+Tab types the tab that Tab no longer does. Left alone, the key would go on to the
// page control around the memo, which turns its pages.
class TabTyping : public QObject {
public:
    // The filter is a child of the memo and dies with it.
    explicit TabTyping(QPlainTextEdit* memo) : QObject(memo), m_memo(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                // A read-only memo still swallows Ctrl+Tab, but nothing is typed.
                if (!m_memo->isReadOnly()) m_memo->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_memo;
};

} // namespace

void letTabLeave(QPlainTextEdit* memo)
{
    memo->setTabChangesFocus(true);
    memo->installEventFilter(new TabTyping(memo));
}
