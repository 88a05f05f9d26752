#include "shell/Guard.h"

#include <QCoreApplication>

#include <utility>

#include "net/Transfer.h"
#include "shell/MessageBoxes.h"
#include "text/Errors.h"

namespace {

int g_depth = 0;
bool g_stopped = false;
std::function<void(const QString&)> g_errorHook;

void showError(QWidget* owner, const QString& text)
{
    if (g_errorHook) {
        g_errorHook(text);
        return;
    }
    showMessageBox(owner, QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

struct DepthCount {
    DepthCount() { ++g_depth; }
    ~DepthCount() { --g_depth; }
};

} // namespace

namespace Guard {

void run(QWidget* owner, const std::function<void()>& handler)
{
    DepthCount running;
    try {
        handler();
    } catch (const RunStopped&) {
        // Asked for: the window says so once every stopped run has unwound.
        g_stopped = true;
    } catch (const KorvaneError& e) {
        showError(owner, e.text());
    } catch (const std::exception& e) {
        showError(owner, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(owner, QStringLiteral("Unknown error"));
    }
}

int depth() { return g_depth; }

bool takeStopped() { return std::exchange(g_stopped, false); }

void setErrorHook(std::function<void(const QString&)> hook) { g_errorHook = std::move(hook); }

} // namespace Guard
