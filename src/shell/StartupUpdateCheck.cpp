/*
 * Connects the update check to the desktop. A new version is shown in an information box, an
 * address opens in the default browser, and an error shows a critical box titled with the
 * application's name. runUpdateCheck's result is returned unchanged.
 */
#include "shell/StartupUpdateCheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "shell/MessageBoxes.h"
#include "shell/WindowSettings.h"
#include "update/UpdateCheck.h"

bool runStartupUpdateCheck(const WindowSettings& settings)
{
    UpdateCheckHooks hooks;
    hooks.showNewVersion = [](const QString& title, const QString& text) {
        showMessageBox(nullptr, QMessageBox::Information, title, text);
    };
    hooks.openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    hooks.showError = [](const QString& text) {
        showMessageBox(nullptr, QMessageBox::Critical, QApplication::applicationName(), text);
    };
    return runUpdateCheck(settings.update, settings.addresses.download, hooks);
}
