#include "Unitzurn.h"

void Tfrmzurn::btn2Click() {}
void Tfrmzurn::btn13Click() {}
void Tfrmzurn::btn17Click() {}
void Tfrmzurn::btn18Click() {}
void Tfrmzurn::btn5Click() {}
void Tfrmzurn::btn14Click() {}
void Tfrmzurn::btn15Click() {}
void Tfrmzurn::btn19Click() {}
void Tfrmzurn::btn20Click() {}
void Tfrmzurn::btn21Click() {}
