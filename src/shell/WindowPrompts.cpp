/*
 * Queues message, question and error boxes and shows them one at a time without blocking. enqueue
 * adds a box and calls showNext when none is open. showNext shows errors at once, takes answers
 * from answerBox when it is set, and otherwise opens a box and returns. That box's finished signal
 * clears m_showing, runs the box's callback and calls showNext again.
 */
#include "shell/WindowPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

#include "shell/Guard.h"
#include "shell/MessageBoxes.h"

void WindowPrompts::showMessage(const QString& text, const QString& details, std::function<void()> then)
{
    // The caller's callback takes no answer, so it is wrapped to ignore one; every Box then
    // carries the same kind of callback.
    enqueue(Box{text, details, false, false, [then = std::move(then)](bool) { if (then) then(); }});
}

void WindowPrompts::ask(const QString& text, std::function<void(bool)> then)
{
    enqueue(Box{text, QString(), true, false, std::move(then)});
}

void WindowPrompts::showError(const QString& text) { enqueue(Box{text, QString(), false, true, {}}); }

void WindowPrompts::enqueue(Box box)
{
    m_waiting.enqueue(std::move(box));
    if (!m_showing) showNext();
}

void WindowPrompts::showNext()
{
    // Errors and hook-answered boxes never set m_showing, so the loop goes on through them in
    // order until it opens a real box.
    while (!m_showing && !m_waiting.isEmpty()) {
        const Box box = m_waiting.dequeue();
        if (box.error) {
            // Shown as a failed click shows its error, hook and all.
            Guard::showError(m_owner, box.text);
            continue;
        }
        if (boxDetails) boxDetails(box.details);
        if (answerBox) {
            closed(box, answerBox(box.text, box.withCancel));
            continue;
        }
        m_showing = true;
        const auto buttons = box.withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
        QMessageBox* shown = openMessageBox(m_owner, QMessageBox::Information, QStringLiteral("提示信息"), box.text,
                                            buttons, box.details);
        // The Box is copied into the lambda because the loop's local ends before the box closes.
        // Only Ok counts as yes; any other result answers false.
        QObject::connect(shown, &QMessageBox::finished, shown, [this, box](int result) {
            m_showing = false;
            closed(box, result == QMessageBox::Ok);
            showNext();
        });
    }
}

void WindowPrompts::closed(const Box& box, bool ok)
{
    if (box.then) box.then(ok);
}

void WindowPrompts::openFolder(const QString& path)
{
    // A save root typed with its separator, joined with "/", reads "…//…": the same folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

void WindowPrompts::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }
