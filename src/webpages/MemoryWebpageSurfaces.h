#pragma once
#include <QStringList>

#include "webpages/WebpageSurfaces.h"

// In-memory web page tabs: the boxes as plain values, plus what the collectors asked
// for. Tests use them directly; korvane-cli fills them from its arguments.

class MemoryStaticPage : public StaticPageSurface {
public:
    QString webAddress() const override { return address; }
    // The class has no getter for webName, so a caller reads the field itself to see the title a
    // collector set.
    void setWebName(const QString& title) override { webName = title; }
    QString formats() const override { return geshi; }
    void setFormats(const QString& text) override { geshi = text; }
    QString siteRoot() const override { return root; }
    void setSiteRoot(const QString& r) override { root = r; }
    QStringList memoLines() const override { return memo; }
    void setMemoLines(const QStringList& lines) override { memo = lines; }
    bool originals() const override { return yuantu; }
    // Each call only adds one, so the count tells how many times a collector asked for the image
    // list tab.
    void showImageListTab() override { ++imageListShown; }

    QString address;
    QString webName = QStringLiteral("当前未操作");
    QString geshi = QStringLiteral(".jpg,");
    QString root;
    QStringList memo;
    bool yuantu = false;
    int imageListShown = 0;
};

class MemoryDynamicPage : public DynamicPageSurface {
public:
    QString pageAddress() const override { return address; }
    void setHint(const QString& text) override { hint = text; }
    QString scrollDistance() const override { return distance; }
    QString scrollPeriod() const override { return period; }
    QString threshold() const override { return daxiao; }
    QString minWidth() const override { return kuan; }
    QString minHeight() const override { return gao; }
    QString previewHeight() const override { return height; }
    bool originals() const override { return yuantu; }
    void setScrollTimerEnabled(bool on) override { timerEnabled = on; }
    void setScrollTimerPeriod(int ms) override { timerPeriod = ms; }
    // Only the last path is kept; an earlier preview request is overwritten.
    void showPreviewFile(const QString& path) override { previewShown = path; }
    void showPreviewTab() override { ++previewTabShown; }
    // previewTabShown and browserTabShown count separately, so both can be read to see which tab a
    // run asked for last and how often.
    void showBrowserTab() override { ++browserTabShown; }

    QString address = QStringLiteral("http://");
    QString hint;
    QString distance = QStringLiteral("500");
    QString period = QStringLiteral("200");
    QString daxiao = QStringLiteral("50");
    QString kuan = QStringLiteral("0");
    QString gao = QStringLiteral("0");
    QString height = QStringLiteral("200");
    bool yuantu = false;
    bool timerEnabled = false;
    // Stays 0 until setScrollTimerPeriod is called; timerEnabled is set on its own, so a stopped
    // timer keeps its last period.
    int timerPeriod = 0;
    QString previewShown;
    int previewTabShown = 0;
    int browserTabShown = 0;
};
