/*
 * Encodes and decodes the messages of the page protocol as compact one-line JSON objects. Writers
 * build a QJsonObject from the struct and end it with a newline through line(). Readers go through
 * objectOf(), which turns away text that is not a JSON object or has no positive "ticket", then
 * copy the fields out; a missing field reads as an empty string or list.
 */
#include "cli/ProductPageLines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Compact JSON escapes any newline inside a string, so the appended '\n' is the only line break
// and a reader can split the stream on it.
QByteArray line(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

std::optional<QJsonObject> objectOf(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-numeric ticket reads as 0, so it is rejected along with zero and negative
    // ones; a valid line always names a ticket of 1 or more.
    if (object.value(QStringLiteral("ticket")).toInt() <= 0) return std::nullopt;
    return object;
}

} // namespace

QByteArray pageOrderLine(const PageOrder& order)
{
    QJsonObject object{{"ticket", order.ticket}};
    // An empty address is left out rather than written as "", and pageOrderOf reads a missing
    // address as empty again, so a "forget this ticket" order survives the round trip.
    if (!order.address.isEmpty()) object.insert(QStringLiteral("address"), order.address);
    return line(object);
}

std::optional<PageOrder> pageOrderOf(const QByteArray& text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) return std::nullopt;
    return PageOrder{object->value(QStringLiteral("ticket")).toInt(), object->value(QStringLiteral("address")).toString()};
}

QByteArray shownPageLine(const ShownPage& shown)
{
    const RenderedPage& page = shown.page;
    return line(QJsonObject{{"ticket", shown.ticket},
                            {"address", page.address},
                            {"html", page.html},
                            {"pictures", QJsonArray::fromStringList(page.pictures)},
                            {"problem", page.problem}});
}

std::optional<ShownPage> shownPageOf(const QByteArray& text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) return std::nullopt;
    ShownPage shown;
    shown.ticket = object->value(QStringLiteral("ticket")).toInt();
    shown.page.address = object->value(QStringLiteral("address")).toString();
    shown.page.html = object->value(QStringLiteral("html")).toString();
    // A missing or non-array "pictures" gives an empty list; an entry that is not a string becomes
    // an empty string.
    for (const QJsonValue& picture : object->value(QStringLiteral("pictures")).toArray())
        shown.page.pictures << picture.toString();
    shown.page.problem = object->value(QStringLiteral("problem")).toString();
    return shown;
}
