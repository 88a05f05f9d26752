#pragma once
#include <QString>
#include <functional>

struct UpdateDatabase;

// This build's version number: its file version 6.0.0.5 without the points.
constexpr int kLocalVersion = 6005;

// The check's effects on the world outside the database: the window's message boxes
// and the desktop's browser at start-up, recorders in the tests.
struct UpdateCheckHooks {
    std::function<void(const QString& title, const QString& text)> showNewVersion;   // modal, OK
    std::function<void(const QString& url)> openUrl;                                 // outcome ignored
    std::function<void(const QString& text)> showError;                              // modal error box
};

// The text of the new-version box.
QString newVersionMessage(const QString& versionName, const QString& releaseNotes);

// Asks the update database for the latest version; when it is newer than this build,
// shows the box, opens the download page (`downloadUrl`) and returns false (the program
// ends). Any error goes to showError and gives true, as does an unconfigured database.
bool runUpdateCheck(const UpdateDatabase& db, const QString& downloadUrl, const UpdateCheckHooks& hooks);
