#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>

// How picture services name a thumbnail: one row per convention, each saying how the
// address of the thumbnail becomes the address of the full picture it was cut from.
struct OriginalRule {
    enum class Part {
        Path,        // the path is rewritten: `pattern` replaced by `replacement`
        QueryItem,   // every query item that `pattern` matches is dropped
    };
    QString name;         // the convention, as tests and readers know it
    QString hostSuffix;   // the host it applies to, and that host's subdomains; empty: any host
    Part part;
    QRegularExpression pattern;
    QString replacement;
};

// A rule table. `standard()` is the one the collectors use.
class OriginalRules {
public:
    explicit OriginalRules(QList<OriginalRule> rules = {});

    // Alibaba's CDNs, JD's picture hosts and the image queries of the common object stores.
    static const OriginalRules& standard();

    const QList<OriginalRule>& rules() const { return m_rules; }

    // The address of the original: every row that applies, in table order, each on the
    // result of the one before. An address no row applies to comes back as it is.
    QString originalOf(const QString& address) const;

    // The same table, with the addresses on host `alias` following the rows of `host`
    // (a mirror of a picture service under a name of its own).
    OriginalRules withHostAlias(const QString& alias, const QString& host) const;

private:
    bool applies(const OriginalRule& rule, const QString& host) const;

    QList<OriginalRule> m_rules;
    QList<std::pair<QString, QString>> m_aliases;   // alias host, the host whose rows it follows
};
