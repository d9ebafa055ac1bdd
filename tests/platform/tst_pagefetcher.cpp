#include "TestFetchOptions.h"
#include "TestHttpServer.h"
#include "Version.h"
#include "platform/PageFetcher.h"

#include <QTemporaryFile>
#include <QTest>
#include <zlib.h>

namespace {

QByteArray gzip(const QByteArray& data)
{
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); // 15+16: gzip wrapper
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A self-signed certificate for 127.0.0.1, valid 2000-2199, and its key: a
// server no trust store knows, unless the test names it as the CA.
const QByteArray kCertificate = "-----BEGIN CERTIFICATE-----\n"
                                "MIIBTzCB9qADAgECAhQ00Ww5xBxBTfIi+Rung9VLhGzkqTAKBggqhkjOPQQDAjAU\n"
                                "MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEw\n"
                                "MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49\n"
                                "AwEHA0IABMsbTp84TOxIwHm1dpsWs5VeWfGhsvfwGxHPe4H7yX8me+28/b/7yrfV\n"
                                "W3Gv7HQMfnr5kFelY+ZOgWhOzUIDWkmjJDAiMA8GA1UdEQQIMAaHBH8AAAEwDwYD\n"
                                "VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiB4BdIQ1NxEQOmkITERlvEc\n"
                                "iLQ+88mkbaxjs4Pbj2ndVQIhALBwS/syz0Je9NC57h7K818gYUTPjjLh7tGJOSYq\n"
                                "9F7H\n"
                                "-----END CERTIFICATE-----\n";
const QByteArray kPrivateKey = "-----BEGIN PRIVATE KEY-----\n"
                               "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgbLpQLj+qIDQVcZmQ\n"
                               "Fd3GJJXnish7LID5/nFIPHP+kTyhRANCAATLG06fOEzsSMB5tXabFrOVXlnxobL3\n"
                               "8BsRz3uB+8l/JnvtvP2/+8q31Vtxr+x0DH56+ZBXpWPmToFoTs1CA1pJ\n"
                               "-----END PRIVATE KEY-----\n";

} // namespace

class TestPageFetcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLinesAndContentTypes_data();
    void statusLinesAndContentTypes();
    void headerBlockHasOnlyTheFinalResponse();
    void tooManyRedirectsFail();
    void gzipBodyIsDecoded();
    void sendsOnlyItsOwnUserAgent();
    void decodesByDeclaredOrSniffedCharset_data();
    void decodesByDeclaredOrSniffedCharset();
    void lineBreaksBecomeCrLf();
    void failuresGiveEmptyTexts_data();
    void failuresGiveEmptyTexts();
    void redirectToFileSchemeIsRefused();
    void tlsCertificatesAreVerified();
    void bodyIsCutAtTheLimit();
    void slowServerHitsTheTimeLimit();
    void stalledTransferIsGivenUp();
};

void TestPageFetcher::statusLinesAndContentTypes_data()
{
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expectedFirstLine");

    QTest::newRow("200 html") << QByteArray() << QByteArray("text/html; charset=utf-8") << "HTTP/1.1 200 OK";
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found") << QByteArray("text/html")
                         << "HTTP/1.1 404 Not Found";
    QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error") << QByteArray("text/plain")
                         << "HTTP/1.1 500 Internal Server Error";
    QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 200 OK") << QByteArray("text/html")
                              << "HTTP/1.0 200 OK";
    QTest::newRow("image") << QByteArray() << QByteArray("image/png") << "HTTP/1.1 200 OK";
    QTest::newRow("odd reason") << QByteArray("HTTP/1.1 200 Fine Thanks") << QByteArray("TEXT/HTML")
                                << "HTTP/1.1 200 Fine Thanks";
}

void TestPageFetcher::statusLinesAndContentTypes()
{
    QFETCH(QByteArray, statusLine);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expectedFirstLine);

    TestHttpServer server;
    TestHttpResponse response = TestHttpResponse::html("<html>page</html>", contentType);
    response.statusLine = statusLine;
    response.header("X-Extra", "one");
    server.route("/p", response);

    const FetchResult r = PageFetcher::fetch(server.url("/p").toString(), quickFetchOptions());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.body, QStringLiteral("<html>page</html>"));
    const QStringList lines = r.header.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), expectedFirstLine);
    QVERIFY(lines.contains(QStringLiteral("Content-Type: ") + QString::fromLatin1(contentType)));
    QVERIFY(lines.contains(QStringLiteral("X-Extra: one")));
    QVERIFY(!r.header.endsWith(u'\n'));
    QVERIFY(!r.header.contains(QStringLiteral("\r\n\r\n")));
}

void TestPageFetcher::headerBlockHasOnlyTheFinalResponse()
{
    TestHttpServer server;
    server.route("/a", TestHttpResponse::redirect(301, "/b"));
    server.route("/b", TestHttpResponse::redirect(302, server.url("/c").toEncoded()));
    server.route("/c", TestHttpResponse::redirect(303, "/final"));
    server.route("/final", TestHttpResponse::html("<title>End</title>").header("X-Last", "yes"));

    const FetchResult r = PageFetcher::fetch(server.url("/a").toString(), quickFetchOptions());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.body, QStringLiteral("<title>End</title>"));
    QVERIFY(r.header.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
    QVERIFY(r.header.contains(QStringLiteral("X-Last: yes")));
    QVERIFY(!r.header.contains(QStringLiteral("Location")));
    QCOMPARE(r.header.count(QStringLiteral("HTTP/1.1")), 1);
    QCOMPARE(server.requestCount("/final"), 1);
}

void TestPageFetcher::tooManyRedirectsFail()
{
    TestHttpServer server;
    server.route("/loop", [](const TestHttpRequest&) { return TestHttpResponse::redirect(302, "/loop"); });
    const FetchResult r = PageFetcher::fetch(server.url("/loop").toString(), quickFetchOptions());
    QVERIFY(!r.ok());
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.header.isEmpty());
    QCOMPARE(server.requestCount("/loop"), 11); // the first request and ten redirects
}

void TestPageFetcher::gzipBodyIsDecoded()
{
    TestHttpServer server;
    const QByteArray page = "<html><title>Zipped</title>" + QByteArray(5000, 'z') + "</html>";
    server.route("/z", [page](const TestHttpRequest& request) {
        if (!request.header("accept-encoding").contains("gzip"))
            return TestHttpResponse::html("no gzip offered");
        return TestHttpResponse::html(gzip(page)).header("Content-Encoding", "gzip");
    });
    const FetchResult r = PageFetcher::fetch(server.url("/z").toString(), quickFetchOptions());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.body, QString::fromLatin1(page));
    QVERIFY(r.header.contains(QStringLiteral("Content-Encoding: gzip")));
}

void TestPageFetcher::sendsOnlyItsOwnUserAgent()
{
    TestHttpServer server;
    server.route("/ua", TestHttpResponse::html("x"));
    QVERIFY(PageFetcher::fetch(server.url("/ua").toString(), quickFetchOptions()).ok());
    const TestHttpRequest request = server.requests().value(0);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("user-agent"), QByteArray("Quillmark/" QUILLMARK_VERSION_TEXT));
    for (const auto& [name, value] : request.headers) {
        const bool known =
            name == "host" || name == "user-agent" || name == "accept" || name == "accept-encoding";
        QVERIFY2(known, name.constData());
    }
}

void TestPageFetcher::decodesByDeclaredOrSniffedCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const QString cafe = QStringLiteral("caf\u00e9 \u201cquoted\u201d \u20ac");
    QTest::newRow("windows-1252 in header")
        << QByteArray("text/html; charset=windows-1252") << QByteArray("caf\xe9 \x93quoted\x94 \x80") << cafe;
    QTest::newRow("iso-8859-1 label is read as 1252") << QByteArray("text/html; charset=\"ISO-8859-1\"")
                                                      << QByteArray("caf\xe9 \x93quoted\x94 \x80") << cafe;
    QTest::newRow("undeclared, not UTF-8: 1252")
        << QByteArray("text/html") << QByteArray("caf\xe9 \x93quoted\x94 \x80") << cafe;
    QTest::newRow("undeclared UTF-8") << QByteArray("text/html") << cafe.toUtf8() << cafe;
    const QByteArray metaHead = "<html><head><meta charset=\"iso-8859-2\"></head>";
    QTest::newRow("meta charset") << QByteArray("text/html")
                                  << metaHead + "\xb3\xf3"
                                                "d\xbc"
                                  << QString::fromLatin1(metaHead) + QStringLiteral("\u0142\u00f3d\u017a");
    const QByteArray equivHead =
        "<html><head><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=koi8-r'></head>";
    QTest::newRow("http-equiv") << QByteArray("text/html") << equivHead + "\xcd\xc9\xd2"
                                << QString::fromLatin1(equivHead) + QStringLiteral("\u043c\u0438\u0440");
    QTest::newRow("header wins over meta")
        << QByteArray("text/html; charset=utf-8") << QByteArray("<meta charset=koi8-r>") + cafe.toUtf8()
        << QStringLiteral("<meta charset=koi8-r>") + cafe;
    QTest::newRow("unknown charset falls back to sniffing")
        << QByteArray("text/html; charset=x-no-such-thing") << cafe.toUtf8() << cafe;
}

void TestPageFetcher::decodesByDeclaredOrSniffedCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    TestHttpServer server;
    server.route("/c", TestHttpResponse::html(body, contentType));
    const FetchResult r = PageFetcher::fetch(server.url("/c").toString(), quickFetchOptions());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.body, expected);
}

void TestPageFetcher::lineBreaksBecomeCrLf()
{
    TestHttpServer server;
    server.route("/lf", TestHttpResponse::html("a\nb\rc\r\nd\n\ne\r\r\n"));
    const FetchResult r = PageFetcher::fetch(server.url("/lf").toString(), quickFetchOptions());
    QCOMPARE(r.body, QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n"));
}

void TestPageFetcher::failuresGiveEmptyTexts_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << QString();
    QTest::newRow("malformed") << QStringLiteral("http://[::1");
    QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1/");
    QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:1/");
    QTest::newRow("cut off mid-body") << QStringLiteral("/cut");
    QTest::newRow("not http at all") << QStringLiteral("/garbage");
}

void TestPageFetcher::failuresGiveEmptyTexts()
{
    QFETCH(QString, url);
    TestHttpServer server;
    TestHttpResponse cut = TestHttpResponse::html(QByteArray(1000, 'x'));
    cut.closeAfterBodyBytes = 100;
    server.route("/cut", cut);
    TestHttpResponse garbage;
    garbage.raw = "SSH-2.0-OpenSSH\r\n";
    server.route("/garbage", garbage);
    if (url.startsWith(u'/'))
        url = server.url(url).toString();

    const FetchResult r = PageFetcher::fetch(url, quickFetchOptions());
    QVERIFY(!r.ok());
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.header.isEmpty());
}

void TestPageFetcher::redirectToFileSchemeIsRefused()
{
    TestHttpServer server;
    server.route("/r", TestHttpResponse::redirect(302, "file:///etc/passwd"));
    const FetchResult r = PageFetcher::fetch(server.url("/r").toString(), quickFetchOptions());
    QVERIFY(!r.ok());
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.header.isEmpty());
}

void TestPageFetcher::tlsCertificatesAreVerified()
{
    TestHttpServer server(kCertificate, kPrivateKey);
    server.route("/secure", TestHttpResponse::html("<title>Secure</title>"));
    const QString url = server.url("/secure").toString();
    QVERIFY(url.startsWith(QLatin1String("https://")));

    const FetchResult refused = PageFetcher::fetch(url, quickFetchOptions());
    QVERIFY(!refused.ok());
    QVERIFY(refused.body.isEmpty());
    QVERIFY(refused.header.isEmpty());
    QCOMPARE(server.requestCount("/secure"), 0);

    // The same server is accepted once its certificate is trusted.
    QTemporaryFile ca;
    QVERIFY(ca.open());
    ca.write(kCertificate);
    ca.flush();
    FetchOptions options = quickFetchOptions();
    options.caBundle = ca.fileName();
    const FetchResult trusted = PageFetcher::fetch(url, options);
    QVERIFY2(trusted.ok(), qPrintable(trusted.error));
    QCOMPARE(trusted.body, QStringLiteral("<title>Secure</title>"));
}

void TestPageFetcher::bodyIsCutAtTheLimit()
{
    TestHttpServer server;
    const qint64 size = 20 * 1000 * 1000;
    server.route("/big", TestHttpResponse::html(QByteArray(size, 'a'), "text/html"));
    const FetchResult r = PageFetcher::fetch(server.url("/big").toString(), quickFetchOptions());
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.truncated);
    QCOMPARE(r.body.size(), qsizetype(16 * 1024 * 1024));
    QVERIFY(r.header.startsWith(QStringLiteral("HTTP/1.1 200 OK")));
    QVERIFY(r.header.contains(QStringLiteral("Content-Length: 20000000")));
}

void TestPageFetcher::slowServerHitsTheTimeLimit()
{
    TestHttpServer server;
    TestHttpResponse slow = TestHttpResponse::html("late");
    slow.headDelayMs = 3000;
    server.route("/slow", slow);
    FetchOptions options = quickFetchOptions();
    options.totalTimeoutMs = 300;
    const FetchResult r = PageFetcher::fetch(server.url("/slow").toString(), options);
    QVERIFY(!r.ok());
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.header.isEmpty());
}

void TestPageFetcher::stalledTransferIsGivenUp()
{
    TestHttpServer server;
    TestHttpResponse stalled = TestHttpResponse::html(QByteArray(100, 's'));
    stalled.bodyDelayMs = 60000; // the header block arrives, then nothing
    server.route("/stall", stalled);
    FetchOptions options = quickFetchOptions();
    options.totalTimeoutMs = 60000;
    options.lowSpeedSeconds = 1;
    const FetchResult r = PageFetcher::fetch(server.url("/stall").toString(), options);
    QVERIFY(!r.ok());
    QVERIFY(r.body.isEmpty());
}

QTEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
