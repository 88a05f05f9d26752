#include <QFile>
#include <QTextStream>

#include <unistd.h>

#include "BuildSettings.h"
#include "Commands.h"
#include "Errors.h"
#include "ProductFlow.h"
#include "RecordingSurface.h"
#include "SaveRoot.h"
#include "TextRules.h"

namespace {

// The terminal as the collector's page: progress on stderr, the closing message on
// stdout, no folder opened.
class TerminalPage : public PlainCollectorPage {
public:
    TerminalPage() : PlainCollectorPage(m_recording) {}

    void productStarted(int index, int count) override
    {
        m_product = index + 1;
        m_products = count;
    }

    void pictureDone(int index, int count) override
    {
        QTextStream(stderr) << QStringLiteral("product %1 of %2, picture %3 of %4")
                                   .arg(m_product).arg(m_products).arg(index + 1).arg(count)
                            << (m_tty ? "\r" : "\n");
        m_dirty = m_tty;
    }

    void endProgressLine()
    {
        if (m_dirty) QTextStream(stderr) << "\n";
        m_dirty = false;
    }

    QString saveRoot;

private:
    class Terminal : public RecordingSurface {
    public:
        explicit Terminal(TerminalPage& page) : m_page(page) {}
        void showMessage(const QString& text) override
        {
            m_page.endProgressLine();
            QTextStream(stdout) << text << "\n";
        }
        QString saveRoot() const override { return m_page.saveRoot; }

    private:
        TerminalPage& m_page;
    };

    Terminal m_recording{*this};
    bool m_tty = isatty(2);
    bool m_dirty = false;
    int m_product = 0;
    int m_products = 0;
};

} // namespace

int runCollect(const QStringList& args)
{
    TerminalPage page;
    page.saveRoot = defaultSaveRoot();
    QString market;
    bool haveAddresses = false;
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool option = !optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        if (option && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (option && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            QTextStream(stdout) << cliUsage();
            return 0;
        } else if (option && arg == QLatin1String("--main")) {
            page.main = true;
        } else if (option && arg == QLatin1String("--no-main")) {
            page.main = false;
        } else if (option && arg == QLatin1String("--desc")) {
            page.desc = true;
        } else if (option && arg == QLatin1String("--no-desc")) {
            page.desc = false;
        } else if (option && (arg == QLatin1String("--save-root") || arg == QLatin1String("-i"))) {
            if (i + 1 >= args.size()) return badArguments(QStringLiteral("collect"), arg + QStringLiteral(" needs a value"));
            const QString value = args.at(++i);
            if (arg == QLatin1String("--save-root")) {
                page.saveRoot = saveRootArgument(value);
                continue;
            }
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly))
                return badArguments(QStringLiteral("collect"), QStringLiteral("cannot read %1: %2").arg(value, file.errorString()));
            page.lines << splitLines(QString::fromUtf8(file.readAll()));
            haveAddresses = true;
        } else if (option) {
            return badArguments(QStringLiteral("collect"), QStringLiteral("unknown option ") + arg);
        } else if (market.isNull()) {
            market = arg;
        } else {
            page.lines << arg;
            haveAddresses = true;
        }
    }

    if (market.isNull()) return badArguments(QStringLiteral("collect"), QStringLiteral("no marketplace given"));
    const MarketRules* rules = marketRules(market);
    if (!rules) return badArguments(QStringLiteral("collect"), QStringLiteral("unknown marketplace ") + market);
    if (!haveAddresses) return badArguments(QStringLiteral("collect"), QStringLiteral("no product address given"));

    try {
        collectProducts(*rules, page, BuildSettings::current().gomeDescPrefix());
    } catch (const std::exception& error) {
        page.endProgressLine();
        QTextStream(stderr) << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return 0;
}
