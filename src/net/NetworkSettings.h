#pragma once
#include "config/SettingsFile.h"
#include "net/NetworkLimits.h"

// [network] of the settings file, in the file's units.
struct NetworkSettings {
    int perHost = NetworkLimits{}.perHost;
    int h2Streams = NetworkLimits{}.h2Streams;
    int total = NetworkLimits{}.total;
    int connectTimeoutSeconds = NetworkLimits{}.connectTimeoutMs / 1000;
    int stallSeconds = NetworkLimits{}.stallSeconds;
    int minRate = NetworkLimits{}.minRate;
    int maxTransferSeconds = NetworkLimits{}.maxTransferSeconds;
    int maxPageMb = int(NetworkLimits{}.maxPageBytes >> 20);
    int maxPictureMb = int(NetworkLimits{}.maxPictureBytes >> 20);
    int retries = NetworkLimits{}.retries;
    int retryDelayMs = NetworkLimits{}.retryDelayMs;
    QString caFile;      // extra CAs (PEM) trusted besides the system's; empty: none
    QString userAgent;   // empty: each request's own agent string

    // The bounds of the transfers, each held to a workable value.
    NetworkLimits limits() const;

    static const SettingsTable<NetworkSettings>& table();
};

// Whether `text` holds a control character: as a request header's value (a user agent) a
// line break would start another header.
bool hasControlCharacter(const QString& text);
