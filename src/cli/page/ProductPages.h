#pragma once

// korvane-page started by korvane-cli as the browser of a collection (with
// kProductPagesMode first, then korvane-cli's --config, --browser-cookies, --cookies and
// --verbose): the product pages asked for on standard input are shown and written back on
// standard output, a JSON line each (ProductPageLines.h), until the input ends.
int showProductPages(int argc, char** argv);
