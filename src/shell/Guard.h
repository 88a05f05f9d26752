#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every handler runs inside Guard::run: an exception ends the handler, its text shows in
// an error box owned by `owner`, and the program goes on. No exception reaches the Qt
// event loop.
namespace Guard {

void run(QWidget* owner, const std::function<void()>& handler);

// The error box (or the hook's record of it).
void showError(QWidget* owner, const QString& text);

// When set, receives the error text instead of the error box (tests).
void setErrorHook(std::function<void(const QString&)> hook);

} // namespace Guard
