#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

#include "KorvaneVersion.h"
#include "browser/WebEngineSetup.h"
#include "settings/Unitsave.h"
#include "shell/Icons.h"
#include "shell/Language.h"
#include "shell/StartupProbe.h"
#include "shell/StartupUpdateCheck.h"
#include "shell/Theme.h"
#include "shell/Unitzurn.h"
#include "shell/WindowOptions.h"

namespace {

// --help and --version are answered before a window or a display is needed.
bool answeredInformation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs("Usage: korvane [OPTIONS]\n"
                       "Collects pictures from marketplace product pages and web pages, in a window.\n"
                       "korvane-cli runs the same collectors from a terminal.\n"
                       "\nOptions:\n"
                       "  -h, --help          show this help and exit\n"
                       "  -v, --version       show the version and exit\n"
                       "  --config FILE       read the settings from FILE (as $KORVANE_CONFIG would)\n"
                       "  --scratch-in-cache  keep the scratch files (Preview.html, 1.jpg, the picture\n"
                       "                      cache) in ~/.cache/Korvane, not the current folder\n"
                       "\nQt's own options, such as -platform NAME, are accepted too; what follows\n"
                       "--webEngineArgs goes to the browser engine.\n",
                       stdout);
            return true;
        }
        if (!std::strcmp(argv[i], "-v") || !std::strcmp(argv[i], "--version")) {
            std::printf("korvane %s\n", KORVANE_VERSION);
            return true;
        }
    }
    return false;
}

// The scratch files go in the current folder, the one a terminal start gives. The
// desktop entry passes --scratch-in-cache: a menu start has the home folder there, which
// is the user's, so they go in the per-user cache folder instead.
void chooseScratchFolder(bool inCache)
{
    if (!inCache) return;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache) || !QDir::setCurrent(cache))
        std::fprintf(stderr, "korvane: cannot use %s for the scratch files; using the current folder\n",
                     qPrintable(cache));
}

} // namespace

int main(int argc, char** argv)
{
    if (answeredInformation(argc, argv)) return 0;
    QElapsedTimer sinceMain;
    sinceMain.start();

    prepareWebEngineProcess();
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setDesktopFileName(QStringLiteral("korvane"));
    QApplication app(argc, argv);
    const WindowOptions options = windowOptions(app.arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "korvane: %s\nTry 'korvane --help' for more information.\n", qPrintable(options.error));
        return 2;
    }
    chooseScratchFolder(options.scratchInCache);
    installChineseTranslations(app);
    app.setWindowIcon(appIcon());
    applyTheme(app);

    // Read once, here; the window keeps its own copy.
    const WindowSettings settings =
        WindowSettings::loadForStart(options.config.isNull() ? SettingsFile::defaultPath() : options.config);

    if (!runStartupUpdateCheck(settings)) return 0;

    Tfrmsave frmsave;
    Tfrmzurn frmzurn(settings, &frmsave);
    // The save-location window may still be open: closing the collector window ends all.
    QObject::connect(&frmzurn, &Tfrmzurn::windowClosed, &app, &QCoreApplication::quit);
    watchStartup(&frmzurn, sinceMain);
    frmzurn.show();
    return app.exec();
}
