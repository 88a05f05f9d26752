#include "marketplaces/MarketRules.h"

namespace {

const QString kMain = QStringLiteral("/主图/");
const QString kColour = QStringLiteral("/颜色图/");
const QString kDesc = QStringLiteral("/描述/");
const QStringList kMainAndColour = {QStringLiteral("/主图"), QStringLiteral("/颜色图")};
const QStringList kMainOnly = {QStringLiteral("/主图")};

KeepRule containing(const QStringList& all) { return KeepRule{{all}, {}, {}}; }

// The title label's starting text: the marketplace's name and what its page collects.
QString labelText(const char* name, const char* what = "主图及描述")
{
    return QStringLiteral("【 %1 】%2采集操作，上方输入网址，一行一个(双击清空)！")
        .arg(QString::fromUtf8(name), QString::fromUtf8(what));
}

// The description text of the shops that serve it as a script ("var desc='…';"),
// split behind every picture extension and in front of every "http".
PictureList fetchedDescriptionPictures()
{
    PictureList p;
    p.split = {{".jpg", ".jpg\r\n"}, {".png", ".png\r\n"}, {".gif", ".gif\r\n"}, {"http", "\r\nhttp"}};
    p.keep = containing({"http"});
    p.folder = kDesc;
    return p;
}

MarketRules taobao()
{
    MarketRules r;
    r.key = "taobao";
    r.mainFolders = kMainAndColour;
    r.main.cut = {"id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">", "<script>"};
    r.main.split = {{"//", "\r\n//"}, {"\"", "\r\n\""}, {"_50x50.jpg", ""}};
    r.main.keep = containing({"//"});
    r.main.removeDuplicates = true;
    r.main.prefix = "http:";
    r.main.sizeTest = true;
    r.main.folder = kMain;
    r.colour.cut = {"<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color", "</dl>"};
    r.colour.split = {{"//", "\r\n//"}, {".jpg", ".jpg\r\n"}};
    r.colour.keep = containing({"//"});
    r.colour.removeDuplicates = true;
    r.colour.prefix = "http:";
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::ScriptLines;
    r.description.addressCut = {"<script>", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.description.needle = "dsc";
    r.description.addressPrefix = "http:";
    r.description.removed = {"var desc='", "';"};
    r.description.writesText = true;
    r.description.pictures = fetchedDescriptionPictures();
    r.window = {.node = "淘宝网", .page = "tstaobao", .tab = "Taobao", .button = "btn2", .caption = "淘宝采集",
                .mark = "淘", .markColour = 0xffff5000, .mainBox = "chktbzt", .descBox = "chktbms",
                .label = "lbltaobao", .labelText = labelText("淘宝", "主图"),
                .memo = "mmotaobao", .sample = "https://item.taobao.com/item.htm?id=520813250866"};
    r.open = {.domain = &BuildSettings::taobaoDomain,
              .second = {"<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">", "</dl>"},
              .siteName = "淘宝"};
    return r;
}

MarketRules tmall()
{
    MarketRules r = taobao();
    r.key = "tmall";
    r.clearsImageList = true;
    r.main.cut = {"<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">", "</ul>"};
    r.main.split = {{"//", "\r\n//"}, {"\"", "\r\n\""}, {"_60x60q90.jpg", ""}};
    r.main.sizeTest = false;
    r.colour.cut = {"<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">", "</dl>"};
    r.description.addressCut = {"TShop.Setup(", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"\"", "\r\n\""}};
    r.window = {.node = "天猫", .page = "tstianmao", .tab = "Tmall", .button = "btn13", .caption = "天猫采集",
                .mark = "猫", .markColour = 0xffd7000f, .mainBox = "chktmzt", .descBox = "chktmms",
                .label = "lbltianmao", .labelText = labelText("天猫"),
                .memo = "mmotianmao", .sample = "https://detail.tmall.com/item.htm?id=522680881881"};
    r.open = {.domain = &BuildSettings::tmallDomain, .second = r.colour.cut, .siteName = "天猫"};
    return r;
}

MarketRules jd()
{
    MarketRules r;
    r.key = "jd";
    r.clearsImageList = true;
    r.mainFolders = kMainOnly;
    r.main.cut = {"<div class=\"spec-items\">", "</div>"};
    r.main.split = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.main.keep = containing({"//"});
    r.main.removeDuplicates = true;
    r.main.afterKeep = {{"n5", "imgzone"}};
    r.main.prefix = "http:";
    r.main.folder = kMain;
    r.description.source = DescriptionSource::ScriptLines;
    r.description.addressCut = {"<script>", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.description.needle = "desc";
    r.description.addressPrefix = "http:";
    r.description.removed = {"var desc='", "';"};
    r.description.writesText = true;
    PictureList& p = r.description.pictures;
    p.split = {{"//", "\r\n//"}, {".jpg", ".jpg\r\n"}, {".png", ".png\r\n"}, {".gif", ".gif\r\n"}};
    p.keep = containing({"//"});
    p.afterKeep = {{"//", "http://"}};
    p.folder = kDesc;
    r.window = {.node = "京东", .page = "tsjingdong", .tab = "Jd", .button = "btn17", .caption = "京东采集",
                .mark = "京", .markColour = 0xffe1251b, .mainBox = "chkjdzt", .descBox = "chkjdms",
                .label = "lbljd", .labelText = labelText("京东"),
                .memo = "mmojingdong", .sample = "https://item.jd.com/1856588.html"};
    r.open = {.domain = &BuildSettings::jdDomain,
              .rows = r.main.afterKeep,
              .utf8Title = true,
              .siteName = "京东"};
    return r;
}

MarketRules alibaba()
{
    MarketRules r;
    r.key = "1688";
    r.clearsImageList = true;
    r.mainFolders = kMainOnly;
    r.main.cut = {"<div class=\"tab-content-container\">", "<div class=\"obj-fav\">"};
    r.main.split = {{"http", "\r\nhttp"}, {"\"", "\r\n\""}};
    r.main.keep = KeepRule{{{"http"}}, {"400x400.jpg", "60x60.jpg"}, {}};
    r.main.removeDuplicates = true;
    r.main.extension = ExtensionRule::JpgOnly;
    r.main.folder = kMain;
    r.description.source = DescriptionSource::Attribute;
    r.description.addressCut = {"data-tfs-url=\"", "\" data-enable=\"true\">"};
    r.description.removed = {"var desc='", "';", "\\"};
    r.description.writesText = true;
    PictureList& p = r.description.pictures;
    p.split = {{"http", "\r\nhttp"}, {"\"", "\r\n\""}, {"\"", "\"\r\n"}, {".png", ".png\r\n"},
               {".jpg", ".jpg\r\n"}, {".jpeg", ".jpeg\r\n"}, {".gif", ".gif\r\n"}};
    p.keep = containing({"//"});
    p.prefix = "http:";
    p.prefixUnless = "http";
    p.folder = kDesc;
    // The tree lists JD first, but the upper page control holds this page before JD's.
    r.window = {.node = "阿里巴巴", .page = "tsalibaba", .tab = "1688", .pageBefore = "jd", .button = "btn18",
                .caption = "阿里采集", .mark = "阿", .markColour = 0xffff6a00, .mainBox = "chk1688zt",
                .descBox = "chk1688ms", .label = "lbl1688", .labelText = labelText("阿里巴巴"), .memo = "mmo1688"};
    r.open = {.domain = &BuildSettings::alibabaDomain, .siteName = "1688"};
    return r;
}

// The GetWebPage shops: absolute "http://" addresses split out at double quotes.
MarketRules webPageShop(const char* key, const QStringList& mainFolders)
{
    MarketRules r;
    r.key = key;
    r.fetch = PageFetch::GetWebPage;
    r.mainFolders = mainFolders;
    r.main.split = {{"\"", "\r\n\""}, {"http://", "\r\nhttp://"}};
    r.main.keep = containing({"http://"});
    r.main.removeDuplicates = true;
    r.main.folder = kMain;
    return r;
}

MarketRules suning()
{
    MarketRules r = webPageShop("suning", kMainOnly);
    r.main.cut = {"<div class=\"imgzoom-thumb-main\">", "</ul>"};
    // Its pictures are served over HTTPS today: such an address counts as an http:// one.
    r.main.split << Replacement{"https://", "\r\nhttps://"};
    r.main.keep = KeepRule{{{"http://", "800x800.jpg"}, {"https://", "800x800.jpg"}}, {}, {}};
    r.window = {.node = "苏宁商城", .page = "tssuning", .tab = "Suning", .button = "btn5", .caption = "苏宁采集",
                .mark = "苏", .markColour = 0xfff5a623, .mainBox = "chksnzt", .descBox = "chksnms",
                .descEnabled = false, .label = "lblsuning", .labelText = labelText("苏宁"), .memo = "mmosuning"};
    return r;
}

MarketRules yhd()
{
    MarketRules r = webPageShop("yhd", kMainAndColour);
    r.main.cut = {"<div class=\"mBox clearfix\">", "</div>"};
    r.main.afterKeep = {{"_50x50.jpg", ".jpg"}};
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"desbox\">", "<div id=\"rightProdDescNavDiv\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}};
    p.keep = KeepRule{{{"http://", ".jpg"}, {".png"}, {".gif"}}, {}, {}};
    p.folder = kDesc;
    r.window = {.node = "1号店商城", .page = "tsyihaodian", .tab = "Yhd", .button = "btn14", .caption = "1号店采集",
                .mark = "1", .markColour = 0xffe60012, .mainBox = "chkyhdzt", .descBox = "chkyhdms",
                .label = "lblyihaodian", .labelText = labelText("1号店-商城"),
                .memo = "mmoyihaodian", .sample = "http://item.yhd.com/item/48726359"};
    return r;
}

MarketRules dangdang()
{
    MarketRules r = webPageShop("dangdang", kMainAndColour);
    r.main.cut = {"<ul class=\"pic_list clearfix\"", "</ul>"};
    r.main.split << Replacement{"_w_4.jpg", "_u_4.jpg"};
    r.main.keep = containing({"http://", "_u_4.jpg"});
    r.colour = r.main;
    r.colour.cut = {"<ul class=\"color\">", "</ul>"};
    r.colour.split = {{"\"", "\r\n\""}, {"http://", "\r\nhttp://"}, {"_b.jpg", "_u_4.jpg"}};
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"pro_content\"", "<div id=\"comment_all\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}, {".jpg", ".jpg\r\n"}};
    p.keep = containing({"http://", "_b."});
    p.folder = kDesc;
    r.window = {.node = "当当网", .page = "tsdangdang", .tab = "Dangdang", .button = "btn15", .caption = "当当采集",
                .mark = "当", .markColour = 0xffff2832, .mainBox = "chkddzt", .descBox = "chkddms",
                .label = "lbldangdang", .labelText = labelText("当当网"),
                .memo = "mmodangdang", .sample = "http://product.dangdang.com/1077226004.html"};
    return r;
}

MarketRules gome()
{
    MarketRules r = webPageShop("gome", kMainAndColour);
    r.main.cut = {"<div class=\"pic-small j-gRbox j-pichover clearfix\">", "</ul>"};
    r.main.keep = containing({"http://", "_800.jpg"});
    r.colour = r.main;
    r.colour.cut = {"<div class=\"prdcol prd-img-item\">", "</li>"};
    r.colour.split << Replacement{"_60.jpg", "_800.jpg"};
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::Lianjie;
    r.description.fetchedEarly = true;
    PictureList& p = r.description.pictures;
    p.split = {{"http://", "\r\nhttp://"}, {"'", "\r\n'"}};
    p.keep = KeepRule{{}, {"grey.gif"}, "http"};
    p.folder = kDesc;
    r.window = {.node = "国美电器", .page = "tsguomei", .tab = "Gome", .button = "btn19", .caption = "国美采集",
                .mark = "国", .markColour = 0xffc8102e, .mainBox = "chkgmzt", .descBox = "chkgmms",
                .label = "lblguomei", .labelText = labelText("国美电器"),
                .memo = "mmoguomei", .sample = "http://item.gome.com.cn/9134030085-1122720143.html"};
    return r;
}

MarketRules zhe800()
{
    MarketRules r = webPageShop("zhe800", kMainAndColour);
    r.main.cut = {"<figure style=\"height: 400px;\">", "</ul>"};
    r.main.split << Replacement{".400x.jpg", ".jpg"};
    r.main.keep = KeepRule{{{"http://"}}, {".58x58.jpg"}, {}};
    r.colour = r.main;
    r.colour.cut = {"<dl class=\"color clear\">", "</ul>"};
    r.colour.split = {{".jpg", ".jpg\r\n"}, {"http://", "\r\nhttp://"}, {".33x33.jpg", ".jpg\r\n"}};
    r.colour.keep = containing({"http://"});
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"info clear js_detail_div\">", "<div class=\"shouhoubaoz red_tit\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}};
    p.keep = containing({"http://"});
    p.extension = ExtensionRule::Dotted;
    p.folder = kDesc;
    r.window = {.node = "折800", .page = "tszhe800", .tab = "Zhe800", .button = "btn20", .caption = "折800采集",
                .mark = "折", .markColour = 0xffe5004f, .mainBox = "chkz800zt", .descBox = "chkz800ms",
                .label = "lblzhe800", .labelText = labelText("折800"),
                .memo = "mmozhe800", .sample = "http://shop.zhe800.com/products/ze150906175232000038"};
    return r;
}

MarketRules vip()
{
    MarketRules r = webPageShop("vip", kMainOnly);
    r.main.cut = {"<div class=\"pic-sliderwrap\">", "<div class=\"pic-slider\""};
    r.main.split << Replacement{"_1.jpg", ".jpg"};
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"dc-img\">", "<div class=\"FW-recomBox J-data-module clearfix\""};
    p.split = {{"http://", "\r\nhttp://"}, {"https://", "\r\nhttps://"}, {"\"", "\r\n\""}};
    p.keep = KeepRule{{{"http://"}, {"https://"}}, {}, {}};
    p.extension = ExtensionRule::Dotted;
    p.folder = kDesc;
    r.window = {.node = "唯品会", .page = "tsweopinhui", .tab = "Vip", .button = "btn21", .caption = "唯品采集",
                .mark = "唯", .markColour = 0xfff10180, .mainBox = "chkvipzt", .descBox = "chkvipms",
                .label = "lblvip", .labelText = labelText("唯品会"),
                .memo = "mmovip", .sample = "http://www.vip.com/detail-445046-63054447.html"};
    return r;
}

} // namespace

const QList<MarketRules>& allMarketRules()
{
    static const QList<MarketRules> rules = {taobao(), tmall(), jd(), alibaba(), suning(),
                                             yhd(), dangdang(), gome(), zhe800(), vip()};
    return rules;
}

const MarketRules* marketRules(const QString& key)
{
    for (const MarketRules& r : allMarketRules())
        if (r.key == key) return &r;
    return nullptr;
}
