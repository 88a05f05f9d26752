#include <QTextStream>

#include "Commands.h"

int runStatic(const QStringList&)
{
    QTextStream(stderr) << "not built yet\n" << cliUsage();
    return 2;
}
