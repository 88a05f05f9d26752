#pragma once
#include <QString>
#include <QStringList>

#include "webpages/Browser.h"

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
