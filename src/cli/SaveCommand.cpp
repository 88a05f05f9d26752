#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "Commands.h"
#include "Errors.h"
#include "PreviewActions.h"
#include "RecordingPreviewSurface.h"
#include "RecordingSurface.h"
#include "SaveRoot.h"

namespace {

// The terminal as the window: messages go to standard output.
class TerminalSurface : public RecordingSurface {
public:
    void showMessage(const QString& text) override
    {
        RecordingSurface::showMessage(text);
        QTextStream(stdout) << text << '\n';
    }
};

// Rows "caption TAB address", one a line; blank lines are ignored.
bool readRows(QFile& input, QList<ImageRow>* rows, QString* error)
{
    const QStringList lines = QString::fromUtf8(input.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            *error = QStringLiteral("line %1: expected caption<TAB>address").arg(i + 1);
            return false;
        }
        rows->append(ImageRow{line.left(tab), line.mid(tab + 1), {}, {}});
    }
    return true;
}

} // namespace

int runSave(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("folder name"), QStringLiteral("NAME"));
    const QCommandLineOption saveRoot(QStringLiteral("save-root"), QStringLiteral("save root"), QStringLiteral("DIR"));
    parser.addOption(folder);
    parser.addOption(saveRoot);
    if (!parser.parse(QStringList{QStringLiteral("korvane-cli save")} + args))
        return badArguments(QStringLiteral("save"), parser.errorText());
    if (!parser.isSet(folder)) return badArguments(QStringLiteral("save"), QStringLiteral("--folder NAME is required"));
    if (parser.positionalArguments().size() > 1) return badArguments(QStringLiteral("save"), QStringLiteral("at most one FILE"));

    QFile input;
    const QString fileName = parser.positionalArguments().value(0);
    const bool opened = fileName.isEmpty() || fileName == QLatin1String("-")
        ? input.open(stdin, QIODevice::ReadOnly)
        : (input.setFileName(fileName), input.open(QIODevice::ReadOnly));
    if (!opened) {
        QTextStream(stderr) << "korvane-cli save: cannot read " << fileName << ": " << input.errorString() << '\n';
        return 1;
    }

    TerminalSurface surface;
    QString error;
    if (!readRows(input, &surface.rows, &error)) {
        QTextStream(stderr) << "korvane-cli save: " << error << '\n';
        return 1;
    }
    surface.root = parser.isSet(saveRoot) ? saveRootArgument(parser.value(saveRoot)) : defaultSaveRoot();

    RecordingPreviewSurface preview;
    preview.answer = parser.value(folder);
    try {
        saveImageList(surface, preview);
    } catch (const KorvaneError& error) {
        QTextStream(stderr) << "korvane-cli save: " << error.text() << '\n';
        return 1;
    }
    return 0;
}
