#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "files/Error.h"

struct TransferResult;

// What a run did with the pictures it was asked for: saved, passed over by a rule
// (size, extension, a subfolder the boxes did not ask for), or failed with a reason.
// Pages, blank memo lines and manifests that failed are told apart from pictures: the
// closing message gives each kind a line of its own.

enum class FailureKind {
    Picture,
    ProductPage,       // a product page that could not be opened
    DescriptionPage,   // a description page that could not be opened
    WebPage,           // the page a web page collector lists pictures from, that could not be opened
    BlankLine,         // a memo line without an address
    NoPictures,        // a product page that opened, on which no picture of the product was found
    Manifest,          // a product's ".korvane.json" that could not be written
    MissingFolder,     // a picture a ticked box asks for, whose subfolder an existing product folder lacks
};

struct Failure {
    FailureKind kind = FailureKind::Picture;
    QString address;   // the picture's or page's address, the manifest's path; empty for a blank line
    QString reason;    // Chinese, for the user
    QString word;      // the same for scripts, never translated: "http_404", "timeout", "no_space", …
    int status = 0;    // the HTTP status of the answer, 0 when none came
    bool operator==(const Failure&) const = default;
};

// What failed for `address`, by `error`: its reason and word from the one table; a page's
// reason says the page could not be opened.
Failure failureOf(FailureKind kind, const QString& address, const Error& error);
// A transfer of `kind` that failed, its reason and word taken from the result.
Failure transferFailure(FailureKind kind, const QString& address, const TransferResult& result);
// The ".korvane.json" of `folder` that could not be written, for `error`.
Failure manifestFailure(const QString& folder, const Error& error);
// The product page at `address` that opened, but named no picture of its product.
Failure noPicturesFailure(const QString& address);

// The error that ended a run before its end, as its error box shows it.
struct RunError {
    QString text;
    QString word;   // for scripts: "bad_number", "http_404", "cannot_write", …
    bool operator==(const RunError&) const = default;
};

// One product of a marketplace run, or the one folder of a save.
struct ProductOutcome {
    QString address;
    QString folder;   // empty when nothing was made for the product
    int saved = 0;
    int passedOver = 0;
    QList<Failure> failed;   // every kind, in the order they happened
    QString foundBy{};       // how its pictures were found, a stable word ("rules", "page_data"); empty: none were

    QList<Failure> failures(FailureKind kind) const;
};

// What a run did, as its front end shows it when the run is over: the pictures and pages,
// how it ended (done, stopped, or ended by an error) and what it shows last.
class RunOutcome {
public:
    bool stopped = false;              // a stop ended it before its end
    std::optional<RunError> error;     // the error that ended it, if one did
    QString closingMessage;            // the message shown when it ran to its end; empty: none
    QString folderToOpen;              // opened in the file manager after that message; empty: none

    // Whether it ran to its end.
    bool completed() const { return !stopped && !error; }

    // Starts counting for the next product.
    void startProduct(const QString& address, const QString& folder = QString());
    void setFolder(const QString& folder);
    void setFoundBy(const QString& word);

    void saved();
    void passedOver();
    void failed(const Failure& failure);

    const QList<ProductOutcome>& products() const { return m_products; }
    int savedCount() const;
    int passedOverCount() const;
    // Every failure of the run, of every kind.
    QList<Failure> failures() const;
    QList<Failure> failures(FailureKind kind) const;

    // The first picture of the run with these bytes; empty when this one is the first
    // (it is then remembered as `path`). Every later one counts as a duplicate.
    QString firstWithSameBytes(const QByteArray& sha256, const QString& path);
    int duplicateCount() const { return m_duplicates; }

    // Something the run passed over and went on (a manifest that is no regular file):
    // each text once a run, however often the run meets it.
    void warn(const QString& text);
    const QStringList& warnings() const { return m_warnings; }

    // One line per kind of failure, pictures first: "其中 N 张图片下载失败", "其中 N 个网页无法
    // 打开", …; empty when nothing failed.
    QString failureLines() const;
    // A closing message followed by the failure lines.
    QString closingText(const QString& message) const;
    // What a stopped run says: that it stopped, and how many saved pictures it kept.
    QString stoppedText() const;
    // One entry per failure: the address, then the reason; then the warnings.
    QString failureDetails() const;

private:
    ProductOutcome& current();
    QList<ProductOutcome> m_products;
    QHash<QByteArray, QString> m_firstWithBytes;
    int m_duplicates = 0;
    QStringList m_warnings;
};
