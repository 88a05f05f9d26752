#include "StartupUpdateCheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "BuildSettings.h"
#include "UpdateCheck.h"

bool runStartupUpdateCheck()
{
    UpdateCheckHooks hooks;
    hooks.showNewVersion = [](const QString& title, const QString& text) {
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
    };
    hooks.openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    hooks.showError = [](const QString& text) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), text, QMessageBox::Ok);
    };
    return runUpdateCheck(BuildSettings::current(), hooks);
}
