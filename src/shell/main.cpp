#include <QApplication>

#include "Unitsave.h"
#include "Unitzurn.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tfrmsave frmsave;
    Tfrmzurn frmzurn(&frmsave);
    frmzurn.show();
    return app.exec();
}
