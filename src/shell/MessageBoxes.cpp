#include "shell/MessageBoxes.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextEdit>

namespace {

// What a title bar holds beside its title: the window icon, the close, maximise and
// minimise buttons, and their margins, with room for a title font larger than the box's.
constexpr int kTitleBarRoom = 160;

// The widest a message box grows on a screen this wide (Qt's own rule): wider content is
// cut off, so the details area stays within it.
int widestMessageBox(int screenWidth) { return screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000); }

// A box that grew past the screen's edge moves to the screen's middle: its frame may not
// be known yet, and there it has room on every side.
void keepOnScreen(QWidget& box)
{
    const QRect screen = box.screen()->availableGeometry();
    QRect frame = box.frameGeometry();
    if (screen.contains(frame)) return;
    frame.moveCenter(screen.center());
    box.move(frame.topLeft());
}

// Failure details name addresses and paths: each stays on one line, the area as wide as
// the longest needs, within the widest box; a longer line scrolls.
void widenDetails(QMessageBox& box, const QString& details)
{
    auto* area = box.findChild<QTextEdit*>();
    if (!area) return;
    area->setLineWrapMode(QTextEdit::NoWrap);
    const QFontMetrics metrics(area->font());
    int longest = 0;
    for (const QString& line : details.split(QLatin1Char('\n')))
        longest = qMax(longest, metrics.horizontalAdvance(line));
    const int wanted = longest + 2 * area->frameWidth() + 2 * int(area->document()->documentMargin())
                       + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area) + metrics.averageCharWidth();

    const QMargins outer = box.layout() ? box.layout()->contentsMargins() : QMargins();
    const QLayout* inner = area->parentWidget() ? area->parentWidget()->layout() : nullptr;
    const QMargins around = inner ? inner->contentsMargins() : QMargins();
    const int room = widestMessageBox(box.screen()->availableGeometry().width()) - outer.left() - outer.right()
                     - around.left() - around.right();
    area->setMinimumWidth(qMin(wanted, room));

    // Shown, the details widen the box to the right: it moves back onto the screen.
    for (QPushButton* button : box.findChildren<QPushButton*>())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            QObject::connect(button, &QPushButton::clicked, &box, [&box] { keepOnScreen(box); }, Qt::QueuedConnection);
}

} // namespace

void fitTitle(QDialog& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 3 / 2 + kTitleBarRoom;
    // A box sizes itself to its layout: a spacer along its bottom sets the least width.
    // An input box builds its layout when first measured.
    if (!box.layout()) box.adjustSize();
    auto* spacer = new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto* column = qobject_cast<QBoxLayout*>(box.layout()))
        column->addItem(spacer);
    else
        delete spacer;
}

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           const QString& details)
{
    QMessageBox box(icon, title, text, buttons, owner);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        widenDetails(box, details);
    }
    fitTitle(box);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox* openMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                            QMessageBox::StandardButtons buttons, const QString& details)
{
    auto* box = new QMessageBox(icon, title, text, buttons, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
        widenDetails(*box, details);
    }
    fitTitle(*box);
    box->open();
    return box;
}

QString askText(QWidget* owner, const QString& title, const QString& prompt, const QString& defaultText)
{
    QInputDialog box(owner);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    fitTitle(box);
    return box.exec() == QDialog::Accepted ? box.textValue() : defaultText;
}
