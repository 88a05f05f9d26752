// ②解析 over a list of picture addresses, as the dynamic collector measures them: each
// picture downloaded once through the transfer core, the rows filled. For timing against
// curl fetching the same addresses (see bench_collect.sh).
//
//   bench_parse FILE    one picture address a line; prints the rows' count
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <iostream>

#include "RunHarness.h"
#include "net/NetworkSettings.h"
#include "webpages/DynamicCollector.h"

namespace {

// A browser whose document holds the given pictures.
struct ListBrowser : Browser {
    QList<PageImage> pictures;
    void navigate(const QString&) override {}
    void whenOpened(std::function<void(const Error&)> answer) override { answer(Error()); }
    void showNotOpened(const QString&, const QString&) override {}
    void setSilent(bool) override {}
    void rootTextLength(std::function<void(int)> answer) override { answer(0); }
    void images(bool, std::function<void(QList<PageImage>)> answer) override { answer(pictures); }
    void imageCount(std::function<void(int)> answer) override { answer(int(pictures.size())); }
    void scrollBy(int, int) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: bench_parse FILE\n";
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly)) return 1;
    ListBrowser browser;
    for (const QByteArray& line : list.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) browser.pictures.append({QString(), QString::fromUtf8(line.trimmed())});

    QTemporaryDir scratch;
    Recording<DynamicPageObserver> surface;
    ParseRequest request;
    request.threshold = QStringLiteral("0");
    request.currentPath = scratch.path();
    SettingsFile settings(SettingsFile::defaultPath());
    RunStart start;
    start.limits = NetworkSettings::table().read(settings).limits();
    PageParse run(request, browser, start, &surface);
    surface.finish(run);
    std::cout << surface.rows.size() << " rows\n";
    return !browser.pictures.isEmpty() && surface.rows.size() == browser.pictures.size() ? 0 : 1;
}
