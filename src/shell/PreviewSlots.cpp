#include "Unitzurn.h"

void Tfrmzurn::btn10Click() {}
void Tfrmzurn::btn12Click() {}
void Tfrmzurn::lv1Click() {}
void Tfrmzurn::btn4Click() {}
