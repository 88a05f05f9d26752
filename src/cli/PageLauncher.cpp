#include "cli/PageLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/StopSignals.h"

namespace {

// Where korvane-page may be: next to this program (the build tree, or an installation
// that keeps both together), then the libexec folder of the installation this program
// sits in, then the one it was configured for.
QStringList pageProgramCandidates()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString binDir = QFileInfo(self).absolutePath();
    QStringList candidates{binDir + QStringLiteral("/korvane-page"),
                           QDir::cleanPath(binDir + QStringLiteral("/" KORVANE_LIBEXEC_FROM_BINDIR "/korvane-page")),
                           QStringLiteral(KORVANE_LIBEXEC_DIR "/korvane-page")};
    candidates.removeDuplicates();
    return candidates;
}

} // namespace

int execPageProgram(char** args)
{
    const QStringList candidates = pageProgramCandidates();
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isExecutable()) continue;
        const QByteArray path = QFile::encodeName(candidate);
        std::vector<char*> argv{const_cast<char*>(path.constData())};
        for (char** arg = args; *arg; ++arg) argv.push_back(*arg);
        argv.push_back(nullptr);
        // A stop on the way waits for korvane-page's handlers, not the default action.
        holdStopSignals(true);
        execv(path.constData(), argv.data());
        holdStopSignals(false);
        QTextStream(stderr) << "korvane-cli page: " << Cli::tr("cannot start %1: %2").arg(candidate, QString::fromLocal8Bit(std::strerror(errno))) << '\n';
        return ExitError;
    }
    QTextStream(stderr) << "korvane-cli page: " << Cli::tr("korvane-page not found in %1").arg(candidates.join(QStringLiteral(", "))) << '\n';
    return ExitError;
}
