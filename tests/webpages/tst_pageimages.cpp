#include <QtTest>

#include "webpages/PageImages.h"

Q_DECLARE_METATYPE(PageImage)

namespace {

const QString kBase = QStringLiteral("http://shop.example.org/item/page.html");
const QString kBlank = QStringLiteral("data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

PageImage img(const QString& src, const QStringList& lazy = {}, const QStringList& srcsets = {})
{
    PageImage image{QString(), src, lazy, srcsets, kBase};
    image.current = src;
    return image;
}

PageImage loaded(PageImage image, QSize natural)
{
    image.natural = natural;
    return image;
}

PageImage declared(PageImage image, QSize size)
{
    image.declared = size;
    return image;
}

} // namespace

// Which address a picture element of today's markup stands for.
class TestPageImages : public QObject {
    Q_OBJECT
private slots:
    void pictureAddress_data();
    void pictureAddress();
};

void TestPageImages::pictureAddress_data()
{
    QTest::addColumn<PageImage>("image");
    QTest::addColumn<QString>("address");

    const QString a = QStringLiteral("http://img.example.org/a.jpg");
    QTest::newRow("src") << img(a) << a;
    QTest::newRow("data: placeholder, data-src resolved") << img(kBlank, {"../pic/big.jpg"})
                                                          << "http://shop.example.org/pic/big.jpg";
    QTest::newRow("empty src, lazy attribute") << img(QString(), {"//cdn.example.org/b.jpg"})
                                               << "http://cdn.example.org/b.jpg";
    QTest::newRow("about:blank, lazy attribute") << img("about:blank", {"/c.jpg"}) << "http://shop.example.org/c.jpg";
    QTest::newRow("first real lazy attribute") << img(kBlank, {kBlank, " ", "/d.jpg", "/e.jpg"})
                                               << "http://shop.example.org/d.jpg";
    QTest::newRow("lazy attribute only behind a placeholder") << img(a, {"/other.jpg"}) << a;
    QTest::newRow("largest width in srcset")
        << img(a, {}, {"s.jpg 200w, l.jpg 800w,m.jpg 400w"}) << "http://shop.example.org/item/l.jpg";
    QTest::newRow("largest density, bare is 1x") << img(a, {}, {"one.jpg, three.jpg 3x, two.jpg 2x"})
                                                 << "http://shop.example.org/item/three.jpg";
    QTest::newRow("commas inside an address") << img(a, {}, {"x.jpg?s=1,2 100w, y.jpg?s=3,4 50w"})
                                              << "http://shop.example.org/item/x.jpg?s=1,2";
    QTest::newRow("picture sources count for their img")
        << img(a, {}, {"/w/a.webp 1200w, /w/b.webp 600w", "/j/a.jpg 800w"}) << "http://shop.example.org/w/a.webp";
    QTest::newRow("srcset behind a placeholder") << img(kBlank, {}, {"/s/a.jpg 1x"}) << "http://shop.example.org/s/a.jpg";
    QTest::newRow("lazy attribute before srcset") << img(kBlank, {"/lazy.jpg"}, {"/s/a.jpg 2x"})
                                                  << "http://shop.example.org/lazy.jpg";
    QTest::newRow("placeholder in srcset skipped") << img(a, {}, {kBlank + " 2x"}) << a;

    QTest::newRow("data: only") << img(kBlank) << "";
    QTest::newRow("empty") << img(QString()) << "";
    QTest::newRow("about:blank") << img("about:blank") << "";
    QTest::newRow("javascript:") << img("javascript:void(0)") << "";
    QTest::newRow("declared 1x1 tracker") << declared(img("http://t.example.org/p.gif"), {1, 1}) << "";
    QTest::newRow("declared 0x0 tracker") << declared(img("http://t.example.org/p.gif"), {0, 0}) << "";
    QTest::newRow("loaded 1x1 tracker") << loaded(img("http://t.example.org/p.gif"), {1, 1}) << "";
    QTest::newRow("one side declared") << declared(img(a), {1, -1}) << a;
    QTest::newRow("1x1 placeholder loaded, lazy picture kept")
        << loaded(img(kBlank, {"/big.jpg"}), {1, 1}) << "http://shop.example.org/big.jpg";
    QTest::newRow("loaded picture") << loaded(img(a), {800, 600}) << a;
}

void TestPageImages::pictureAddress()
{
    QFETCH(PageImage, image);
    QFETCH(QString, address);
    QCOMPARE(pictureAddressOf(image), address);
}

QTEST_GUILESS_MAIN(TestPageImages)
#include "tst_pageimages.moc"
