#include "text/OriginalRules.h"

#include <QUrl>

namespace {

using Part = OriginalRule::Part;

// A picture's own extension, the point where its services begin their rendition names.
const QString kExtension = QStringLiteral(R"((\.(?:jpe?g|png|gif|webp|bmp)))");

QRegularExpression rx(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

QList<OriginalRule> standardRules()
{
    return {
        // x.jpg_60x60q90.jpg, x.jpg_.webp, x.png_400x400.jpg_.webp: all after the first
        // extension followed by "_" in the file name is a rendition.
        {QStringLiteral("alicdn rendition"), QStringLiteral("alicdn.com"), Part::Path,
         rx(kExtension + QStringLiteral("_[^/]*$")), QStringLiteral("\\1")},
        // /n5/…, /n1/…: the folder names the size; n0 holds the originals.
        {QStringLiteral("jd size folder"), QStringLiteral("360buyimg.com"), Part::Path,
         rx(QStringLiteral("^/n\\d{1,2}/")), QStringLiteral("/n0/")},
        // /s54x54_jfs/…: a size written in front of the storage folder.
        {QStringLiteral("jd size prefix"), QStringLiteral("360buyimg.com"), Part::Path,
         rx(QStringLiteral("/s\\d+x\\d+_(?=jfs/)")), QStringLiteral("/")},
        // x.jpg!q70.dpg.webp, x.jpg.avif: quality and format renditions behind the extension.
        {QStringLiteral("jd rendition"), QStringLiteral("360buyimg.com"), Part::Path,
         rx(kExtension + QStringLiteral("(?:!q\\d+|\\.webp|\\.avif|\\.dpg)+$")), QStringLiteral("\\1")},
        // Object stores render on request: the query asks for the rendition.
        {QStringLiteral("oss process"), QString(), Part::QueryItem, rx(QStringLiteral("^x-oss-process=")), QString()},
        {QStringLiteral("imageView2"), QString(), Part::QueryItem, rx(QStringLiteral("^imageView2/")), QString()},
        {QStringLiteral("imageMogr2"), QString(), Part::QueryItem, rx(QStringLiteral("^imageMogr2/")), QString()},
        // x.jpg@100w_100h: a rendition written behind the extension.
        {QStringLiteral("@ rendition"), QString(), Part::Path,
         rx(kExtension + QStringLiteral("@[^/]*$")), QStringLiteral("\\1")},
    };
}

// An absolute address cut into what the rules look at, and put together again unchanged
// where they changed nothing.
struct AddressParts {
    QString head;       // scheme and authority
    QString path;
    QString query;      // without its "?"
    bool hasQuery = false;
    QString fragment;   // with its "#"

    static bool split(const QString& address, AddressParts* parts)
    {
        const qsizetype scheme = address.indexOf(QStringLiteral("://"));
        if (scheme <= 0) return false;
        const auto endOf = [&address](qsizetype from, const QString& stops) {
            qsizetype i = from;
            while (i < address.size() && !stops.contains(address.at(i))) ++i;
            return i;
        };
        const qsizetype pathStart = endOf(scheme + 3, QStringLiteral("/?#"));
        const qsizetype queryStart = endOf(pathStart, QStringLiteral("?#"));
        const qsizetype fragmentStart = endOf(queryStart, QStringLiteral("#"));
        parts->head = address.left(pathStart);
        parts->path = address.mid(pathStart, queryStart - pathStart);
        parts->hasQuery = queryStart < address.size() && address.at(queryStart) == u'?';
        parts->query = parts->hasQuery ? address.mid(queryStart + 1, fragmentStart - queryStart - 1) : QString();
        parts->fragment = address.mid(fragmentStart);
        return true;
    }

    QString joined() const
    {
        return head + path + (hasQuery ? QStringLiteral("?") + query : QString()) + fragment;
    }
};

bool onHost(const QString& host, const QString& suffix)
{
    return host == suffix || host.endsWith(QLatin1Char('.') + suffix);
}

} // namespace

OriginalRules::OriginalRules(QList<OriginalRule> rules) : m_rules(std::move(rules)) {}

const OriginalRules& OriginalRules::standard()
{
    static const OriginalRules table(standardRules());
    return table;
}

OriginalRules OriginalRules::withHostAlias(const QString& alias, const QString& host) const
{
    OriginalRules copy = *this;
    copy.m_aliases.append({alias.toLower(), host.toLower()});
    return copy;
}

bool OriginalRules::applies(const OriginalRule& rule, const QString& host) const
{
    if (rule.hostSuffix.isEmpty() || onHost(host, rule.hostSuffix)) return true;
    for (const auto& [alias, aliased] : m_aliases)
        if (host == alias && onHost(aliased, rule.hostSuffix)) return true;
    return false;
}

QString OriginalRules::originalOf(const QString& address) const
{
    AddressParts parts;
    if (!AddressParts::split(address, &parts)) return address;
    const QString host = QUrl(parts.head).host();
    if (host.isEmpty()) return address;

    bool changed = false;
    for (const OriginalRule& rule : m_rules) {
        if (!applies(rule, host)) continue;
        if (rule.part == OriginalRule::Part::Path) {
            const QString path = QString(parts.path).replace(rule.pattern, rule.replacement);
            changed |= path != parts.path;
            parts.path = path;
        } else if (parts.hasQuery) {
            QStringList items = parts.query.split(QLatin1Char('&'));
            const qsizetype before = items.size();
            items.removeIf([&rule](const QString& item) { return rule.pattern.match(item).hasMatch(); });
            if (items.size() == before) continue;
            changed = true;
            parts.query = items.join(QLatin1Char('&'));
            parts.hasQuery = !items.isEmpty();
        }
    }
    return changed ? parts.joined() : address;
}
