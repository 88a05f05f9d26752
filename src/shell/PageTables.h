#pragma once
// The data the collector window is built from: the ten marketplace pages and the function
// tree. Internal to the shell.
#include <QRgb>

#include "Unitzurn.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// A member of the window together with its name (the member name is the objectName).
#define KORVANE_MEMBER(name) &Tfrmzurn::name, #name

struct MarketPage {
    QWidget* Tfrmzurn::*page; const char* pageName;
    const char* tab;
    QToolButton* Tfrmzurn::*button; const char* buttonName;
    const char* caption;
    void (Tfrmzurn::*handler)();
    QCheckBox* Tfrmzurn::*mainBox; const char* mainBoxName;
    QCheckBox* Tfrmzurn::*descBox; const char* descBoxName;
    bool descEnabled;
    QLabel* Tfrmzurn::*title; const char* titleName;
    const char* titleText;
    QPlainTextEdit* Tfrmzurn::*memo; const char* memoName;
    const char* sample;   // starting content of the address memo
    const char* mark;     // the character on the start button's picture
    QRgb colour;          // and its colour
};

// In the order of their pages in pgcliebiao (indexes 2 to 11).
inline const MarketPage kMarketPages[] = {
    {KORVANE_MEMBER(tstaobao), "Taobao", KORVANE_MEMBER(btn2), "淘宝采集", &Tfrmzurn::btn2Click,
     KORVANE_MEMBER(chktbzt), KORVANE_MEMBER(chktbms), true,
     KORVANE_MEMBER(lbltaobao), "【 淘宝 】主图采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmotaobao), "https://item.taobao.com/item.htm?id=520813250866", "淘", 0xffff5000},
    {KORVANE_MEMBER(tstianmao), "Tmall", KORVANE_MEMBER(btn13), "天猫采集", &Tfrmzurn::btn13Click,
     KORVANE_MEMBER(chktmzt), KORVANE_MEMBER(chktmms), true,
     KORVANE_MEMBER(lbltianmao), "【 天猫 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmotianmao), "https://detail.tmall.com/item.htm?id=522680881881", "猫", 0xffd7000f},
    {KORVANE_MEMBER(tsalibaba), "1688", KORVANE_MEMBER(btn18), "阿里采集", &Tfrmzurn::btn18Click,
     KORVANE_MEMBER(chk1688zt), KORVANE_MEMBER(chk1688ms), true,
     KORVANE_MEMBER(lbl1688), "【 阿里巴巴 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmo1688), "", "阿", 0xffff6a00},
    {KORVANE_MEMBER(tsjingdong), "Jd", KORVANE_MEMBER(btn17), "京东采集", &Tfrmzurn::btn17Click,
     KORVANE_MEMBER(chkjdzt), KORVANE_MEMBER(chkjdms), true,
     KORVANE_MEMBER(lbljd), "【 京东 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmojingdong), "https://item.jd.com/1856588.html", "京", 0xffe1251b},
    {KORVANE_MEMBER(tssuning), "Suning", KORVANE_MEMBER(btn5), "苏宁采集", &Tfrmzurn::btn5Click,
     KORVANE_MEMBER(chksnzt), KORVANE_MEMBER(chksnms), false,
     KORVANE_MEMBER(lblsuning), "【 苏宁 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmosuning), "", "苏", 0xfff5a623},
    {KORVANE_MEMBER(tsyihaodian), "Yhd", KORVANE_MEMBER(btn14), "1号店采集", &Tfrmzurn::btn14Click,
     KORVANE_MEMBER(chkyhdzt), KORVANE_MEMBER(chkyhdms), true,
     KORVANE_MEMBER(lblyihaodian), "【 1号店-商城 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmoyihaodian), "http://item.yhd.com/item/48726359", "1", 0xffe60012},
    {KORVANE_MEMBER(tsdangdang), "Dangdang", KORVANE_MEMBER(btn15), "当当采集", &Tfrmzurn::btn15Click,
     KORVANE_MEMBER(chkddzt), KORVANE_MEMBER(chkddms), true,
     KORVANE_MEMBER(lbldangdang), "【 当当网 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmodangdang), "http://product.dangdang.com/1077226004.html", "当", 0xffff2832},
    {KORVANE_MEMBER(tsguomei), "Gome", KORVANE_MEMBER(btn19), "国美采集", &Tfrmzurn::btn19Click,
     KORVANE_MEMBER(chkgmzt), KORVANE_MEMBER(chkgmms), true,
     KORVANE_MEMBER(lblguomei), "【 国美电器 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmoguomei), "http://item.gome.com.cn/9134030085-1122720143.html", "国", 0xffc8102e},
    {KORVANE_MEMBER(tszhe800), "Zhe800", KORVANE_MEMBER(btn20), "折800采集", &Tfrmzurn::btn20Click,
     KORVANE_MEMBER(chkz800zt), KORVANE_MEMBER(chkz800ms), true,
     KORVANE_MEMBER(lblzhe800), "【 折800 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmozhe800), "http://shop.zhe800.com/products/ze150906175232000038", "折", 0xffe5004f},
    {KORVANE_MEMBER(tsweopinhui), "Vip", KORVANE_MEMBER(btn21), "唯品采集", &Tfrmzurn::btn21Click,
     KORVANE_MEMBER(chkvipzt), KORVANE_MEMBER(chkvipms), true,
     KORVANE_MEMBER(lblvip), "【 唯品会 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！",
     KORVANE_MEMBER(mmovip), "http://www.vip.com/detail-445046-63054447.html", "唯", 0xfff10180},
};

// The function tree: a group node and its children, each child with the page of
// pgcliebiao it brings to the front.
struct TreeEntry {
    const char* group;   // set on the first child of a group
    const char* child;
    QWidget* Tfrmzurn::*page;
};

inline const TreeEntry kTreeEntries[] = {
    {"普通采集", "动态页面", &Tfrmzurn::tsdongtai},
    {nullptr, "静态页面", &Tfrmzurn::tsjingtai},
    {"网店信息采集", "淘宝网", &Tfrmzurn::tstaobao},
    {nullptr, "天猫", &Tfrmzurn::tstianmao},
    {nullptr, "京东", &Tfrmzurn::tsjingdong},
    {nullptr, "阿里巴巴", &Tfrmzurn::tsalibaba},
    {nullptr, "苏宁商城", &Tfrmzurn::tssuning},
    {nullptr, "1号店商城", &Tfrmzurn::tsyihaodian},
    {nullptr, "当当网", &Tfrmzurn::tsdangdang},
    {nullptr, "国美电器", &Tfrmzurn::tsguomei},
    {nullptr, "折800", &Tfrmzurn::tszhe800},
    {nullptr, "唯品会", &Tfrmzurn::tsweopinhui},
};
