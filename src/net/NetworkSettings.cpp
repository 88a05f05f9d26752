/*
 * Reads [network] of the settings through a table of keys with help text, checks the values that
 * parse yet cannot serve, and turns the section into a run's NetworkLimits. The table's check
 * warns about a user agent with a control character, or a CA file that ExtraCa::load refuses, and
 * clears it so the default stands in. limits() then holds every number to a workable value and
 * converts seconds and MiB into the limits' units.
 */
#include "net/NetworkSettings.h"

#include "net/ExtraCa.h"

#include <algorithm>

namespace {

using Problem = SettingsWarning::Problem;

// Maps the loader's reason to a settings warning. It is called only after a failed load, so any
// other value, None included, reads as not PEM.
Problem caFileProblem(ExtraCa::Problem problem)
{
    switch (problem) {
    case ExtraCa::Problem::Missing: return Problem::CaFileMissing;
    case ExtraCa::Problem::NotAFile: return Problem::CaFileNotAFile;
    case ExtraCa::Problem::Unreadable: return Problem::CaFileUnreadable;
    default: return Problem::CaFileNotPem;
    }
}

// Values that parse yet cannot serve: the defaults (none) stand in.
void checkNetwork(SectionReader& reader, NetworkSettings& s)
{
    if (hasControlCharacter(s.userAgent)) {
        // The warning shows the value with each run of whitespace collapsed to one space.
        reader.warn(QStringLiteral("user_agent"), s.userAgent.simplified(), Problem::ControlCharacter);
        s.userAgent.clear();
    }
    // A blank path means no extra CAs and is not loaded; a file that does load stays remembered by
    // ExtraCa::load for the transfers.
    if (!s.caFile.trimmed().isEmpty()) {
        ExtraCa::Problem problem = ExtraCa::Problem::None;
        if (!ExtraCa::load(s.caFile, &problem)) {
            reader.warn(QStringLiteral("ca_file"), s.caFile, caFileProblem(problem));
            s.caFile.clear();
        }
    }
}

} // namespace

bool hasControlCharacter(const QString& text)
{
    // Every code unit below 0x20, tab included, counts, and so does DEL.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

NetworkLimits NetworkSettings::limits() const
{
    // Fields not set below, such as the receive rate and the Retry-After cap, keep NetworkLimits'
    // defaults.
    NetworkLimits limits;
    limits.perHost = std::max(1, perHost);
    // Held between 1 and 100: 0 gives 1 stream, 500 gives 100.
    limits.h2Streams = std::clamp(h2Streams, 1, kMaxH2Streams);
    limits.total = std::max(1, total);
    // Seconds into milliseconds, at least 1 s: 0 gives 1000 ms, 15 gives 15000.
    limits.connectTimeoutMs = std::max(1, connectTimeoutSeconds) * 1000;
    limits.stallSeconds = std::max(1, stallSeconds);
    limits.minRate = std::max(1, minRate);
    limits.maxTransferSeconds = std::max(1, maxTransferSeconds);
    // MiB into bytes, at least 1 MiB: 64 gives 64 << 20 = 67108864 bytes. The shift is done in 64
    // bits, so a large count cannot overflow int.
    limits.maxPageBytes = qint64(std::max(1, maxPageMb)) << 20;
    limits.maxPictureBytes = qint64(std::max(1, maxPictureMb)) << 20;
    // Zero retries and zero delay are allowed; only negative values are raised to 0.
    limits.retries = std::max(0, retries);
    limits.retryDelayMs = std::max(0, retryDelayMs);
    // Blanks around the value are dropped; an empty result leaves each request its own agent.
    limits.userAgent = userAgent.trimmed().toUtf8();
    limits.caFile = caFile;
    return limits;
}

const SettingsTable<NetworkSettings>& NetworkSettings::table()
{
    using S = NetworkSettings;
    // Built once, on the first call. Each group's help text rides on the group's first key, and
    // the keys after it carry none; checkNetwork is handed over as the section's check.
    static const SettingsTable<S> table{
        QStringLiteral("network"),
        {
            settingKey(QStringLiteral("per_host"), &S::perHost,
                       QStringLiteral("Every transfer of a run (pages, size queries, pictures) shares kept-alive\n"
                                      "connections; at most per_host of them run at once to one host, each on a connection\n"
                                      "of its own, and total connections in all. A host that speaks HTTP/2 (over HTTPS)\n"
                                      "carries up to h2_streams transfers at once (100 at the most) as streams of one\n"
                                      "connection, or as many as the server allows, when that is fewer.")),
            settingKey(QStringLiteral("h2_streams"), &S::h2Streams),
            settingKey(QStringLiteral("total"), &S::total),
            settingKey(QStringLiteral("connect_timeout_s"), &S::connectTimeoutSeconds,
                       QStringLiteral("Seconds to wait for a connection. A transfer that receives fewer than min_rate bytes\n"
                                      "a second, averaged over stall_timeout_s seconds, has stalled and fails; and every\n"
                                      "transfer ends after max_transfer_s seconds in any case (its retries included).")),
            settingKey(QStringLiteral("stall_timeout_s"), &S::stallSeconds),
            settingKey(QStringLiteral("min_rate"), &S::minRate),
            settingKey(QStringLiteral("max_transfer_s"), &S::maxTransferSeconds),
            settingKey(QStringLiteral("max_page_mb"), &S::maxPageMb,
                       QStringLiteral("Size caps in MiB (decoded bytes): past them a transfer fails and leaves no file.")),
            settingKey(QStringLiteral("max_picture_mb"), &S::maxPictureMb),
            settingKey(QStringLiteral("retries"), &S::retries,
                       QStringLiteral("A transfer that fails by a reset, a time-out, a 5xx or 429 answer is tried again this\n"
                                      "many times, after retry_delay_ms, doubled each time (a server's Retry-After is\n"
                                      "honoured up to 30 s). Other 4xx answers are never retried.")),
            settingKey(QStringLiteral("retry_delay_ms"), &S::retryDelayMs),
            settingKey(QStringLiteral("ca_file"), &S::caFile,
                       QStringLiteral("Extra certificate authorities (a PEM file) that HTTPS servers may be signed by,\n"
                                      "trusted besides the system's: the transfers and the embedded browser both trust\n"
                                      "them. A company's inspecting proxy needs its CA here. Empty: the system's alone.")),
            settingKey(QStringLiteral("user_agent"), &S::userAgent,
                       QStringLiteral("The User-Agent every request sends. Empty: each request's own (\"Internet Explorer 6.0\"\n"
                                      "for page text, \"Mozilla/5.0\" for other pages and pictures, none for size queries). Set\n"
                                      "it when a marketplace refuses those, e.g. to a current browser's, in double quotes: a\n"
                                      "\";\" outside quotes starts a comment."))
                .withExample(QStringLiteral("\"Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0\"")),
        },
        checkNetwork};
    return table;
}
