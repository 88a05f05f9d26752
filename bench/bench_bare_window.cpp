// The window benchmark's peer: a bare browser window (QWebEngineView) set up the way
// Korvane's is (the same WebEngine process flags), showing the page given, or nothing.
//   bench_bare_window [URL]
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include "browser/WebEngineSetup.h"

int main(int argc, char** argv)
{
    prepareWebEngineProcess();
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1000, 700);
    if (argc > 1) view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
