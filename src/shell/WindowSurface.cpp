/*
 * Serves the run engine's Surface by forwarding each call to the collector window when it is made;
 * nothing is cached here. Messages and questions go through box. It takes the answer from the test
 * hooks when they are set, and otherwise shows an information box and waits for the user's answer.
 * Folders and web addresses also go to a hook first, then to the desktop.
 */
#include "shell/WindowSurface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "shell/MessageBoxes.h"
#include "shell/Unitzurn.h"

// Both process pending events once, so the window repaints and reacts during a run.
void WindowSurface::pumpMessages() { QCoreApplication::processEvents(); }
void WindowSurface::keepResponsive() { QCoreApplication::processEvents(); }
// The window's own copy, handed to it at start.
const BuildSettings& WindowSurface::settings() const { return m_window->settings(); }

bool WindowSurface::box(const QString& text, bool withCancel, const QString& details)
{
    // boxDetails gets the details even when answerBox gives the answer, so a test sees both.
    if (boxDetails) boxDetails(details);
    if (answerBox) return answerBox(text, withCancel);
    const auto buttons = withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    return showMessageBox(m_window, QMessageBox::Information, QStringLiteral("提示信息"), text, buttons, details)
        == QMessageBox::Ok;
}

void WindowSurface::showClosingMessage(const QString& text, const RunOutcome& outcome)
{
    // runClosing comes before the box, because the box does not return until the user closes it.
    m_window->runClosing();
    box(outcome.closingText(text), false, outcome.failureDetails());
}

bool WindowSurface::stopRequested() const { return m_window->stopRequested(); }
QString WindowSurface::pictureCacheFolder() const { return m_window->pictureCacheFolder(); }

void WindowSurface::showMessage(const QString& text) { box(text, false); }
bool WindowSurface::askOkCancel(const QString& text) { return box(text, true); }

void WindowSurface::openFolder(const QString& path)
{
    // Unlike WindowPrompts, the path reaches the desktop as given, without cleanPath.
    if (folderOpener) folderOpener(path);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WindowSurface::openUrl(const QString& url)
{
    if (urlOpener) urlOpener(url);
    else QDesktopServices::openUrl(QUrl(url));
}

// Returns the window's own GaugeState by reference, so the engine's changes land in the window
// directly.
GaugeState& WindowSurface::gauge() { return m_window->gaugeState(); }
void WindowSurface::gaugeChanged() { m_window->gaugeChanged(); }
QString WindowSurface::counter() const { return m_window->counter(); }
void WindowSurface::setCounter(const QString& text) { m_window->setCounter(text); }

void WindowSurface::clearRows() { m_window->clearRows(); }
void WindowSurface::addRow(const ImageRow& row) { m_window->addRow(row); }
int WindowSurface::rowCount() const { return m_window->rowCount(); }
ImageRow WindowSurface::rowAt(int index) const { return m_window->rowAt(index); }
int WindowSurface::selectedRow() const { return m_window->selectedRow(); }

QString WindowSurface::saveRoot() const { return m_window->saveRoot(); }
QString WindowSurface::sizeThreshold() const { return m_window->sizeThreshold(); }
QString WindowSurface::currentPath() const { return m_window->currentPath(); }
