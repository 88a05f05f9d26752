#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "run/Job.h"

// "Preview.html", the scratch page the preview browsers show: the previews write it, and
// so does the dynamic collector with its own tiles. Its bytes are lines in the ANSI code
// page `codePage`, no byte-order mark, each line followed by CR LF. Addresses and captions are
// HTML-escaped.

// Where it is written: the current-path folder + "/Preview.html".
QString previewFilePath(const QString& currentPath);

// Tile of the grid preview: the picture over its caption between "『" and "』".
QString gridTileLine(const ImageRow& row);
// Tile of the dynamic collector's preview: the caption followed by " [ 图片 ]".
QString dynamicTileLine(const ImageRow& row);
// One picture at its natural size (the blank before the closing quote is intended).
QString naturalLine(const ImageRow& row);

// The style block that heads both tiled pages: picture height as typed, tile height
// wholeNumberOf(heightText) + 35. Throws ConvertError for a height that is not a whole
// number.
QString previewStyleHeader(const QString& heightText);

// A tiled page: the style block glued to the front of the first tile line.
// An empty tile list gives the style block alone on its line.
QByteArray tiledPreviewPage(const QStringList& tileLines, const QString& heightText, int codePage);

QByteArray gridPreviewPage(const QList<ImageRow>& rows, const QString& heightText, int codePage);
QByteArray dynamicPreviewPage(const QList<ImageRow>& rows, const QString& heightText, int codePage);
// Zero bytes for an empty list.
QByteArray naturalPreviewPage(const QList<ImageRow>& rows, int codePage);
// The selected picture, 350 pixels wide, on a page of its own (one line).
QByteArray singlePicturePage(const QString& address, int codePage);
