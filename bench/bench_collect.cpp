// Serves 20 product pages of 30 pictures each on 127.0.0.1 for timing korvane-cli
// collect against curl fetching the same addresses (see bench_collect.sh).
//
//   bench_collect --site DIR
//       writes the same product pages and pictures as files under DIR, for a file server
//       such as tests/support/h2/server.js: "{origin}" stands for its address in the
//       pages, every picture is a link to one JPEG (bench_pipeline.sh takes that JPEG).
//   bench_collect DIR [LATENCY_MS [fresh]]
//       writes DIR/urls.txt (the product pages), DIR/curl.cfg (every page and picture,
//       one output file each), DIR/pictures.txt and DIR/curl-pictures.cfg (the first 200
//       pictures), DIR/urls-taobao.txt and DIR/curl-taobao.cfg (the same products as Taobao
//       pages, whose pictures pass the size test), then serves until its standard input
//       closes, answering each request
//       after LATENCY_MS (default 0). Connections are kept alive and TCP_NODELAY is on,
//       as on a real server: without it, delayed ACKs make every kept-alive request
//       look slow. Pictures carry an ETag (and answer If-None-Match with 304, as image
//       servers do); with "fresh" also "Cache-Control: max-age=86400", as marketplace
//       image servers send. GET /stats tells how many picture requests came so far.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <httplib.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr int kProducts = 20;
constexpr int kPictures = 30;

QString pictureAddress(const QString& origin, int product, int picture)
{
    return QStringLiteral("%1/p/%2/%3_800x800.jpg").arg(origin).arg(product).arg(picture);
}

// A product page in the Suning form: one main block of "800x800.jpg" addresses.
QByteArray productPage(const QString& origin, int product)
{
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>商品 %1</title></head><body>"
                                  "<div class=\"imgzoom-thumb-main\"><ul>").arg(product);
    for (int i = 0; i < kPictures; ++i)
        html += QStringLiteral("<li><img src2=\"%1\"></li>").arg(pictureAddress(origin, product, i));
    html += QStringLiteral("</ul></div></body></html>");
    return html.toUtf8();
}

// A Taobao main picture: above the default size threshold (50 KB), as most are.
QString taobaoPictureAddress(const QString& origin, int product, int picture)
{
    return QStringLiteral("%1/p/%2/%3_big.jpg").arg(origin).arg(product).arg(picture);
}

// A real JPEG of about 30 KB at 230 pixels a side (noise compresses poorly), as
// marketplaces serve.
std::string jpegPicture(int side = 230)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 75);
    return bytes.toStdString();
}

// Writes `listed` to `listFile`, one a line, and to `configFile` curl's config that
// fetches each address of `fetched` into `out` under its name.
bool writeLists(const QString& listFile, const QStringList& listed, const QString& configFile,
                const QList<QPair<QString, QString>>& fetched, const QString& out)
{
    QFile list(listFile);
    QFile config(configFile);
    if (!list.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly)) return false;
    QTextStream l(&list), c(&config);
    for (const QString& address : listed) l << address << "\n";
    for (const auto& [address, name] : fetched) c << "url = \"" << address << "\"\noutput = \"" << out << "/" << name << "\"\n";
    l.flush();
    c.flush();
    return l.status() == QTextStream::Ok && c.status() == QTextStream::Ok;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

int writeSite(const QDir& dir)
{
    const QString picture = QFileInfo(dir.filePath(QStringLiteral("picture.jpg"))).absoluteFilePath();
    if (!writeFile(picture, QByteArray::fromStdString(jpegPicture()))) return 1;
    for (int p = 0; p < kProducts; ++p) {
        if (!writeFile(dir.filePath(QStringLiteral("item/%1.html").arg(p)), productPage(QStringLiteral("{origin}"), p)))
            return 1;
        QDir().mkpath(dir.filePath(QStringLiteral("p/%1").arg(p)));
        for (int i = 0; i < kPictures; ++i)
            if (!QFile::link(picture, dir.filePath(QStringLiteral("p/%1/%2_800x800.jpg").arg(p).arg(i)))) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--site") return writeSite(QDir(QString::fromLocal8Bit(argv[2])));
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: bench_collect DIR [LATENCY_MS [fresh]]\n       bench_collect --site DIR\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int latencyMs = argc >= 3 ? std::atoi(argv[2]) : 0;
    const bool fresh = argc == 4 && std::string(argv[3]) == "fresh";
    std::atomic<int> pictureRequests{0};
    const auto wait = [latencyMs] {
        if (latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));
    };

    httplib::Server server;
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    const int port = server.bind_to_any_port("127.0.0.1");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    const QString origin = QStringLiteral("http://") + host;

    server.Get(R"(/item/(\d+)\.html)", [&](const httplib::Request& req, httplib::Response& res) {
        wait();
        res.set_content(productPage(origin, std::stoi(req.matches[1])).toStdString(), "text/html; charset=utf-8");
    });
    // The same products as Taobao pages: thumbnails whose full pictures are the addresses
    // without "_50x50.jpg".
    server.Get(R"(/taobao/(\d+)\.html)", [&](const httplib::Request& req, httplib::Response& res) {
        wait();
        const int product = std::stoi(req.matches[1]);
        QString html = QStringLiteral("<html><head><title>宝贝 %1</title></head><body>"
                                      "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">").arg(product);
        for (int i = 0; i < kPictures; ++i)
            html += QStringLiteral("<li><img src=\"%1_50x50.jpg\"></li>")
                        .arg(taobaoPictureAddress(origin, product, i).mid(5));   // protocol-relative
        html += QStringLiteral("</ul><script>var g_config={};</script></body></html>");
        res.set_content(html.toUtf8().toStdString(), "text/html; charset=utf-8");
    });
    const std::string picture = jpegPicture();
    const std::string bigPicture = jpegPicture(360);
    server.Get(R"(/p/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        ++pictureRequests;
        wait();
        const std::string etag = "\"" + req.path + "\"";
        res.set_header("ETag", etag);
        if (fresh) res.set_header("Cache-Control", "max-age=86400");
        if (req.get_header_value("If-None-Match") == etag) {
            res.status = 304;
            return;
        }
        res.set_content(req.path.ends_with("_big.jpg") ? bigPicture : picture, "image/jpeg");
    });
    server.Get("/stats", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(pictureRequests.load()), "text/plain");
    });

    const QString out = dir.filePath("curl-out");
    QDir().mkpath(out);
    // The product pages of one form, and curl's config for them and their pictures.
    const auto products = [&](const char* form, QString (*pictureOf)(const QString&, int, int), const QString& name,
                              const QString& prefix) {
        QStringList pages;
        QList<QPair<QString, QString>> fetched;
        for (int p = 0; p < kProducts; ++p) {
            pages << QStringLiteral("http://%1/%2/%3.html").arg(host, QLatin1String(form)).arg(p);
            fetched << qMakePair(pages.last(), QStringLiteral("%1%2.html").arg(prefix).arg(p));
            for (int i = 0; i < kPictures; ++i)
                fetched << qMakePair(pictureOf(origin, p, i), QStringLiteral("%1%2_%3.jpg").arg(prefix).arg(p).arg(i));
        }
        return writeLists(dir.filePath("urls" + name + ".txt"), pages, dir.filePath("curl" + name + ".cfg"), fetched, out);
    };
    QStringList first;
    QList<QPair<QString, QString>> firstFetched;
    for (int n = 0; n < 200; ++n) {
        first << pictureAddress(origin, n / kPictures, n % kPictures);
        firstFetched << qMakePair(first.last(), QStringLiteral("picture_%1.jpg").arg(n));
    }
    if (!products("item", pictureAddress, QString(), QString()) || !products("taobao", taobaoPictureAddress, "-taobao", "t")
        || !writeLists(dir.filePath("pictures.txt"), first, dir.filePath("curl-pictures.cfg"), firstFetched, out))
        return 1;

    std::thread listener([&] { server.listen_after_bind(); });
    std::cout << host.toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {}
    server.stop();
    listener.join();
    return 0;
}
