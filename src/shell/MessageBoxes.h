#pragma once
#include <QMessageBox>

class QDialog;

// The window's message boxes and input boxes. A window manager draws a box's title
// between its icon and its buttons, and a box as narrow as a short text ("采集完毕！")
// leaves no room for it: every box is made wide enough to show its title whole.
void fitTitle(QDialog& box);

// A modal box owned by `owner` (none: a box of its own), fitted to its title, with
// `details` behind its details button when there are any, their lines unbroken and the
// area as wide as they need, up to the widest box the screen allows; returns the button
// pressed.
QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           const QString& details = QString());

// The same box, window-modal and not waiting: it is shown, returned at once, and deletes
// itself once closed (its `finished` signal tells when).
QMessageBox* openMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok, const QString& details = QString());

// A modal box asking for one line of text, fitted to its title, `defaultText` filled in;
// returns the text given, or `defaultText` when the box is cancelled.
QString askText(QWidget* owner, const QString& title, const QString& prompt, const QString& defaultText);
