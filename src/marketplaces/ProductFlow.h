#pragma once
#include <QString>

#include "marketplaces/CollectorPage.h"
#include "marketplaces/MarketRules.h"
#include "run/Outcome.h"

// The product collection flow: for each memo line, fetch the product page, take its
// title as the product folder and create it, cut the picture lists out of the page and
// clean them, download the main and colour pictures, then the description's; at the
// finish, the closing message and the save root opened. Run-ending errors are thrown as
// KorvaneError subclasses; pictures that fail are counted in the outcome, which the
// closing message reports and the call returns.
//
// The run follows the surface's settings (domains, the description server's prefix that
// the lianjie-based rule looks for, the code page) and its transfers the surface's limits.
RunOutcome collectProducts(const MarketRules& rules, CollectorPage& page);
// The same, counting into `outcome` as it goes: a run that ends early (stopped, or by an
// error) leaves there what it did until then.
void collectProducts(const MarketRules& rules, CollectorPage& page, RunOutcome& outcome);
