#pragma once
// The ways a page fails on the wire, for tests of what a failed page may not do: an error
// status, a body cut short, one too slow and one past the page cap.
#include <QtTest>

#include "LoopbackServer.h"
#include "net/NetworkLimits.h"

// The rows: "kind" and the failure word it gives.
inline void addFailingPageRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("word");
    QTest::newRow("answering 404") << "404" << "http_404";
    QTest::newRow("cut off") << "cut" << "connection_lost";
    QTest::newRow("too slow") << "slow" << "timeout";
    QTest::newRow("past the page cap") << "large" << "too_large";
}

struct FailingPage {
    LoopbackServer::Answer answer;
    NetworkLimits limits;   // no retries, and the bounds that make `kind` fail
};

// `body` (about 20 KB) served so that it fails as `kind` says.
inline FailingPage failingPage(const QString& kind, const QByteArray& body)
{
    FailingPage page;
    page.answer.body = body;
    page.limits.retries = 0;
    if (kind == "404") page.answer.status = 404;
    if (kind == "cut") page.answer.cutAfter = 10000;
    if (kind == "slow") {
        page.answer.bytesPerSecond = 2000;
        page.limits.stallSeconds = 1;
        page.limits.minRate = 8000;
    }
    if (kind == "large") {
        page.answer.chunked = true;   // no length to refuse it by: it is cut at the cap
        page.limits.maxPageBytes = 1000;
    }
    return page;
}
