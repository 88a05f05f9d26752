#pragma once
#include <QString>

#include "CollectorPage.h"
#include "MarketRules.h"
#include "Outcome.h"

// The product collection flow: for each memo line, fetch the product page (S1), take
// its title as the product folder (S2, S3), cut and clean the picture lists (S4, S5),
// download the main, colour and description pictures (S6-S8); then the closing
// message and the save root opened (S9). Run-ending errors are thrown as
// KorvaneError subclasses; pictures that fail are counted in the outcome, which the
// closing message reports and the call returns.
//
// `gomeDescPrefix` is the address prefix of the description server that the
// lianjie-based rule looks for. The run's transfers are bounded by the surface's limits.
RunOutcome collectProducts(const MarketRules& rules, CollectorPage& page, const QString& gomeDescPrefix);

// The same, with the description prefix of the settings in force.
RunOutcome collectProducts(const MarketRules& rules, CollectorPage& page);
