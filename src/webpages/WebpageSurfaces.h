#pragma once
#include <QString>
#include <QStringList>

// The controls of the web page collectors, read and written at the moment of use.
// The window implements them over its tabs, korvane-cli over its arguments, tests
// with recorders. The image list, gauge, counter and messages are the Surface's.

// The static tab (tsjingtai) and the address-correction tab (tsjiucuo).
class StaticPageSurface {
public:
    virtual ~StaticPageSurface() = default;
    virtual QString webAddress() const = 0;              // edtweb
    virtual void setWebName(const QString& title) = 0;   // lblwebname
    virtual QString formats() const = 0;                 // edtgeshi
    virtual void setFormats(const QString& text) = 0;
    virtual QString siteRoot() const = 0;                // edtjiucuo
    virtual void setSiteRoot(const QString& root) = 0;
    virtual QStringList memoLines() const = 0;           // mmoweb
    virtual void setMemoLines(const QStringList& lines) = 0;
    virtual bool originals() const = 0;                  // 原图: rows carry the originals' addresses
    virtual void showImageListTab() = 0;                 // ts3 "图片编辑" to the front
};

// The dynamic tab (tsdongtai) with the scroll timer and the two browsers' tabs.
class DynamicPageSurface {
public:
    virtual ~DynamicPageSurface() = default;
    virtual QString pageAddress() const = 0;             // edturl
    virtual void setHint(const QString& text) = 0;       // lbl7
    virtual QString scrollDistance() const = 0;          // edt5
    virtual QString scrollPeriod() const = 0;            // cbb1
    virtual QString threshold() const = 0;               // edtdaxiao of this tab
    virtual QString minWidth() const = 0;                // edtkuan: pixels, "0" no limit
    virtual QString minHeight() const = 0;               // edtgao: pixels, "0" no limit
    virtual QString previewHeight() const = 0;           // edt3
    virtual bool originals() const = 0;                  // 原图: the originals are measured and listed
    virtual void setScrollTimerEnabled(bool on) = 0;     // tmr1
    virtual void setScrollTimerPeriod(int ms) = 0;
    virtual void showPreviewFile(const QString& path) = 0;  // wb2 navigates to the file
    virtual void showPreviewTab() = 0;                   // ts2 "图片预览" to the front
    virtual void showBrowserTab() = 0;                   // ts4 "首页公告" to the front
};
