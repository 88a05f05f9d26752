#pragma once
#include <curl/curl.h>

// The cookies and resolved names every transfer of the process shares. Only the transfer
// core and the cookie store (CookieJar) reach into it; the rest of the program goes
// through them.
CURLSH* sharedStore();
