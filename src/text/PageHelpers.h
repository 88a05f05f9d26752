#pragma once
#include <QString>
#include <QStringList>

// The text cutting every collector rests on. The network helpers are in Http.h, the
// file helpers in FileHelpers.h.

// The text between the first left marker and the first right marker behind it,
// markers matched without regard to the case of A-Z. Empty when a marker is missing,
// nothing stands between them, or `html` is only white space.
QString textBetween(const QString& html, const QString& leftMarker, const QString& rightMarker);

// Splits the page text at link starts and quotes; the pieces containing `filter`, as a
// list text (each followed by CR LF). Pages whose address holds one of `slashDomains`
// (the Taobao and Tmall domains of the settings) split at "//", others at "http".
QString linkPiecesContaining(const QString& pageText, const QString& pageAddress, const QString& filter, const QStringList& slashDomains);
