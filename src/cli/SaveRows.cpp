/*
 * Parses save's input one line at a time and stops at the first bad row, reporting its line
 * number; also vets the --folder name with the same staysInside rule used for captions.
 */
#include "cli/SaveRows.h"

#include "cli/CommandLine.h"
#include "text/FolderNames.h"
#include "text/TextRules.h"

std::optional<QList<ImageRow>> readSaveRows(const QByteArray& text, const QString& name, QString* why)
{
    const QStringList lines = splitLines(QString::fromUtf8(text));
    QList<ImageRow> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty()) continue;
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        const QString caption = line.left(tab);
        const QString address = line.mid(tab + 1).trimmed();
        QString problem;
        if (tab < 0) problem = Cli::tr("expected caption<TAB>address");
        else if (caption.trimmed().isEmpty()) problem = Cli::tr("no caption before the tab");
        else if (!staysInside(caption)) problem = Cli::tr("the caption %1 would lead out of the folder").arg(caption);
        else if (!isWebAddress(address)) problem = Cli::tr("not an http or https address: %1").arg(address);
        if (!problem.isEmpty()) {
            *why = Cli::tr("%1, line %2: %3").arg(name).arg(i + 1).arg(problem);
            return std::nullopt;
        }
        // The info and site columns are left empty.
        rows.append(ImageRow{caption, address, {}, {}});
    }
    return rows;
}

std::optional<QString> refuseSaveFolder(const QString& folder)
{
    if (staysInside(folder)) return std::nullopt;
    return Cli::tr("--folder %1 would lead out of the save root").arg(folder);
}
