#include "UpdateCheck.h"

// Placeholder until the update check lands.
bool runStartupUpdateCheck() { return true; }
