/*
 * Holds libcurl's process-wide state, each piece built once through function-local statics.
 */
#include "TransferStore.h"

#include <QtGlobal>

void initCurl()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

CURLSH* sharedStore()
{
    static CURLSH* share = [] {
        initCurl();
        CURLSH* s = curl_share_init();
        // Transfers attached to this share use one cookie store and one DNS cache.
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return s;
    }();
    return share;
}
