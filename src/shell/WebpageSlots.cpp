#include "Unitzurn.h"

void Tfrmzurn::btn1Click() {}
void Tfrmzurn::btngunpingClick() {}
void Tfrmzurn::btn7Click() {}
void Tfrmzurn::btn3Click() {}
void Tfrmzurn::btn8Click() {}
void Tfrmzurn::chk3Click() {}
void Tfrmzurn::chk4Click() {}
void Tfrmzurn::chk5Click() {}
void Tfrmzurn::chk6Click() {}
void Tfrmzurn::btn16Click() {}
