#include "RowOutput.h"

#include <QJsonDocument>
#include <cstdio>

#include "PictureInfo.h"

QJsonArray rowsJson(const QList<ImageRow>& rows)
{
    QJsonArray array;
    for (const ImageRow& row : rows) {
        QJsonObject object{{"caption", row.caption}, {"address", row.address}, {"info", row.info}, {"site", row.site}};
        if (row.pixels.isValid()) {
            object.insert(QStringLiteral("width"), row.pixels.width());
            object.insert(QStringLiteral("height"), row.pixels.height());
        }
        if (row.original) object.insert(QStringLiteral("original"), *row.original);
        array.append(object);
    }
    return array;
}

void printRows(QTextStream& out, const QList<ImageRow>& rows)
{
    for (const ImageRow& row : rows) {
        out << row.caption << '\t' << row.address << '\t' << row.info << '\t' << row.site;
        if (row.pixels.isValid()) out << '\t' << sizeText(row.pixels);
        out << '\n';
    }
}

void printJson(const QJsonObject& object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QJsonObject outcomeJson(const RunOutcome& outcome)
{
    QJsonArray products;
    for (const ProductOutcome& product : outcome.products()) {
        QJsonArray failed;
        for (const PictureFailure& failure : product.failed)
            failed.append(QJsonObject{{"address", failure.address}, {"reason", failure.reason}});
        products.append(QJsonObject{{"address", product.address}, {"folder", product.folder},
                                    {"saved", product.saved}, {"passedOver", product.passedOver}, {"failed", failed}});
    }
    return QJsonObject{{"saved", outcome.savedCount()}, {"passedOver", outcome.passedOverCount()},
                       {"failed", int(outcome.failures().size())}, {"duplicates", outcome.duplicateCount()},
                       {"products", products}};
}
