#pragma once
#include <QMessageBox>

// The window's message boxes. A window manager draws a box's title between its icon and
// its buttons, and a box as narrow as a short text ("采集完毕！") leaves no room for it:
// every box is made wide enough to show its title whole.
void fitTitle(QMessageBox& box);

// A modal box owned by `owner` (none: a box of its own), fitted to its title, with
// `details` behind its details button when there are any; returns the button pressed.
QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           const QString& details = QString());

// The same box, window-modal and not waiting: it is shown, returned at once, and deletes
// itself once closed (its `finished` signal tells when).
QMessageBox* openMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok, const QString& details = QString());
