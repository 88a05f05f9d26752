#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTextStream>

#include "RecordingSurface.h"

// Image-list rows as korvane-cli prints them: one row a line, columns separated by tabs,
// or as JSON objects {"caption","address","info","site"}.
QJsonArray rowsJson(const QList<ImageRow>& rows);
void printRows(QTextStream& out, const QList<ImageRow>& rows);
// One JSON object on its own line, UTF-8.
void printJson(const QJsonObject& object);

// The terminal as the window: messages go to standard error, so that standard output
// carries only the result; OK/Cancel questions are answered OK.
class StderrSurface : public RecordingSurface {
public:
    void showMessage(const QString& text) override;
    bool askOkCancel(const QString& text) override;
};
