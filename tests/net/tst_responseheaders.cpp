// What an answer's header lines say: its status and length, its validators, when to ask
// again and how long it stays fresh, with dates in every form HTTP allows.
#include <QTimeZone>
#include <QtTest>

#include "net/ResponseHeaders.h"

namespace {

// The moment the examples of the HTTP standard were written: Sun, 06 Nov 1994 08:49:37 GMT.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(784111777, QTimeZone::utc());

// Builds headers the way they arrive: a 200 status line first, then each field with its CRLF,
// added one line at a time.
ResponseHeaders answerOf(const QByteArrayList& fields)
{
    ResponseHeaders headers;
    headers.add("HTTP/1.1 200 OK\r\n");
    for (const QByteArray& field : fields) headers.add(field + "\r\n");
    return headers;
}

} // namespace

// Every test here is pure parsing and calculation, with no network involved.
class tst_responseheaders : public QObject {
    Q_OBJECT

private slots:
    void dates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("seconds");   // since the epoch; -1: not a date
        // All three forms HTTP allows name the same instant as kNow.
        QTest::newRow("IMF-fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << qint64(784111777);
        QTest::newRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << qint64(784111777);
        // In asctime a single-digit day is padded with a space, not with a zero.
        QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << qint64(784111777);
        QTest::newRow("blanks around it") << QByteArray("  Sun, 06 Nov 1994 08:49:37 GMT ") << qint64(784111777);
        // 4102444800 is beyond 2^31, so the parsed seconds must not be held in 32 bits.
        QTest::newRow("past 2038") << QByteArray("Fri, 01 Jan 2100 00:00:00 GMT") << qint64(4102444800);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        // A bare 0 is not a date, even though it appears in Expires headers.
        QTest::newRow("zero") << QByteArray("0") << qint64(-1);
        QTest::newRow("words") << QByteArray("tomorrow") << qint64(-1);
        // Fields out of range are rejected rather than rolled over into the next month or day.
        QTest::newRow("day 32") << QByteArray("Sun, 32 Nov 1994 08:49:37 GMT") << qint64(-1);
        QTest::newRow("hour 25") << QByteArray("Sun, 06 Nov 1994 25:49:37 GMT") << qint64(-1);
    }
    void dates()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, seconds);
        const std::optional<QDateTime> date = httpDate(text);
        // A date that can't be parsed maps to -1, so one column covers both outcomes.
        QCOMPARE(date ? date->toSecsSinceEpoch() : qint64(-1), seconds);
    }

    // How long an answer stays fresh, seen at kNow.
    void freshness_data()
    {
        QTest::addColumn<QByteArrayList>("fields");
        QTest::addColumn<qint64>("seconds");
        // This Date is kNow itself, so Expires rows that use it count from the same moment as rows
        // without it.
        const QByteArray date = "Date: Sun, 06 Nov 1994 08:49:37 GMT";
        // With no lifetime given at all, the answer is not fresh.
        QTest::newRow("nothing said") << QByteArrayList{} << qint64(0);
        QTest::newRow("max-age") << QByteArrayList{"Cache-Control: max-age=3600"} << qint64(3600);
        // Directive names match in any case, and the other directives in the list are skipped.
        QTest::newRow("max-age among others") << QByteArrayList{"Cache-Control: public, Max-Age=3600, immutable"} << qint64(3600);
        QTest::newRow("max-age quoted") << QByteArrayList{"Cache-Control: max-age=\"3600\""} << qint64(3600);
        // Worked case: Age counts against max-age, so 3600 - 600 = 3000.
        QTest::newRow("max-age less Age") << QByteArrayList{"Cache-Control: max-age=3600", "Age: 600"} << qint64(3000);
        // 60 - 600 would be negative, and it is held at 0.
        QTest::newRow("older than max-age") << QByteArrayList{"Cache-Control: max-age=60", "Age: 600"} << qint64(0);
        QTest::newRow("max-age unreadable") << QByteArrayList{"Cache-Control: max-age=soon"} << qint64(0);
        // A value too large to count is capped at 2^31 = 2147483648 seconds rather than discarded.
        QTest::newRow("max-age past counting") << QByteArrayList{"Cache-Control: max-age=99999999999999999999999"}
                                               << (qint64(1) << 31);
        // Directives from separate Cache-Control lines are read together.
        QTest::newRow("two Cache-Control lines") << QByteArrayList{"Cache-Control: public", "Cache-Control: max-age=60"}
                                                 << qint64(60);
        QTest::newRow("no-cache") << QByteArrayList{"Cache-Control: max-age=3600, no-cache"} << qint64(0);
        // no-store leaves nothing fresh, even with an Expires one day ahead.
        QTest::newRow("no-store") << QByteArrayList{"Cache-Control: no-store", "Expires: Mon, 07 Nov 1994 08:49:37 GMT"}
                                  << qint64(0);
        // The comma inside the quotes does not split the list, so the quoted no-cache is not read
        // as a directive and max-age still applies.
        QTest::newRow("a comma quoted") << QByteArrayList{"Cache-Control: private=\"a, no-cache\", max-age=60"} << qint64(60);
        // max-age wins over an Expires that would give 86400.
        QTest::newRow("max-age before Expires") << QByteArrayList{"Cache-Control: max-age=60", date,
                                                                  "Expires: Mon, 07 Nov 1994 08:49:37 GMT"}
                                                << qint64(60);
        QTest::newRow("Expires IMF-fixdate") << QByteArrayList{date, "Expires: Sun, 06 Nov 1994 09:49:37 GMT"} << qint64(3600);
        QTest::newRow("Expires RFC 850") << QByteArrayList{date, "Expires: Sunday, 06-Nov-94 09:49:37 GMT"} << qint64(3600);
        QTest::newRow("Expires asctime") << QByteArrayList{date, "Expires: Sun Nov  6 09:49:37 1994"} << qint64(3600);
        QTest::newRow("Expires less Age") << QByteArrayList{date, "Expires: Sun, 06 Nov 1994 09:49:37 GMT", "Age: 600"}
                                          << qint64(3000);
        // Lifetime is Expires minus the server's Date, 09:49:37 - 07:49:37 = 7200, and not the
        // 3600 that would be counted from kNow.
        QTest::newRow("Expires counted from the server's Date")
            << QByteArrayList{"Date: Sun, 06 Nov 1994 07:49:37 GMT", "Expires: Sun, 06 Nov 1994 09:49:37 GMT"} << qint64(7200);
        // Without a Date the count starts at kNow: 08:59:37 - 08:49:37 = 600.
        QTest::newRow("Expires without Date: from now") << QByteArrayList{"Expires: Sun, 06 Nov 1994 08:59:37 GMT"} << qint64(600);
        // An Expires before Date counts as already stale, giving 0 rather than a negative
        // lifetime.
        QTest::newRow("Expires before Date") << QByteArrayList{date, "Expires: Sat, 05 Nov 1994 08:49:37 GMT"} << qint64(0);
        QTest::newRow("Expires 0") << QByteArrayList{date, "Expires: 0"} << qint64(0);
        QTest::newRow("Expires unreadable") << QByteArrayList{date, "Expires: never"} << qint64(0);
    }
    void freshness()
    {
        QFETCH(QByteArrayList, fields);
        QFETCH(qint64, seconds);
        QCOMPARE(answerOf(fields).freshSeconds(kNow), seconds);
    }

    void retryAfter_data()
    {
        QTest::addColumn<QByteArrayList>("fields");
        QTest::addColumn<qint64>("ms");
        // -1 means the header gave no usable wait.
        QTest::newRow("absent") << QByteArrayList{} << qint64(-1);
        QTest::newRow("seconds") << QByteArrayList{"Retry-After: 120"} << qint64(120000);
        // Worked case: 08:51:07 - 08:49:37 is 90 s, which is 90000 ms.
        QTest::newRow("IMF-fixdate") << QByteArrayList{"Retry-After: Sun, 06 Nov 1994 08:51:07 GMT"} << qint64(90000);
        QTest::newRow("RFC 850") << QByteArrayList{"Retry-After: Sunday, 06-Nov-94 08:51:07 GMT"} << qint64(90000);
        QTest::newRow("asctime") << QByteArrayList{"Retry-After: Sun Nov  6 08:51:07 1994"} << qint64(90000);
        // A date already past means asking again now, 0, which is not the same as -1 for no
        // header.
        QTest::newRow("a date past") << QByteArrayList{"Retry-After: Sat, 05 Nov 1994 08:49:37 GMT"} << qint64(0);
        // A negative delay is treated like an unreadable one, not like zero.
        QTest::newRow("negative") << QByteArrayList{"Retry-After: -5"} << qint64(-1);
        QTest::newRow("words") << QByteArrayList{"Retry-After: soon"} << qint64(-1);
    }
    void retryAfter()
    {
        QFETCH(QByteArrayList, fields);
        QFETCH(qint64, ms);
        QCOMPARE(answerOf(fields).retryAfterMs(kNow), ms);
    }

    void contentLength_data()
    {
        QTest::addColumn<QByteArrayList>("fields");
        QTest::addColumn<qint64>("length");
        QTest::newRow("given") << QByteArrayList{"Content-Length: 1234"} << qint64(1234);
        // The field name matches in any case, and the blanks around the value are ignored.
        QTest::newRow("any case of name") << QByteArrayList{"content-LENGTH:1234 "} << qint64(1234);
        QTest::newRow("absent") << QByteArrayList{} << qint64(-1);
        QTest::newRow("not a number") << QByteArrayList{"Content-Length: lots"} << qint64(-1);
        QTest::newRow("negative") << QByteArrayList{"Content-Length: -5"} << qint64(-1);
        QTest::newRow("past 64 bits") << QByteArrayList{"Content-Length: 99999999999999999999999"} << qint64(-1);
        // The same value repeated in a list is accepted as that one length.
        QTest::newRow("one length twice") << QByteArrayList{"Content-Length: 42, 42"} << qint64(42);
        // Two lengths that disagree leave the length unknown.
        QTest::newRow("two lengths") << QByteArrayList{"Content-Length: 42", "Content-Length: 43"} << qint64(-1);
    }
    void contentLength()
    {
        QFETCH(QByteArrayList, fields);
        QFETCH(qint64, length);
        QCOMPARE(answerOf(fields).contentLength(), length);
    }

    void statusLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("HTTP/1.1") << QByteArray("HTTP/1.1 404 Not Found\r\n") << 404;
        QTest::newRow("HTTP/2, no reason") << QByteArray("HTTP/2 200 \r\n") << 200;
        // A status line without a three-digit code reads as status 0.
        QTest::newRow("no status") << QByteArray("HTTP/1.1\r\n") << 0;
        QTest::newRow("not a status") << QByteArray("HTTP/1.1 2000 OK\r\n") << 0;
    }
    void statusLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        // Built here from whole lines; an empty line in the list ends one answer.
        const ResponseHeaders headers({line});
        QCOMPARE(headers.status(), status);
        // statusLine hands back the line without its CRLF or the trailing blank, so "HTTP/2 200
        // \r\n" comes back as "HTTP/2 200".
        QCOMPARE(headers.statusLine(), line.trimmed());
    }

    // Each answer's headers are its own: a redirect's or a 100's do not carry over.
    void aNewAnswerForgetsTheLast()
    {
        // The empty string ends the 302, and the 200 after it starts from nothing.
        const ResponseHeaders headers({"HTTP/1.1 302 Found", "Location: /there", "ETag: \"old\"",
                                       "Cache-Control: max-age=60", "Retry-After: 5", "", "HTTP/1.1 200 OK",
                                       "Content-Length: 3"});
        QCOMPARE(headers.status(), 200);
        QVERIFY(!headers.hasLocation());
        QCOMPARE(headers.etag(), QByteArray());
        // The max-age of 60 belonged to the 302, so the 200 has no freshness left.
        QCOMPARE(headers.freshSeconds(kNow), qint64(0));
        QCOMPARE(headers.retryAfterMs(kNow), qint64(-1));
        QCOMPARE(headers.contentLength(), qint64(3));
    }

    // Validators come back byte for byte, non-ASCII octets included; of two, the first
    // counts; an old-style folded line goes on with its field.
    void validators()
    {
        // The literal is split after \xA9 because C++ would otherwise read the following 1 as part
        // of the hex escape.
        const ResponseHeaders headers({"HTTP/1.1 200 OK", "ETag: \"v\xC3\xA9" "1\"", "ETag: \"other\"",
                                       "Last-Modified: Sun, 06 Nov 1994", "\t08:49:37 GMT", "Location: /x"});
        QCOMPARE(headers.etag(), QByteArray("\"v\xC3\xA9" "1\""));
        // The tab-led line continues Last-Modified, and its text is joined to the field's value
        // with one space.
        QCOMPARE(headers.lastModified(), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QVERIFY(headers.hasLocation());
    }
};

// No application object is created, since nothing here waits on an event loop.
QTEST_APPLESS_MAIN(tst_responseheaders)
#include "tst_responseheaders.moc"
