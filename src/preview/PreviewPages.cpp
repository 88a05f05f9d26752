/*
 * Builds the text of the preview pages and turns it into bytes in a code page. Each row becomes
 * one HTML line through a tile or natural-size line builder. Tiled pages put a style block, sized
 * from the typed height, in front of their tile lines. Every page then goes through ansiText with
 * the caller's code page, and the caller writes the result to the path previewFilePath gives.
 */
#include "preview/PreviewPages.h"

#include "files/TextFile.h"
#include "text/Errors.h"
#include "text/TextRules.h"

QString previewFilePath(const QString& currentPath) { return currentPath + QStringLiteral("/Preview.html"); }

QString gridTileLine(const ImageRow& row)
{
    return QStringLiteral("<div><img src=\"") + htmlEscape(row.address) + QStringLiteral("\" />")
        + QStringLiteral("<br style=\"padding-top:5px;\"> 『") + htmlEscape(row.caption)
        + QStringLiteral("』</div>");
}

QString dynamicTileLine(const ImageRow& row)
{
    return QStringLiteral("<div><img src=\"") + htmlEscape(row.address) + QStringLiteral("\" />")
        + QStringLiteral("<br style=\"padding-top:5px;\">") + htmlEscape(row.caption)
        + QStringLiteral(" [ ") + QStringLiteral("图片") + QStringLiteral(" ]</div>");
}

QString naturalLine(const ImageRow& row)
{
    return QStringLiteral("<img src=\"") + htmlEscape(row.address) + QStringLiteral(" \"/>");
}

QString previewStyleHeader(const QString& heightText)
{
    // The height is converted only here, so a height that is not a whole number ends the page at
    // this point. It is widened to 64 bits before 35 is added, so a height near the int maximum
    // cannot overflow. For example, "200" gives a tile height of "235".
    const QString tileHeight = QString::number(qint64(wholeNumberOf(heightText, QStringLiteral("预览图高度（px）"))) + 35);
    // The img rule takes heightText exactly as typed, untrimmed. Only the div height uses the
    // converted number.
    return QStringLiteral("<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}img{height:")
        + heightText + QStringLiteral("px;}")
        + QStringLiteral("div{px;float:left;margin:5px;font-family:\"微软雅黑\";font-size:14px;height:")
        + tileHeight + QStringLiteral("px;background-color:#FFF;}</style>");
}

QByteArray tiledPreviewPage(const QStringList& tileLines, const QString& heightText, int codePage)
{
    // The header goes in front of the list text, which is then read back as lines:
    // an empty list still leaves the header on a line of its own.
    return ansiText(splitLines(previewStyleHeader(heightText) + joinLines(tileLines)), codePage);
}

// Builds the same lines as the action-side helper, but moves no gauge. The page builders below use
// it when no progress is shown.
static QStringList linesOf(const QList<ImageRow>& rows, QString (*line)(const ImageRow&))
{
    QStringList lines;
    for (const ImageRow& row : rows) lines << line(row);
    return lines;
}

QByteArray gridPreviewPage(const QList<ImageRow>& rows, const QString& heightText, int codePage)
{
    return tiledPreviewPage(linesOf(rows, gridTileLine), heightText, codePage);
}

QByteArray dynamicPreviewPage(const QList<ImageRow>& rows, const QString& heightText, int codePage)
{
    return tiledPreviewPage(linesOf(rows, dynamicTileLine), heightText, codePage);
}

QByteArray naturalPreviewPage(const QList<ImageRow>& rows, int codePage)
{
    // There is no style block here, so the output is only the picture lines.
    return ansiText(linesOf(rows, naturalLine), codePage);
}

QByteArray singlePicturePage(const QString& address, int codePage)
{
    // The whole page is one string, so it comes out as a single line. The picture width is fixed
    // at 350 and does not depend on the height box.
    return ansiText({QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
                                     "<html><head><meta charset=\"GB2312\"></head><body><img src=\"")
                      + htmlEscape(address) + QStringLiteral("\" width=\"350\"/>")
                      + QStringLiteral("</body></html>")},
                    codePage);
}

