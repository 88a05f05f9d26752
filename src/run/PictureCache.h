#pragma once
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "files/Error.h"

struct TransferResult;

// Pictures already fetched in this session, one file per address, with the validators
// the server gave, so that a picture measured by ②解析 is not fetched again by ③保存 and
// a second ②解析 asks only whether it changed. The window keeps one folder for its whole
// life and deletes it when it closes; without a folder, the cache lives in a temporary
// folder as long as the object.
class PictureCache {
public:
    explicit PictureCache(const QString& folder);

    // Where the picture of `address` is (or would be) kept.
    QString fileFor(const QString& address) const;
    bool has(const QString& address) const;
    // Whether this object fetched or confirmed the picture of `address` already: within
    // one run that answer stands, so the picture is not asked for again.
    bool checked(const QString& address) const { return m_checked.contains(address); }
    // The request headers that ask for the kept picture of `address` only when it changed.
    QList<QByteArray> conditions(const QString& address) const;
    // Keeps what `result` fetched for `address` in place of the kept copy, or confirms the
    // kept copy (a 304). An error when the picture could not be fetched or kept: the kept
    // copy, if any, is gone then, so nothing stale stands in for it.
    Error keep(const QString& address, TransferResult& result) const;
    // Keeps `bytes`, the picture of `address` as the browser that showed it holds it, in
    // place of the kept copy; it stands for this run as if fetched. False (nothing kept)
    // when they are no picture.
    bool keepShown(const QString& address, const QByteArray& bytes) const;
    // Takes the kept copy of `address`, which another object of this folder kept in this
    // run, as this one's own; false when there is none.
    bool adoptKept(const QString& address) const;
    // Copies the kept picture of `address` to `target`, replacing it in one step.
    Error copyTo(const QString& address, const QString& target) const;

private:
    QString validatorsFor(const QString& address) const;
    void forget(const QString& address) const;

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_folder;
    mutable QSet<QString> m_checked;
};
