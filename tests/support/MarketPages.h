#pragma once
// One small product page per marketplace (and its description text where the shop
// serves one apart), written to exercise its rule set, with what runs over it leave.
// "{H}" stands for the loopback server's host and port. The code-page shops' pages are
// served in GBK, the others in UTF-8 with a declared charset.
#include <QList>
#include <QString>
#include <QStringList>

#include "MarketFixtures.h"
#include "RunHarness.h"
#include "marketplaces/ProductCollection.h"

// One run over the product's page with the two boxes as given, and the files it leaves
// below the product folder.
struct FixtureRun {
    const char* name;
    bool main;
    bool desc;
    QStringList files;       // folders end in "/"; pictures as "0.jpg=<source path>"
    QString txt;             // "[源描述].txt" as text with CR LF and "{H}"; null: not compared
};

// A marketplace's fixture: its page, where its description is served, and what its runs
// leave. Every rule set has one.
struct FixtureProduct {
    QString market;
    bool gbkPages = false;   // page and description in the code page
    QString page;
    QString descPath;        // where the description text is served, if apart
    QString desc;
    int unfetchable = 0;     // description pictures named without a scheme: they fail
    QString folder;          // the product folder: the page's title, cleaned
    bool clearsList = false; // the run empties the image list first
    QList<FixtureRun> runs;

    QString pagePath() const { return QStringLiteral("/item/%1.html").arg(market); }
};

inline QList<FixtureProduct> fixtureProducts()
{
    return {
        {.market = "taobao",
         .gbkPages = true,
         .page = R"~(<html><head><title>春季 新款/连衣裙</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tb-clearfix"><li><img src="//{H}/size/52224/a.jpg_50x50.jpg" /></li>
<li><img src="//{H}/size/51200/b.jpg_50x50.jpg" /></li><li><img src="//{H}/size/60000/c.png_50x50.jpg"></li>
<li><img src="//{H}/size/52224/a.jpg_50x50.jpg"></li></ul>
<script>var g_config={api:{descUrl:'//{H}/dsc/taobao.js',x:'y'}};</script>
<dl class="J_Prop tb-prop tb-clear  J_Prop_Color"><dd><a style="background:url(//{H}/p/c1.jpg_40x40q90.jpg) center"></a>
<a style="background:url(//{H}/p/c2.jpg)"></a></dd></dl></body></html>)~",
         .descPath = "/dsc/taobao.js",
         .desc = "var desc='<p>细节 说明</p>\n<p><img src=\"http://{H}/p/d1.jpg\"/><img src=\"http://{H}/p/d2.png\"></p>';",
         .folder = "春季 新款-连衣裙",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/size/52224/a.jpg", "主图/2.png=/size/60000/c.png", "颜色图/", "颜色图/0.jpg=/p/c1.jpg",
              "颜色图/1.jpg=/p/c2.jpg", "描述/", "描述/0.jpg=/p/d1.jpg", "描述/1.png=/p/d2.png", "[源描述].txt"},
             "<p>细节 说明</p>\r\n<p><img src=\"http://{H}/p/d1.jpg\"/><img src=\"http://{H}/p/d2.png\"></p>\r\n"},
            {"no boxes", false, false, {}, {}},
         }},

        {.market = "tmall",
         .gbkPages = true,
         .page = R"~(<html><head><title>天猫 商品</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tm-clear"><li><img src="//{H}/p/m1.jpg_60x60q90.jpg"></li>
<li><img src="//{H}/p/m1.jpg_60x60q90.jpg"></li><li><img src="//{H}/p/m2.webp"></li><li><img src="//{H}/p/m3.jpg"></li></ul>
<dl class="tb-prop tm-sale-prop tm-clear tm-img-prop "><dd><a style="background:url(//{H}/p/t1.jpg_40x40.jpg)"></a></dd></dl>
<script>TShop.Setup({"api":{"descUrl":"//{H}/dsc/old.js"},"desc":{"url":"//{H}/dsc/tmall.js"}});</script></body></html>)~",
         .descPath = "/dsc/tmall.js",
         .desc = "var desc='<p>天猫描述</p><img src=\"http://{H}/p/td1.gif\">';",
         .folder = "天猫 商品",
         .clearsList = true,
         .runs = {
            {"main only", true, false,
             {"主图/", "主图/0.jpg=/p/m1.jpg", "主图/2.jpg=/p/m3.jpg", "颜色图/", "颜色图/0.jpg=/p/t1.jpg"}, {}},
            {"description only", false, true, {"描述/", "描述/0.gif=/p/td1.gif", "[源描述].txt"},
             "<p>天猫描述</p><img src=\"http://{H}/p/td1.gif\">\r\n"},
         }},

        {.market = "jd",
         .gbkPages = true,
         .page = R"~(<html><head><title>京东 手机</title></head><body>
<div class="spec-items"><ul><li><img data-url='//{H}/n5/jfs/a.jpg' src='//{H}/n5/jfs/a.jpg'></li>
<li><img src='//{H}/n5/jfs/b_n5.png'></li></ul></div>
<script>var pageConfig={desc:'//{H}/desc/jd.js',skuid:1};</script></body></html>)~",
         .descPath = "/desc/jd.js",
         .desc = "var desc='<div><img src=\"https://{H}/p/j1.jpg\"><img data-lazyload=\"//{H}/p/j2.gif\"><img src=\"//{H}/p/j1.jpg\"></div>';",
         .folder = "京东 手机",
         .clearsList = true,
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/imgzone/jfs/a.jpg", "主图/1.png=/imgzone/jfs/b_imgzone.png", "描述/",
              "描述/0.jpg=/p/j1.jpg", "描述/1.gif=/p/j2.gif", "描述/2.jpg=/p/j1.jpg", "[源描述].txt"},
             "<div><img src=\"https://{H}/p/j1.jpg\"><img data-lazyload=\"//{H}/p/j2.gif\">"
             "<img src=\"//{H}/p/j1.jpg\"></div>\r\n"},
         }},

        {.market = "1688",
         .gbkPages = true,
         .page = R"~(<html><head><title>阿里 批发</title></head><body>
<div class="tab-content-container"><ul><li data-imgs='{"preview":"http://{H}/p/z1.jpg","original":"http://{H}/p/z1.400x400.jpg"}'>
<img src="http://{H}/p/z1.60x60.jpg"></li><li><img src="//{H}/p/z3.jpg"></li><li><img src="http://{H}/p/z4.png"></li>
<li><img src="http://{H}/p/z5.jpg"></li><li><img src="http://{H}/p/z5.jpg"></li></ul></div><div class="obj-fav">
<div id="desc-lazyload-container" data-tfs-url="http://{H}/desc/1688.js" data-enable="true"></div></body></html>)~",
         .descPath = "/desc/1688.js",
         .desc = R"~(var desc='<p>面料说明</p><img src=\"http://{H}/p/e1.jpg\"><img src=\"//{H}/p/e2.jpeg\"><img src=\"//{H}/p/e3.gif\">';)~",
         .folder = "阿里 批发",
         .clearsList = true,
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/z1.jpg", "主图/2.jpg=/p/z5.jpg", "描述/", "描述/0.jpg=/p/e1.jpg",
              "描述/2.gif=/p/e3.gif", "[源描述].txt"},
             "<p>面料说明</p><img src=\"http://{H}/p/e1.jpg\"><img src=\"//{H}/p/e2.jpeg\">"
             "<img src=\"//{H}/p/e3.gif\">\r\n"},
         }},

        {.market = "suning",
         .page = R"~(<html><head><meta charset="utf-8"><title>苏宁 电视</title></head><body>
<div class="imgzoom-thumb-main"><ul><li><img src="http://{H}/p/s1_60x60.jpg" src2="http://{H}/p/s1_800x800.jpg"></li>
<li><img src2="//{H}/p/s3_800x800.jpg"></li><li><img src2="http://{H}/p/s1_800x800.jpg"></li>
<li><img src2="http://{H}/p/s4_800x800.jpg"></li></ul></div></body></html>)~",
         .folder = "苏宁 电视",
         .runs = {
            {"all boxes", true, true, {"主图/", "主图/0.jpg=/p/s1_800x800.jpg", "主图/1.jpg=/p/s4_800x800.jpg", "描述/"}, {}},
         }},

        {.market = "yhd",
         .page = R"~(<html><head><meta charset="utf-8"><title>1号店 牛奶</title></head><body>
<div class="mBox clearfix"><img src="http://{H}/p/y1_50x50.jpg"><img src="http://{H}/p/y1_50x50.jpg">
<img src="http://{H}/p/y2_50x50.jpg"><img src="http://{H}/p/y2.jpg"><img src="http://{H}/p/y3.bmp"><img src="http://{H}/p/y4_50x50.jpg"></div>
<div class="desbox"><img src="http://{H}/p/yd1.jpg"><img src="http://{H}/p/yd2.webp"><img src="//{H}/p/yd3.gif">
<img src="http://{H}/p/yd4.png"></div><div id="rightProdDescNavDiv"></div></body></html>)~",
         .unfetchable = 1,
         .folder = "1号店 牛奶",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/y1.jpg", "主图/1.jpg=/p/y2.jpg", "主图/2.jpg=/p/y2.jpg", "主图/4.jpg=/p/y4.jpg",
              "颜色图/", "描述/", "描述/0.jpg=/p/yd1.jpg", "描述/2.png=/p/yd4.png"}, {}},
            {"main unchecked", false, true, {"描述/", "描述/0.jpg=/p/yd1.jpg", "描述/2.png=/p/yd4.png"}, {}},
         }},

        {.market = "dangdang",
         .page = R"~(<html><head><meta charset="utf-8"><title>当当 图书</title></head><body>
<ul class="pic_list clearfix" id="main-img-slider"><li><a data-imghref="http://{H}/p/d1_u_4.jpg"><img src="http://{H}/p/d1_w_4.jpg"></a></li>
<li><img src="http://{H}/p/d2_x_4.jpg"></li><li><img src="http://{H}/p/d3_w_4.jpg"></li></ul>
<ul class="color"><li><img src="http://{H}/p/k1_b.jpg"></li><li><img src="http://{H}/p/k1_u_4.jpg"></li></ul>
<div class="pro_content" id="detail"><img src="http://{H}/p/x1_b.jpg"><img src="http://{H}/p/x2_u_4.jpg"><img src="http://{H}/p/x1_b.jpg"></div>
<div id="comment_all"></div></body></html>)~",
         .folder = "当当 图书",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/d1_u_4.jpg", "主图/1.jpg=/p/d3_u_4.jpg", "颜色图/", "颜色图/0.jpg=/p/k1_u_4.jpg",
              "描述/", "描述/0.jpg=/p/x1_b.jpg", "描述/1.jpg=/p/x1_b.jpg"}, {}},
         }},

        {.market = "gome",
         .page = R"~(<html><head><meta charset="utf-8"><title>国美 冰箱</title></head><body>
<div class="pic-small j-gRbox j-pichover clearfix"><ul><li><img src="http://{H}/p/g1_60.jpg" bigsrc="http://{H}/p/g1_800.jpg"></li>
<li><img bigsrc="http://{H}/p/g2_800.jpg"></li></ul></div>
<div class="prdcol prd-img-item"><a><img src="http://{H}/p/c1_60.jpg"><img src="http://{H}/p/c1_800.jpg"></a></li>
<script>var prdInfo={descUrl:"http://{H}/html/gome.html",other:"http://{H}/html/other.html"};</script></body></html>)~",
         .descPath = "/html/gome.html",
         .desc = "<p><img src='http://{H}/p/gd1.jpg'><img src='http://{H}/p/grey.gif'><img src='http://{H}/p/gd2.png'>说明</p>",
         .folder = "国美 冰箱",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/g1_800.jpg", "主图/1.jpg=/p/g2_800.jpg", "颜色图/", "颜色图/0.jpg=/p/c1_800.jpg",
              "描述/", "描述/0.jpg=/p/gd1.jpg", "描述/1.png=/p/gd2.png"}, {}},
         }},

        {.market = "zhe800",
         .page = R"~(<html><head><meta charset="utf-8"><title>折800 T恤</title></head><body>
<figure style="height: 400px;"><img src="http://{H}/p/z1.400x.jpg"></figure><ul><li><img src="http://{H}/p/z1.58x58.jpg"></li>
<li><img src="http://{H}/p/z2.400x.jpg"></li></ul>
<dl class="color clear"><dd><img src="http://{H}/p/k1.33x33.jpg" alt="红"><img src="http://{H}/p/k2.jpg" alt="蓝"></dd></ul>
<div class="info clear js_detail_div"><img src="http://{H}/p/i1.jpg"><img src="http://{H}/p/i2.png?fmt=jpg">
<img src="http://{H}/p/i3.webp?fmt=jpg"></div><div class="shouhoubaoz red_tit"></div></body></html>)~",
         .folder = "折800 T恤",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/z1.jpg", "主图/1.jpg=/p/z2.jpg", "颜色图/", "颜色图/0.jpg=/p/k1.jpg",
              "颜色图/1.jpg=/p/k2.jpg", "描述/", "描述/0.jpg=/p/i1.jpg", "描述/1.png=/p/i2.png"}, {}},
         }},

        {.market = "vip",
         .page = R"~(<html><head><meta charset="utf-8"><title>唯品会 鞋</title></head><body>
<div class="pic-sliderwrap"><img src="http://{H}/p/v1_1.jpg"><img src="https://{H}/p/v2.jpg"><img src="http://{H}/p/v1.jpg">
<img src="http://{H}/p/v3.gif"></div><div class="pic-slider"></div>
<div class="dc-img"><img src="http://{H}/p/w1.jpg"><img src="http://{H}/p/w1.jpg"><img src="http://{H}/jpg/w2.png"></div>
<div class="FW-recomBox J-data-module clearfix"></div></body></html>)~",
         .folder = "唯品会 鞋",
         .runs = {
            {"all boxes", true, true,
             {"主图/", "主图/0.jpg=/p/v1.jpg", "主图/1.gif=/p/v3.gif", "描述/", "描述/0.jpg=/p/w1.jpg",
              "描述/1.jpg=/p/w1.jpg", "描述/2.png=/jpg/w2.png"}, {}},
         }},
    };
}

inline FixtureProduct fixtureProduct(const QString& market)
{
    for (const FixtureProduct& p : fixtureProducts())
        if (p.market == market) return p;
    return {};
}

// The closing message of a run over the product's page `times` times.
inline QString closingMessage(const FixtureProduct& product, int times = 1)
{
    const int failed = product.unfetchable * times;
    return failed == 0 ? QStringLiteral("采集完毕！") : QStringLiteral("采集完毕！\n其中 %1 张图片下载失败").arg(failed);
}

// Serves the product's page (and description) on `server`; returns the page address.
inline QString serveProduct(MarketServer& server, const FixtureProduct& product)
{
    auto fill = [&](QString text) { return text.replace(QLatin1String("{H}"), server.host()); };
    if (product.gbkPages) {
        server.setGbkPage(product.pagePath(), fill(product.page));
        if (!product.descPath.isEmpty()) server.setGbkPage(product.descPath, fill(product.desc));
    } else {
        server.setUtf8Page(product.pagePath(), fill(product.page));
        // The description server of the shops fetched like a browser still speaks the code page.
        if (!product.descPath.isEmpty()) server.setGbkPage(product.descPath, fill(product.desc));
    }
    return QStringLiteral("http://") + server.host() + product.pagePath();
}

// The settings the fixtures are collected with: the description server is `server`.
inline BuildSettings marketSettings(const MarketServer& server)
{
    BuildSettings settings;
    settings.gomeDescHost = server.host();
    return settings;
}

// What a marketplace run told, recorded: everything a run tells, and each product's title.
class CollectionRecording : public Recording<CollectionObserver> {
public:
    void titleShown(const QString& text) override
    {
        title = text;
        titles << text;
    }
    QString title;
    QStringList titles;
};

// A request for `market`'s flow as the window makes it with its boxes at start: main
// pictures, no description, the threshold 50.
inline CollectionRequest collectionRequest(const QString& market, const QStringList& lines = {},
                                           const QString& saveRoot = QString())
{
    CollectionRequest request;
    request.rules = marketRules(market);
    request.lines = lines;
    request.saveRoot = saveRoot;
    return request;
}

// Runs `request` to its end, as the window ends it, recorded in `shown`.
inline RunOutcome collectRecorded(const CollectionRequest& request, CollectionRecording& shown,
                                  const NetworkLimits& limits = NetworkLimits())
{
    RunStart start;
    start.limits = limits;
    start.codePage = request.settings.codePage;
    ProductCollection run(request, start, &shown);
    return shown.finish(run);
}

// What the window and korvane-cli are held to: `market`'s flow with `settings`, saving under
// `root` (ending in "/"). Returns the title it gave the page.
inline QString collectForReference(const QString& market, const BuildSettings& settings, const QStringList& lines,
                                   bool main, bool desc, const QString& root)
{
    CollectionRequest request = collectionRequest(market, lines, root);
    request.settings = settings;
    request.mainBox = main;
    request.descBox = desc;
    CollectionRecording shown;
    collectRecorded(request, shown);
    return shown.title;
}
