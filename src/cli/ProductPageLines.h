#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

#include "marketplaces/PageRenderer.h"

// How korvane-cli has korvane-page show product pages: one JSON object a line each way,
// on korvane-page's standard input and output. korvane-page is started for that with
// kProductPagesMode as its first argument.

inline constexpr char kProductPagesMode[] = "--show-product-pages";

// korvane-cli's lines: show the page at `address` as `ticket`, or forget `ticket`.
struct PageOrder {
    int ticket = 0;
    QString address;   // empty: the page is no longer wanted
};
QByteArray pageOrderLine(const PageOrder& order);
std::optional<PageOrder> pageOrderOf(const QByteArray& line);

// korvane-page's lines: the page of `ticket` as the browser showed it.
struct ShownPage {
    int ticket = 0;
    RenderedPage page;
};
QByteArray shownPageLine(const ShownPage& shown);
std::optional<ShownPage> shownPageOf(const QByteArray& line);
