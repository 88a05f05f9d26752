#include <QTextStream>

#include "Commands.h"

int runCollect(const QStringList&)
{
    QTextStream(stderr) << "not built yet\n" << cliUsage();
    return 2;
}
