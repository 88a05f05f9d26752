#include "RowOutput.h"

#include <QJsonDocument>
#include <cstdio>

QJsonArray rowsJson(const QList<ImageRow>& rows)
{
    QJsonArray array;
    for (const ImageRow& row : rows)
        array.append(QJsonObject{{"caption", row.caption}, {"address", row.address},
                                 {"info", row.info}, {"site", row.site}});
    return array;
}

void printRows(QTextStream& out, const QList<ImageRow>& rows)
{
    for (const ImageRow& row : rows)
        out << row.caption << '\t' << row.address << '\t' << row.info << '\t' << row.site << '\n';
}

void printJson(const QJsonObject& object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void StderrSurface::showMessage(const QString& text)
{
    RecordingSurface::showMessage(text);
    QTextStream(stderr) << text << '\n';
}

bool StderrSurface::askOkCancel(const QString& text)
{
    showMessage(text);
    return true;
}
