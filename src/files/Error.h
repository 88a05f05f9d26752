#pragma once
#include <QString>

// What went wrong, as a value that travels up from the file and network layers to a run's
// outcome: a code, the number that goes with it (an HTTP status or an errno) and the detail
// the failing party gave (the server's reason phrase, the client's own text, a path). No
// words for the user here: the run makes those from the code (run/ErrorWords.h).
struct Error {
    enum class Code {
        None,
        HttpStatus,        // number: the status, 400 and up; detail: the server's reason phrase
        BadAnswer,         // an answer that cannot be right for the request (a 304 to an unconditional one)
        Timeout,           // the server kept silent
        TooSlow,           // fewer bytes than the minimum rate over the stall window
        TimeCeiling,       // past the ceiling on a transfer's whole time
        TooLarge,          // past the size cap
        Refused,           // no connection to the server
        UnknownHost,
        UnknownProxy,
        TlsUntrusted,      // no trusted CA vouches for the server; detail: the client's text
        TlsFailed,
        ConnectionLost,
        StreamReset,       // an HTTP/2 stream or connection broke off
        TooManyRedirects,
        BadAddress,
        NetworkError,      // any other failure of the client; detail: its text
        NoSpace,           // number: the errno; detail: the path
        CannotCreate,      // a file that could not be made; number: the errno; detail: the path
        CannotCreateFolder,   // number: the errno; detail: the path
        CannotWrite,       // number: the errno (0: none known); detail: the path
        NotAPicture,       // the body is no picture format
        Declined,          // the body was not wanted (a size test)
        Stopped,           // the run was stopped
    };

    Code code = Code::None;
    int number = 0;
    QString detail{};

    bool isError() const { return code != Code::None; }
    bool operator==(const Error&) const = default;

    // A write at `path` that failed with `errnoValue`: no space on a full file system (or
    // past a quota), `otherwise` else.
    static Error ofWrite(int errnoValue, const QString& path, Code otherwise = Code::CannotWrite);
};
