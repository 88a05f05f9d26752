#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Pictures already fetched in this session, one file per address, so that a picture
// measured by ②解析 is not fetched again by ③保存. The window keeps one folder for its
// whole life and deletes it when it closes; without a folder, the cache lives in a
// temporary folder as long as the object.
class PictureCache {
public:
    explicit PictureCache(const QString& folder);

    // Where the picture of `address` is (or would be) kept.
    QString fileFor(const QString& address) const;
    bool has(const QString& address) const;
    // Copies the kept picture of `address` to `target`, replacing it in one step.
    bool copyTo(const QString& address, const QString& target) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_folder;
};
