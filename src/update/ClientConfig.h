#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

struct UpdateDatabase;

// What the database client (FreeTDS) connects to the update server with, written to a
// private folder that lasts as long as this object: the server's address, TDS 7.4 and
// how the login is protected (TLS demanded or not; the CAs its certificate must lead to,
// and its name checked against the server's). db-lib takes these only from such a file:
// dbsetifile() points it here, so no freetds.conf of the system or the user plays a part.
class ClientConfig {
public:
    // The section the file holds, the name dbopen() is given.
    static constexpr const char* kServerName = "korvane-update";

    // Throws ClientError when it cannot be written, or the server's name or the folder's
    // path cannot be written into it unchanged.
    explicit ClientConfig(const UpdateDatabase& db);

    QByteArray path() const { return m_path; }

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};
