#include "Unitsave.h"

#include <QLineEdit>

Tfrmsave::Tfrmsave(QWidget* parent) : QDialog(parent)
{
    edtdir = new QLineEdit(QStringLiteral("E:/"), this);
    edtdaxiao = new QLineEdit(QStringLiteral("50"), this);
}
