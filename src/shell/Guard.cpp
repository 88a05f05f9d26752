/*
 * Runs handlers inside a catch-all and turns any exception into an error text. The text goes to
 * the test hook when one is set, and otherwise to a critical message box titled with the
 * application name.
 */
#include "shell/Guard.h"

#include <QCoreApplication>

#include <utility>

#include "shell/MessageBoxes.h"
#include "text/Errors.h"

namespace {

std::function<void(const QString&)> g_errorHook;

} // namespace

namespace Guard {

void showError(QWidget* owner, const QString& text)
{
    if (g_errorHook) {
        g_errorHook(text);
        return;
    }
    openMessageBox(owner, QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

void run(QWidget* owner, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const KorvaneError& e) {
        showError(owner, e.text());
    } catch (const std::exception& e) {
        showError(owner, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(owner, QStringLiteral("Unknown error"));
    }
}

void setErrorHook(std::function<void(const QString&)> hook) { g_errorHook = std::move(hook); }

} // namespace Guard
