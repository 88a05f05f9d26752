/*
 * Declares the [mail] section's keys for the settings reader and writer. Each key pairs a name
 * with a MailSettings field and a comment. tls gets its own reader, which also honours the older
 * require_tls. A finishing step fills a blank sender or recipient with the user name.
 */
#include "settings/MailSettings.h"

namespace {

// The written names of the three modes, used both to read tls and to write it.
constexpr SettingChoice<MailTls> kTlsNames[] = {
    {u"required", MailTls::Required}, {u"try", MailTls::Try}, {u"none", MailTls::None}};

// "tls", or where it is not written the older flag: true was "required", false sent in
// clear where the server offered no TLS.
SettingKey<MailSettings> tlsKey(const QString& comment)
{
    return {QStringLiteral("tls"),
            [](SectionReader& reader, const QString& key, MailSettings& s) {
                // require_tls is read first and sets a starting value; the tls read after it
                // replaces that value only when tls is written. require_tls = false alone gives
                // Try; adding tls = none gives None.
                bool requireTls = true;
                reader.read(QStringLiteral("require_tls"), requireTls);
                s.tls = requireTls ? MailTls::Required : MailTls::Try;
                // kTlsNames limits the accepted names; NotTlsMode is the problem kind given to the
                // reader for this key.
                reader.read(key, s.tls, std::span<const SettingChoice<MailTls>>(kTlsNames),
                            SettingsWarning::Problem::NotTlsMode);
            },
            [](const MailSettings& s) { return SectionReader::nameOf(s.tls, std::span<const SettingChoice<MailTls>>(kTlsNames)); },
            comment, {}};
}

} // namespace

const SettingsTable<MailSettings>& MailSettings::table()
{
    using S = MailSettings;
    // Built once, on the first call, and returned to every later caller.
    static const SettingsTable<S> table{
        QStringLiteral("mail"),
        {
            settingKey(QStringLiteral("host"), &S::host,
                       QStringLiteral("The account the problem-feedback tab (\"问题页面反馈\") sends its mail through.\n"
                                      "Without a host the feedback cannot be sent."))
                .withExample(QStringLiteral("smtp.example.com")),
            settingKey(QStringLiteral("port"), &S::port),
            settingKey(QStringLiteral("user"), &S::user).withExample(QStringLiteral("feedback@example.com")),
            settingKey(QStringLiteral("password"), &S::password),
            settingKey(QStringLiteral("from"), &S::from, QStringLiteral("Sender and recipient; both default to the user name."))
                .withExample(QStringLiteral("feedback@example.com")),
            settingKey(QStringLiteral("to"), &S::to).withExample(QStringLiteral("feedback@example.com")),
            tlsKey(QStringLiteral(
                "How the login is protected. Port 465 is TLS from the start (SMTPS); on other ports:\n"
                "  required  log in only after STARTTLS; a server without it gets no login and the\n"
                "            feedback is not sent (the default)\n"
                "  try       STARTTLS when the server offers it, otherwise the login and the mail go\n"
                "            in clear: only for a server on a trusted network that has no TLS\n"
                "  none      never STARTTLS, everything in clear (a local test server)\n"
                "The older key require_tls still works: true is \"required\", false is \"try\"; tls wins\n"
                "when both are given.")),
            settingKey(QStringLiteral("ca_file"), &S::caFile,
                       QStringLiteral("Extra CA certificates (PEM file) for the mail server's TLS; empty: the system store.")),
        },
        [](SectionReader&, MailSettings& s) {
            // Sender and receiver default to the account itself, also when left blank.
            if (s.from.trimmed().isEmpty()) s.from = s.user;
            // The value is trimmed before the test, so one made only of spaces also falls back; to
            // = "  " becomes the user.
            if (s.to.trimmed().isEmpty()) s.to = s.user;
        }};
    return table;
}
