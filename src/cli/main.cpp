#include <QCoreApplication>
#include <QTextStream>

#include "Commands.h"

QString cliUsage()
{
    return QStringLiteral(
        "usage: korvane-cli COMMAND [ARGS]\n"
        "  collect MARKET [--save-root DIR] [--main|--no-main] [--desc|--no-desc] [-i FILE] URL...\n"
        "      MARKET: taobao tmall jd 1688 suning yhd dangdang gome zhe800 vip\n"
        "  save --folder NAME [--save-root DIR] [FILE]\n"
        "  static URL [--formats LIST] [--json]\n"
        "  page URL [--threshold KB] [--scroll PX] [--period MS] [--json]\n");
}

int badArguments(const QString& command, const QString& why)
{
    QTextStream(stderr) << "korvane-cli " << command << ": " << why << '\n' << cliUsage();
    return 2;
}

int main(int argc, char** argv)
{
    const bool page = argc > 1 && qstrcmp(argv[1], "page") == 0;
    const std::unique_ptr<QCoreApplication> app =
        page ? createPageApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("collect")) return runCollect(args);
    if (command == QLatin1String("save")) return runSave(args);
    if (command == QLatin1String("static")) return runStatic(args);
    if (command == QLatin1String("page")) return runPage(args);
    QTextStream(stderr) << cliUsage();
    return command.isEmpty() || command == QLatin1String("--help") ? (command.isEmpty() ? 2 : 0) : 2;
}
