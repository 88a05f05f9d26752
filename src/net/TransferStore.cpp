#include "net/TransferStore.h"

#include <QtGlobal>

void initCurl()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

// No lock functions: every handle that uses the store runs on the main thread (the
// transfer sessions and CookieJar; the mail has a handle of its own, the browser its own
// network stack). A handle on another thread would need them.
CURLSH* sharedStore()
{
    static CURLSH* share = [] {
        initCurl();
        CURLSH* s = curl_share_init();
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        return s;
    }();
    return share;
}
