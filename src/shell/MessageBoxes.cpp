#include "shell/MessageBoxes.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace {

// What a title bar holds beside its title: the window icon, the close, maximise and
// minimise buttons, and their margins, with room for a title font larger than the box's.
constexpr int kTitleBarRoom = 160;

} // namespace

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 3 / 2 + kTitleBarRoom;
    // The box sizes itself to its layout: a spacer along its bottom sets the least width.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           const QString& details)
{
    QMessageBox box(icon, title, text, buttons, owner);
    if (!details.isEmpty()) box.setDetailedText(details);
    fitTitle(box);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox* openMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                            QMessageBox::StandardButtons buttons, const QString& details)
{
    auto* box = new QMessageBox(icon, title, text, buttons, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!details.isEmpty()) box->setDetailedText(details);
    fitTitle(*box);
    box->open();
    return box;
}
