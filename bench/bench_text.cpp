// Speed of the text rules on large inputs: textBetween on a 5 MB page, duplicate removal
// on 100,000 addresses (budget: 0.2 s a run), and decoding a 5 MB page in the code page.
//
//   bench_text substring|dedupe|decode [repeats]   runs one case, prints ms per run
//   bench_text setup                               builds the inputs only (a baseline)
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "text/CodePage.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"

namespace {

// A page of about 5 MB whose title stands near its end, so the whole text is searched.
QString bigPage()
{
    QString page;
    page.reserve(5 * 1024 * 1024 + 100);
    const QString filler = QString::fromUtf8("<div class=\"Item\">商品 <a href=\"//img.example.com/x.jpg\">x</a></div>\r\n");
    while (page.size() < 5 * 1024 * 1024)
        page += filler;
    page += QStringLiteral("<TITLE>the title</TITLE>");
    return page;
}

// 100,000 picture addresses with a long shared prefix, every fourth one repeated.
QStringList addressList()
{
    QStringList lines;
    for (int i = 0; i < 100000; ++i) {
        const int n = i % 4 == 3 ? i / 2 : i;
        lines << QStringLiteral("//img.alicdn.com/imgextra/i4/2200000000/O1CN01abcdefgh_!!2200000000-%1.jpg").arg(n);
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "setup";
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
    const QString page = bigPage();
    const QStringList list = addressList();
    const QByteArray bytes = encodeAnsi(page, 936);

    QElapsedTimer timer;
    qsizetype sink = 0;
    timer.start();
    for (int i = 0; i < repeats; ++i) {
        if (std::strcmp(mode, "substring") == 0) {
            sink += textBetween(page, QStringLiteral("<title>"), QStringLiteral("</title>")).size();
        } else if (std::strcmp(mode, "dedupe") == 0) {
            QStringList lines = list;
            removeDuplicates(lines);
            sink += lines.size();
        } else if (std::strcmp(mode, "decode") == 0) {
            sink += decodeAnsi(bytes, 936).size();
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / (repeats > 0 ? repeats : 1);
    std::printf("%s: %.2f ms per run (%d runs, result %lld)\n", mode, ms, repeats, (long long)sink);
    if (std::strcmp(mode, "dedupe") == 0 && ms >= 200) {
        std::printf("dedupe: over the budget of 200 ms for 100,000 addresses\n");
        return 1;
    }
    return 0;
}
