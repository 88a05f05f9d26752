#include "Unitzurn.h"

void Tfrmzurn::btn6Click() {}
