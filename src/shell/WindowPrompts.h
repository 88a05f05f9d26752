#pragma once
#include <QQueue>
#include <QString>
#include <functional>

class QWidget;

// How the window speaks to the user outside its controls: message boxes, the file manager
// and the desktop's browser. Boxes come one after another, each when the one before it is
// closed, and none blocks: a run that shows one goes on. Tests answer through the hooks.
class WindowPrompts {
public:
    explicit WindowPrompts(QWidget* owner) : m_owner(owner) {}

    // A box titled "提示信息" with an OK button, its `details` behind the details button;
    // `then` runs once it is closed.
    void showMessage(const QString& text, const QString& details = QString(), std::function<void()> then = {});
    // The same with OK and Cancel; `then` hears whether OK was pressed.
    void ask(const QString& text, std::function<void(bool ok)> then);
    // An error box titled with the program's name, after the boxes before it.
    void showError(const QString& text);
    // Whether a box is open or waiting.
    bool busy() const { return m_showing || !m_waiting.isEmpty(); }

    // The desktop's default action on a folder (the file manager opens it) or a web address
    // (the user's browser); the desktop's answer is ignored.
    void openFolder(const QString& path);
    void openUrl(const QString& url);

    // When set, they act instead of the real box. answerBox gets the text and whether the
    // box has a Cancel button; it returns true for OK.
    std::function<bool(const QString& text, bool withCancel)> answerBox;
    std::function<void(const QString& details)> boxDetails;   // the details of each box

private:
    struct Box {
        QString text;
        QString details;
        bool withCancel = false;
        bool error = false;
        std::function<void(bool ok)> then;
    };
    void enqueue(Box box);
    void showNext();
    void closed(const Box& box, bool ok);

    QWidget* m_owner;
    QQueue<Box> m_waiting;
    bool m_showing = false;
};
