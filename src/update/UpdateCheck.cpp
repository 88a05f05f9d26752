/*
 * Decides at start-up whether the program may go on: reads the product's row, compares its
 * whole-number version with kLocalVersion and, when newer, tells the user through the hooks and
 * opens the download page. Errors, shown through the hooks, and an empty server name let start-up
 * continue.
 */
#include "update/UpdateCheck.h"

#include "text/Errors.h"
#include "update/UpdateQuery.h"

QString newVersionMessage(const QString& versionName, const QString& releaseNotes)
{
    return QStringLiteral("检测到Korvane新版本:") + versionName + QStringLiteral("即将前往下载！") + releaseNotes;
}

bool runUpdateCheck(const UpdateDatabase& db, const QString& downloadUrl, const UpdateCheckHooks& hooks)
{
    if (db.server.isEmpty())
        return true;
    try {
        const ProductRow row = queryProductRow(db);
        // A missing row gives the empty text, which is not a whole number either.
        const int remote = wholeNumberOf(row.found ? row.field(QStringLiteral("softbanben")) : QString());
        // A remote 6005 equals this build and 6004 is older: both let start-up go on.
        if (remote <= kLocalVersion)
            return true;
        const QString versionName = row.field(QStringLiteral("softnum"));
        const QString releaseNotes = row.field(QStringLiteral("softcont"));
        hooks.showNewVersion(QStringLiteral("检测到新版本！"), newVersionMessage(versionName, releaseNotes));
        hooks.openUrl(downloadUrl);
        return false;
    } catch (const KorvaneError& e) {
        hooks.showError(e.text());
    } catch (const std::exception& e) {
        hooks.showError(QString::fromLocal8Bit(e.what()));
    }
    return true;
}
