#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTextStream>

#include "run/Outcome.h"
#include "run/Job.h"

// Image-list rows as korvane-cli prints them: one row a line, columns separated by tabs,
// or as JSON objects {"caption","address","info","site"}. A row whose pixel size is
// known has it too: a fifth column "800×600", or "width" and "height" numbers. A row
// that stands for a thumbnail's original has "original": whether it carries it (true)
// or, the original out of reach, the thumbnail as found (false). With more sources, a
// row says where the page showed its picture: "source" is "img", "background", "link",
// "metadata" or "script".
QJsonArray rowsJson(const QList<ImageRow>& rows);
void printRows(QTextStream& out, const QList<ImageRow>& rows);
// A run's outcome: {"saved", "passedOver", "failed" (pictures), "pagesFailed",
// "blankLines", "manifestsFailed", "duplicates", "products": [{"address", "folder",
// "saved", "passedOver", "failed": [pictures], "pages": [pages and blank lines, each with
// "page": "product" or "description"], "manifest" (only when it could not be written)}]}.
// Each failure is {"address", "reason", "error", "status"}: the Chinese reason, a stable
// word ("http_404", "timeout", "no_space", …) and the HTTP status where an answer came.
QJsonObject outcomeJson(const RunOutcome& outcome);
// What static and page list: {"title", "rows", "pagesFailed", "pages"}; `pages` holds the
// page that could not be fetched, a failure as in outcomeJson.
QJsonObject listingJson(const QString& title, const QList<ImageRow>& rows, const QList<Failure>& pages);
// One JSON object on its own line, UTF-8.
void printJson(const QJsonObject& object);
// Flushes standard output at the end of a command. What could not be written there (a
// full disk) is reported on stderr and makes a status of 0 or 3 into 1; a reader that
// went away (a closed pipe) is none of the command's business.
int finishStdout(int status);
