#pragma once

class QWidget;

// The start-up update check: asks the update database for the latest version and, when
// it is newer than this build, tells the user, opens the download page and returns false
// (the program ends without showing its window). Any error is shown and start-up goes
// on. Without a configured update database the check is skipped.
bool runStartupUpdateCheck();
