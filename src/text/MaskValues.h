#pragma once
#include <QString>
#include <QStringList>

// Replaces each of `values` (server names, accounts, passwords) standing as a whole word
// in a client's error text with "***", so configured values never reach an error box.
QString maskValues(QString text, const QStringList& values);
