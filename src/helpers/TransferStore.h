#pragma once
#include <curl/curl.h>

// libcurl's process-wide state. Only the transfer core and the cookie store (CookieJar)
// reach into it; the rest of the program goes through them.

// Initialises libcurl once for the process; later calls do nothing.
void initCurl();

// The cookies and resolved names every transfer of the process shares.
CURLSH* sharedStore();
