/*
 * Maps a marketplace's rule key to how its page looks in the collector window: the tree node, the
 * object names of the page and its controls, the captions, the button's mark and colour, and the
 * memo's sample address. A fixed table holds the known marketplaces, and marketWindowPage searches
 * it by key. For any other key, it builds names from the key itself with a fixed mark colour. The
 * table is built once, on first use, and is shared from then on.
 */
#include "shell/MarketLooks.h"

#include <vector>

namespace {

// The title label's starting text: the marketplace's name and what its page collects.
QString labelText(const QString& name, const char* what = "主图及描述")
{
    // For example, labelText("京东") gives 【 京东 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！, while the Taobao row
    // passes 主图 alone.
    return QStringLiteral("【 %1 】%2采集操作，上方输入网址，一行一个(双击清空)！").arg(name, QString::fromUtf8(what));
}

// A row pairs a rule key with the page that key gets; the key is compared with the requested key
// as Latin-1 text.
struct Row {
    const char* key;
    MarketWindowPage page;
};

// One row a marketplace, by its rule key; the function tree's order is the rules'.
const std::vector<Row>& rows()
{
    // This function-local static is built on the first call and is safe to initialise from several
    // threads. Rows without a sample leave the memo empty at start, and Suning's description box
    // starts disabled.
    static const std::vector<Row> table = {
        {"taobao", {.node = "淘宝网", .page = "tstaobao", .tab = "Taobao", .button = "btn2", .caption = "淘宝采集",
                    .mark = "淘", .markColour = 0xffff5000, .mainBox = "chktbzt", .descBox = "chktbms",
                    .label = "lbltaobao", .labelText = labelText("淘宝", "主图"),
                    .memo = "mmotaobao", .sample = "https://item.taobao.com/item.htm?id=520813250866"}},
        {"tmall", {.node = "天猫", .page = "tstianmao", .tab = "Tmall", .button = "btn13", .caption = "天猫采集",
                   .mark = "猫", .markColour = 0xffd7000f, .mainBox = "chktmzt", .descBox = "chktmms",
                   .label = "lbltianmao", .labelText = labelText("天猫"),
                   .memo = "mmotianmao", .sample = "https://detail.tmall.com/item.htm?id=522680881881"}},
        {"jd", {.node = "京东", .page = "tsjingdong", .tab = "Jd", .button = "btn17", .caption = "京东采集",
                .mark = "京", .markColour = 0xffe1251b, .mainBox = "chkjdzt", .descBox = "chkjdms",
                .label = "lbljd", .labelText = labelText("京东"),
                .memo = "mmojingdong", .sample = "https://item.jd.com/1856588.html"}},
        // The tree lists JD first, but the upper page control holds this page before JD's.
        {"1688", {.node = "阿里巴巴", .page = "tsalibaba", .tab = "1688", .pageBefore = "jd", .button = "btn18",
                  .caption = "阿里采集", .mark = "阿", .markColour = 0xffff6a00, .mainBox = "chk1688zt",
                  .descBox = "chk1688ms", .label = "lbl1688", .labelText = labelText("阿里巴巴"), .memo = "mmo1688"}},
        {"suning", {.node = "苏宁商城", .page = "tssuning", .tab = "Suning", .button = "btn5", .caption = "苏宁采集",
                    .mark = "苏", .markColour = 0xfff5a623, .mainBox = "chksnzt", .descBox = "chksnms",
                    .descEnabled = false, .label = "lblsuning", .labelText = labelText("苏宁"), .memo = "mmosuning"}},
        {"yhd", {.node = "1号店商城", .page = "tsyihaodian", .tab = "Yhd", .button = "btn14", .caption = "1号店采集",
                 .mark = "1", .markColour = 0xffe60012, .mainBox = "chkyhdzt", .descBox = "chkyhdms",
                 .label = "lblyihaodian", .labelText = labelText("1号店-商城"),
                 .memo = "mmoyihaodian", .sample = "http://item.yhd.com/item/48726359"}},
        {"dangdang", {.node = "当当网", .page = "tsdangdang", .tab = "Dangdang", .button = "btn15", .caption = "当当采集",
                      .mark = "当", .markColour = 0xffff2832, .mainBox = "chkddzt", .descBox = "chkddms",
                      .label = "lbldangdang", .labelText = labelText("当当网"),
                      .memo = "mmodangdang", .sample = "http://product.dangdang.com/1077226004.html"}},
        {"gome", {.node = "国美电器", .page = "tsguomei", .tab = "Gome", .button = "btn19", .caption = "国美采集",
                  .mark = "国", .markColour = 0xffc8102e, .mainBox = "chkgmzt", .descBox = "chkgmms",
                  .label = "lblguomei", .labelText = labelText("国美电器"),
                  .memo = "mmoguomei", .sample = "http://item.gome.com.cn/9134030085-1122720143.html"}},
        {"zhe800", {.node = "折800", .page = "tszhe800", .tab = "Zhe800", .button = "btn20", .caption = "折800采集",
                    .mark = "折", .markColour = 0xffe5004f, .mainBox = "chkz800zt", .descBox = "chkz800ms",
                    .label = "lblzhe800", .labelText = labelText("折800"),
                    .memo = "mmozhe800", .sample = "http://shop.zhe800.com/products/ze150906175232000038"}},
        {"vip", {.node = "唯品会", .page = "tsweopinhui", .tab = "Vip", .button = "btn21", .caption = "唯品采集",
                 .mark = "唯", .markColour = 0xfff10180, .mainBox = "chkvipzt", .descBox = "chkvipms",
                 .label = "lblvip", .labelText = labelText("唯品会"),
                 .memo = "mmovip", .sample = "http://www.vip.com/detail-445046-63054447.html"}},
    };
    return table;
}

} // namespace

MarketWindowPage marketWindowPage(const QString& key)
{
    // This is a linear, case-sensitive search by exact key, and the first matching row wins.
    for (const Row& row : rows())
        if (key == QLatin1String(row.key)) return row.page;
    // When no row matches, the names follow the key. For example, "abc" gives page tsabc, button
    // btnabc, boxes chkabczt and chkabcms, label lblabc, memo mmoabc and caption abc采集, with mark
    // a and the default 主图及描述 label text; pageBefore and sample are left empty. An empty key gives
    // an empty mark.
    return {.node = key, .page = "ts" + key, .tab = key, .button = "btn" + key, .caption = key + "采集",
            .mark = key.left(1), .markColour = 0xff808080, .mainBox = "chk" + key + "zt",
            .descBox = "chk" + key + "ms", .label = "lbl" + key, .labelText = labelText(key),
            .memo = "mmo" + key};
}
