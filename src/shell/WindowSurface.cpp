#include "shell/WindowSurface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

#include "run/BuildSettings.h"
#include "settings/Unitsave.h"
#include "shell/Gauge.h"
#include "shell/ImageList.h"
#include "shell/MessageBoxes.h"
#include "shell/Unitzurn.h"

void WindowSurface::pumpMessages() { QCoreApplication::processEvents(); }
void WindowSurface::keepResponsive() { QCoreApplication::processEvents(); }
// The window runs with the settings file the program read at start.
const BuildSettings& WindowSurface::settings() const { return BuildSettings::current(); }

bool WindowSurface::box(const QString& text, bool withCancel, const QString& details)
{
    if (boxDetails) boxDetails(details);
    if (answerBox) return answerBox(text, withCancel);
    const auto buttons = withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示信息"), text, buttons, m_window);
    box.setDetailedText(details);
    fitTitle(box);
    return box.exec() == QMessageBox::Ok;
}

void WindowSurface::showClosingMessage(const QString& text, const RunOutcome& outcome)
{
    m_window->runClosing();
    box(outcome.closingText(text), false, outcome.failureDetails());
}

bool WindowSurface::stopRequested() const { return m_window->stopRequested(); }
QString WindowSurface::pictureCacheFolder() const { return m_window->pictureCacheFolder(); }

void WindowSurface::showMessage(const QString& text) { box(text, false); }
bool WindowSurface::askOkCancel(const QString& text) { return box(text, true); }

void WindowSurface::openFolder(const QString& path)
{
    if (folderOpener) folderOpener(path);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WindowSurface::openUrl(const QString& url)
{
    if (urlOpener) urlOpener(url);
    else QDesktopServices::openUrl(QUrl(url));
}

GaugeState& WindowSurface::gauge() { return m_window->g1->state(); }
void WindowSurface::gaugeChanged() { m_window->g1->refresh(); }
QString WindowSurface::counter() const { return m_window->lblzhang->text(); }
void WindowSurface::setCounter(const QString& text) { m_window->lblzhang->setText(text); }

void WindowSurface::clearRows() { m_window->lv1->clear(); }
void WindowSurface::addRow(const ImageRow& row) { m_window->lv1->addRow(row); }
int WindowSurface::rowCount() const { return m_window->lv1->rowCount(); }
ImageRow WindowSurface::rowAt(int index) const { return m_window->lv1->rowAt(index); }
int WindowSurface::selectedRow() const { return m_window->lv1->selectedRow(); }

QString WindowSurface::saveRoot() const { return m_window->frmsave()->edtdir->text(); }
QString WindowSurface::sizeThreshold() const { return m_window->frmsave()->edtdaxiao->text(); }
QString WindowSurface::currentPath() const { return m_window->lbldir->text(); }
