#include "Unitzurn.h"

#include <QCloseEvent>

#include "WindowSurface.h"

// Placeholder window: the real layout lands with the window work.
Tfrmzurn::Tfrmzurn(Tfrmsave* save, QWidget* parent) : QMainWindow(parent), m_frmsave(save) {}
Tfrmzurn::~Tfrmzurn() = default;
void Tfrmzurn::FormCreate() {}
void Tfrmzurn::tv1Click() {}
void Tfrmzurn::N1Click() {}
void Tfrmzurn::N2Click() {}
void Tfrmzurn::N3Click() {}
void Tfrmzurn::N4Click() {}
void Tfrmzurn::N6Click() {}
void Tfrmzurn::edturlDblClick() {}
void Tfrmzurn::edtwebDblClick() {}
void Tfrmzurn::edtjiucuoDblClick() {}
void Tfrmzurn::tmr1Timer() {}
void Tfrmzurn::closeEvent(QCloseEvent* event) { FormClose(); event->accept(); }
void Tfrmzurn::FormClose() {}
