#pragma once
#include <QHash>
#include <QList>
#include <QString>

// What a run did with the pictures it was asked for: saved, passed over by a rule
// (size, extension, a subfolder the boxes did not ask for), or failed with a reason.

struct PictureFailure {
    QString address;
    QString reason;   // Chinese, for the user
    bool operator==(const PictureFailure&) const = default;
};

// One product of a marketplace run, or the one folder of a save.
struct ProductOutcome {
    QString address;
    QString folder;
    int saved = 0;
    int passedOver = 0;
    QList<PictureFailure> failed;
};

class RunOutcome {
public:
    // Starts counting for the next product.
    void startProduct(const QString& address, const QString& folder = QString());
    void setFolder(const QString& folder);

    void saved();
    void passedOver();
    void failed(const QString& address, const QString& reason);

    const QList<ProductOutcome>& products() const { return m_products; }
    int savedCount() const;
    int passedOverCount() const;
    QList<PictureFailure> failures() const;

    // The first picture of the run with these bytes; empty when this one is the first
    // (it is then remembered as `path`). Every later one counts as a duplicate.
    QString firstWithSameBytes(const QByteArray& sha256, const QString& path);
    int duplicateCount() const { return m_duplicates; }

    // "其中 N 张图片下载失败", or empty when nothing failed.
    QString failureLine() const;
    // One line per failure: the address, then the reason.
    QString failureDetails() const;

private:
    ProductOutcome& current();
    QList<ProductOutcome> m_products;
    QHash<QByteArray, QString> m_firstWithBytes;
    int m_duplicates = 0;
};
