#pragma once
#include <curl/curl.h>

// libcurl's process-wide state. Only the transfer core and the cookie store (CookieJar)
// reach into it; the rest of the program goes through them.

// Initialises libcurl once for the process; later calls do nothing.
void initCurl();

// What every transfer of the process shares: cookies, resolved names, TLS sessions (a
// new connection to a known server resumes instead of a full handshake) and the
// connection cache (a run, or a run after it, goes on over the connections kept alive).
CURLSH* sharedStore();
