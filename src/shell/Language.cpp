/*
 * Loads Qt's Chinese catalogues for its base widgets and its web engine from Qt's translations
 * folder, installing each that loads and deleting each that fails.
 */
#include "shell/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void installChineseTranslations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder)) app.installTranslator(translator);
        else delete translator;
    }
}
