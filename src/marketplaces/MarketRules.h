#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "marketplaces/MarketSettings.h"

// The rule set of one marketplace: everything in which its collector differs from the
// others, as data. The flow (ProductCollection) reads it; it holds no code of its own.
// Each marketplace is one file of markets/, defining `MarketRules markets::<file name>()`;
// the build lists that folder, so a new marketplace is its file alone.

struct Replacement {
    QString from;
    QString to;
};
using Replacements = QList<Replacement>;

// A page cut: the text between the two markers; empty markers mean no cut.
struct Cut {
    QString left;
    QString right;
    bool isNone() const { return left.isEmpty(); }
};

// Which lines of a list survive: a line is kept when it begins with `startsWith`,
// contains every text of at least one group of `anyOf` (no groups: any line) and
// contains none of `lacks`. All tests case-sensitive.
struct KeepRule {
    QList<QStringList> anyOf;
    QStringList lacks;
    QString startsWith;

    bool keeps(const QString& line) const;
};

// How a picture address gets its file extension.
enum class ExtensionRule {
    Plain,    // "jpg", "gif", "png" anywhere, in that order
    Dotted,   // ".jpg", ".gif", ".png" anywhere, in that order
    JpgOnly,  // ".jpg" when the address holds "jpg"; nothing else is saved
};

// One picture list: how it is cut, split into one address a line, filtered and
// downloaded.
struct PictureList {
    Cut cut;                    // from the page (the fetched description text is not cut)
    Replacements split;         // in order, each followed by splitting into lines
    KeepRule keep;
    bool removeDuplicates = false;
    Replacements afterKeep;     // after filtering and duplicate removal
    QString prefix;             // put in front of each address at download
    QString prefixUnless;       // ... except addresses that contain this text
    bool sizeTest = false;      // download only pictures above the size threshold
    ExtensionRule extension = ExtensionRule::Plain;
    QString folder;             // "/主图/", "/颜色图/", "/描述/"

    bool isNone() const { return folder.isEmpty(); }
};

// Where the description text comes from.
enum class DescriptionSource {
    None,         // no description stage
    ScriptLines,  // address = prefix + the last line of the split script cut holding the needle
    Attribute,    // address = the cut itself
    LinkPieces,   // address = the first link piece (linkPiecesContaining) with the description prefix
    PageCut,      // no address: the pictures are cut from the product page itself
};

struct DescriptionRule {
    DescriptionSource source = DescriptionSource::None;
    Cut addressCut;             // ScriptLines: the script; Attribute: the attribute value
    Replacements scriptSplit;   // ScriptLines
    QString needle;             // ScriptLines
    QString addressPrefix;      // ScriptLines
    MarketHost linkHost;        // LinkPieces: the description server; "http://" + host + "/html" is their prefix
    QStringList removed;        // markers removed from the fetched text, in order
    bool writesText = false;    // "[源描述].txt" when the description box is checked
    bool fetchedEarly = false;  // its text comes before the main pictures (its failure is told first)
    PictureList pictures;       // for PageCut, pictures.cut is the page cut

    bool isFetched() const
    {
        return source == DescriptionSource::ScriptLines || source == DescriptionSource::Attribute
            || source == DescriptionSource::LinkPieces;
    }
};

enum class PageFetch { Plain, BrowserLike };   // as pageTextRequest and webPageRequest fetch

// What "①打开" of the dynamic-page tab lists from a product page of this marketplace:
// the collector's main cut, a second cut (the colour cut, but for a marker of its own
// where the page markup asks), rewritten into one candidate address a line; the lines
// kept become rows, each rewritten, with the site name.
struct OpenRule {
    Cut second;                 // isNone(): no second cut
    Replacements split = {{"//", "http://"}, {"http://", "\r\nhttp://"}, {".jpg", ".jpg\r\n"}};
    KeepRule keep = {{{"http://", ".jpg"}}, {}, {}};
    Replacements rows;          // on each kept line
    bool utf8Title = false;     // a page that names no charset is UTF-8 all the same
    QString siteName;           // empty: "①打开" lists nothing of this marketplace

    bool isNone() const { return siteName.isEmpty(); }
};

struct MarketRules {
    QString key;                // the one name: korvane-cli's, the fixtures', the window's
    int place = 0;              // its place in every list of marketplaces (the function tree, korvane-cli's)
    MarketHost domain;          // the part of a product address that names the marketplace
    bool slashAddresses = false;   // its pages write addresses from "//" on: the link finder splits them there
    PageFetch fetch = PageFetch::Plain;
    bool clearsImageList = false;
    QStringList mainFolders;    // created with a new product folder when the main box is checked
    PictureList main;
    PictureList colour;         // isNone(): no colour stage
    DescriptionRule description;
    OpenRule open;
};

// The rule sets, in the order of the function tree.
const QList<MarketRules>& allMarketRules();

// The rule set named `key`, or nullptr.
const MarketRules* marketRules(const QString& key);

// The marketplace's domain in force: the settings' where they write one, else its own.
QString marketDomain(const MarketRules& rules, const MarketSettings& settings);
