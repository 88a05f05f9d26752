#pragma once

// Call before the application object exists. Chromium cannot sandbox a process running
// as root and refuses to start there; as root the sandbox is switched off (as the
// QTWEBENGINE_DISABLE_SANDBOX variable would), for any other user nothing changes.
void prepareWebEngineProcess();
