#include <QTextStream>

#include "Commands.h"

int runSave(const QStringList&)
{
    QTextStream(stderr) << "not built yet\n" << cliUsage();
    return 2;
}
