#include <QTextStream>

#include "Commands.h"

int runPage(const QStringList&)
{
    QTextStream(stderr) << "not built yet\n" << cliUsage();
    return 2;
}
