#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>

#include "marketplaces/PageRenderer.h"

class QProcess;

// korvane-cli's browser for a collection: korvane-page, the program that runs `page`,
// started at the first page that needs it and kept until the run ends, so korvane-cli
// itself never loads the browser and a run without such a page never starts it. A
// program that cannot be started, or ends, answers every page it owes with the problem.
class BrowserProgram : public PageRenderer {
public:
    // `arguments` are passed on after its mode: the settings file, the cookies, --verbose.
    // Its diagnostics reach stderr only with `verbose`.
    BrowserProgram(const QStringList& arguments, bool verbose);
    ~BrowserProgram() override;   // its input ends: it ends

    int render(const QString& address, std::function<void(const RenderedPage&)> shown) override;
    void cancel(int ticket) override;

private:
    bool start();
    void readAnswers();
    void giveUp(const QString& problem);

    QStringList m_arguments;
    bool m_verbose;
    std::unique_ptr<QProcess> m_process;
    QString m_problem;   // why it cannot show pages; empty while it can
    QByteArray m_pending;
    QHash<int, std::function<void(const RenderedPage&)>> m_waiting;
    int m_lastTicket = 0;
    QObject m_context;   // ends the callbacks with this object
};
