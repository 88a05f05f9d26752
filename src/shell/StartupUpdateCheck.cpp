#include "shell/StartupUpdateCheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "run/BuildSettings.h"
#include "shell/MessageBoxes.h"
#include "update/UpdateCheck.h"

bool runStartupUpdateCheck(const BuildSettings& settings)
{
    UpdateCheckHooks hooks;
    hooks.showNewVersion = [](const QString& title, const QString& text) {
        showMessageBox(nullptr, QMessageBox::Information, title, text);
    };
    hooks.openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    hooks.showError = [](const QString& text) {
        showMessageBox(nullptr, QMessageBox::Critical, QApplication::applicationName(), text);
    };
    return runUpdateCheck(settings, hooks);
}
