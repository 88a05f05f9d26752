#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "run/Surface.h"
#include "webpages/OriginalRules.h"
#include "webpages/WebpageSurfaces.h"

// "开始": lists the pictures of a page from its text, against the site root derived from
// the typed address; leaves the pieces in mmoweb and the root in edtjiucuo. With 原图,
// the rows carry the originals `rules` name wherever they can be fetched.
void collectStaticPage(Surface& surface, StaticPageSurface& page,
                       const OriginalRules& rules = OriginalRules::standard());

// A format box clicked: its entry (".jpg," …) appended when checked, every occurrence
// removed when unchecked.
void toggleFormat(StaticPageSurface& page, const QString& entry, bool checked);

// "提交": rebuilds the image list from mmoweb's lines against the root in edtjiucuo.
void correctAddresses(Surface& surface, StaticPageSurface& page);

// The pieces of the collector, exposed for the CLI and tests.

// The typed address without scheme, "/index.html" or "/index.htm", and one trailing "/".
QString siteRootOf(const QString& address);
// The page text cut so that each quoted or styled picture address ends its own line.
QStringList pageLinesOf(const QString& pageText);
// One candidate piece cleaned to a bare host and path or a path below the site root
// (it may hold a line break where it held "url(").
QString cleanPiece(const QString& piece);
// The cleaned pieces of the page lines that hold one of the format entries (".jpg,"
// …), a line once for each entry it holds; `pump` runs after every test and every piece.
QStringList picturePieces(const QStringList& pageLines, const QString& formats, const std::function<void()>& pump);
// The address of a row: "http://" + line when the line names its own host (it contains
// one of `hostMarks`), else "http://" + root + "/" + line.
QString rowAddress(const QString& line, const QString& root, const QStringList& hostMarks);
