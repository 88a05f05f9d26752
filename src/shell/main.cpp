#include <QApplication>
#include <QElapsedTimer>

#include "BuildSettings.h"
#include "Icons.h"
#include "Language.h"
#include "StartupProbe.h"
#include "Theme.h"
#include "Unitsave.h"
#include "WebEngineSetup.h"
#include "Unitzurn.h"
#include "UpdateCheck.h"

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();

    prepareWebEngineProcess();
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setDesktopFileName(QStringLiteral("korvane"));
    QApplication app(argc, argv);
    installChineseTranslations(app);
    app.setWindowIcon(appIcon());
    applyTheme(app);

    BuildSettings::current();   // reads the settings file and sets the code page

    if (!runStartupUpdateCheck()) return 0;

    Tfrmsave frmsave;
    Tfrmzurn frmzurn(&frmsave);
    watchStartup(&frmzurn, sinceMain);
    frmzurn.show();
    return app.exec();
}
