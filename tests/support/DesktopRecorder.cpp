/*
 * Takes over file, http and https from QDesktopServices while the recorder lives: each URL handed
 * over is sorted into local folders or web addresses, then passed to the optional hook.
 */
#include "DesktopRecorder.h"

#include <QDesktopServices>

namespace {
const char* const kSchemes[] = {"file", "http", "https"};
}

DesktopRecorder::DesktopRecorder()
{
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

DesktopRecorder::~DesktopRecorder()
{
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesktopRecorder::open(const QUrl& url)
{
    if (url.isLocalFile()) folders << url.toLocalFile();
    else urls << url.toString();
    if (then) then(url);
}
