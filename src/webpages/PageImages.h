#pragma once
#include <QString>
#include <QStringList>

#include "webpages/Browser.h"
#include "webpages/OriginalRules.h"

// Which address a picture element of today's markup stands for: lazy loaders keep the
// real address in an attribute behind a placeholder, responsive pictures offer several
// sizes, and tracking pixels are no pictures of the page.

// The lazy loaders' attributes, in the order they are tried.
const QStringList& lazyAttributes();

// Not a picture's address: empty, a data: address, about:blank (any about:), javascript:.
bool isPlaceholder(const QString& address);

// The largest candidate of the srcset texts: the widest by its "w", else the densest by
// its "x" (a candidate without either is 1x), the first of equals; empty when none.
QString largestSrcsetCandidate(const QStringList& srcsets);

// The element's picture: the first that is no placeholder of its lazy attributes (only
// while src is a placeholder), its largest srcset candidate, its src; relative addresses
// resolved against its base. Empty when it shows no picture of the page: nothing but
// placeholders, or a 1×1 tracker (declared so, or loaded so).
QString pictureAddressOf(const PageImage& image);

// A picture of the page as ②解析 measures it: its address and where the page shows it.
struct FoundPicture {
    QString address;
    PictureSource source = PictureSource::Element;
    // Nothing in its address says picture (a script fetched it): its answer's type must.
    bool typedByAnswer = false;
    bool operator==(const FoundPicture&) const = default;
};

// How a row tells where its picture was found: the words of its 商品信息 (none for a
// picture element, whose rows read as they always have) and the stable word of --json.
struct SourceWords {
    QString label;
    QString word;
};
SourceWords sourceWords(PictureSource source);

// Every url(…) of a CSS image value, in order, resolved against `base`: each layer of a
// multi-layer background, each choice of an image-set(). Gradients name none.
QStringList cssUrls(const QString& value, const QString& base);

// Whether an address looks like a picture's: its path ends in a picture format's
// extension, or `rules` know it as a thumbnail of an original.
bool looksLikePicture(const QString& address, const OriginalRules& rules);

// The pictures ②解析 measures, in order: each picture element's address (behind its
// name, as ever). With `moreSources`, then the other sources' pictures in page order,
// those of elements before those of resource timing, each once and none that a picture
// element names (any of its addresses, trackers' included): CSS backgrounds; links whose
// target looks like a picture; og:image, image_src and video posters; and resource timing
// entries an <img>, a style sheet (fonts and style sheets aside) or a script's fetch asked
// for, the last, where they do not look like pictures, typed by their answer. Never an
// address other than http(s), nor the page's icons. Whether the answer is a picture is for
// the measuring to tell.
QList<FoundPicture> picturesOfPage(const QList<PageImage>& found, bool moreSources, const OriginalRules& rules);
