/*
 * Turns the arguments Qt leaves into WindowOptions. The loop reads the window's own arguments in
 * order and stops at the first one it cannot use. A named settings file is then checked to exist
 * and not be a folder. Only the first problem found is kept in error.
 */
#include "shell/WindowOptions.h"

#include <QFileInfo>

WindowOptions windowOptions(const QStringList& arguments)
{
    WindowOptions options;
    const qsizetype engines = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    // mid(1, n) skips the program. With --webEngineArgs at index 3 it takes indexes 1 and 2
    // (length 3 - 1), so the engine's arguments are never read here; -1 reads to the end.
    const QStringList ours = arguments.mid(1, engines < 0 ? -1 : engines - 1);
    const QString configOption = QStringLiteral("--config");
    for (qsizetype i = 0; i < ours.size() && options.error.isEmpty(); ++i) {
        const QString& argument = ours.at(i);
        if (argument == QLatin1String("--scratch-in-cache")) {
            options.scratchInCache = true;
        } else if (argument == configOption) {
            // A trailing --config has no value. Otherwise the next argument is taken as the file,
            // even one that starts with '-'.
            if (i + 1 == ours.size()) options.error = QStringLiteral("missing value after '--config'");
            else options.config = ours.at(++i);
        } else if (argument.startsWith(configOption + QLatin1Char('='))) {
            options.config = argument.mid(configOption.size() + 1);
        } else if (!QStringList{"-h", "--help", "-v", "--version"}.contains(argument)) {
            options.error = argument.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'").arg(argument)
                                                                  : QStringLiteral("unexpected argument '%1'").arg(argument);
        }
    }
    // Named on purpose, a file that is not there is a mistake, not "no settings".
    if (options.error.isEmpty() && !options.config.isNull()) {
        if (!QFileInfo::exists(options.config)) options.error = QStringLiteral("no settings file %1").arg(options.config);
        else if (QFileInfo(options.config).isDir())
            options.error = QStringLiteral("%1 is a folder, not a settings file").arg(options.config);
    }
    return options;
}
