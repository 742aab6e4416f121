// The server's HTTP/1.1 request reader on its own: framing, limits and the ways requests get
// smuggled, each fed in one piece and byte by byte.
#include "HttpRequestParser.h"

#include <QTest>

using namespace zarimok::server;
using State = HttpRequestParser::State;

namespace {

// Both limits are small so that short rows can cross them: 300 header bytes pass the head limit,
// and bodies of 64 and 65 bytes lie on either side of the body limit.
constexpr qsizetype headMax = 256;
constexpr qsizetype bodyMax = 64;

// What one run of the parser came to. `left` holds the bytes it did not use, which belong to the
// next request on the connection.
struct Outcome
{
    State state = State::Head;
    int status = 0;
    QByteArray body;
    QByteArray left;
};

// Feeds the wire whole or one byte at a time and must give the same result both ways. `input` is
// kept between calls: feed() takes what it can use out of it and leaves the rest for the next
// round.
Outcome parse(const QByteArray &wire, bool byteByByte)
{
    HttpRequestParser parser(headMax, bodyMax);
    Outcome outcome;
    QByteArray input;
    for (qsizetype i = 0; i < wire.size(); i += byteByByte ? 1 : wire.size()) {
        input += wire.mid(i, byteByByte ? 1 : -1);
        outcome.state = parser.feed(input);
        if (outcome.state == State::Complete || outcome.state == State::Failed) {
            // Byte by byte, the parser finishes before the wire does. With "abcGET /" and a length
            // of 3 it completes at "c", and "GET /" is added here so that `left` matches the run
            // in one piece, where nothing remains to add.
            input += wire.mid(i + (byteByByte ? 1 : wire.size()));
            break;
        }
    }
    outcome.status = parser.errorStatus();
    outcome.body = parser.body();
    outcome.left = input;
    return outcome;
}

} // namespace

class HttpParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOrRefuses_data();
    void readsOrRefuses();
    void keepAliveFollowsTheVersionAndConnectionHeader_data();
    void keepAliveFollowsTheVersionAndConnectionHeader();
};

void HttpParserTest::readsOrRefuses_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("status"); // 0: read whole
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("left"); // what belongs to the next request

    QTest::newRow("no body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << 0 << QByteArray()
                             << QByteArray();
    QTest::newRow("length body with the next request behind it")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET /") << 0
        << QByteArray("abc") << QByteArray("GET /");
    QTest::newRow("blank lines before the request")
        << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n") << 0 << QByteArray() << QByteArray();
    // The chunks of 3 and 2 bytes join to "abcde". The extension after the semicolon and the
    // trailer line are read past and reach neither the body nor `left`.
    QTest::newRow("chunked with extension and trailer")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: 1\r\n\r\nnext")
        << 0 << QByteArray("abcde") << QByteArray("next");
    QTest::newRow("body at the limit")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 64\r\n\r\n") + QByteArray(64, 'b') << 0
        << QByteArray(64, 'b') << QByteArray();
    QTest::newRow("repeated equal lengths")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok") << 0
        << QByteArray("ok") << QByteArray();

    const QByteArray none;
    // One byte over the limit, and no body follows: the declaration alone has to be enough for the
    // refusal. The row with exactly 64 bytes is its accepted counterpart.
    QTest::newRow("declared length over the limit")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n") << 413 << none << none;
    // Twenty digits do not fit in 64 bits, so this counts as an unreadable number, 400, and not as
    // a body that is too large, 413.
    QTest::newRow("huge declared length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n") << 400
        << none << none;
    // Chunk sizes are hexadecimal: 20 is 32 bytes and 21 is 33, together 65 against a limit of 64.
    // The second chunk's data is not sent, so its size line must already bring the refusal.
    QTest::newRow("chunks growing past the limit")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n") +
               QByteArray(32, 'a') + "\r\n21\r\n"
        << 413 << none << none;
    // The head never ends here. The parser has to give up once the limit is passed and not wait
    // for the blank line.
    QTest::newRow("head over the limit")
        << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(300, 'a') << 431 << none << none;
    QTest::newRow("length and chunked together")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n")
        << 400 << none << none;
    QTest::newRow("differing lengths")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n") << 400
        << none << none;
    // Common number conversions accept a leading plus sign, so digits alone have to be asked for
    // explicitly.
    QTest::newRow("signed length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\n") << 400 << none << none;
    QTest::newRow("unknown transfer coding")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 501 << none << none;
    QTest::newRow("blank before the colon")
        << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400 << none << none;
    QTest::newRow("folded header")
        << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << 400 << none << none;
    QTest::newRow("bare line feed inside the head")
        << QByteArray("GET / HTTP/1.1\r\nX: a\nY: b\r\n\r\n") << 400 << none << none;
    QTest::newRow("other protocol version")
        << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505 << none << none;
    QTest::newRow("not a request line") << QByteArray("hello\r\n\r\n") << 400 << none << none;
    QTest::newRow("chunk size that is not hex")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << 400 << none
        << none;
}

void HttpParserTest::readsOrRefuses()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, left);
    // A refused row is checked for its status only; its body and left columns are fillers. `how`
    // tells in the failure message which way of feeding went wrong.
    for (const bool byteByByte : {false, true}) {
        const Outcome outcome = parse(wire, byteByByte);
        const char *how = byteByByte ? "byte by byte" : "in one piece";
        if (status == 0) {
            QVERIFY2(outcome.state == State::Complete, how);
            QCOMPARE(outcome.body, body);
            QCOMPARE(outcome.left, left);
        } else {
            QVERIFY2(outcome.state == State::Failed, how);
            QCOMPARE(outcome.status, status);
        }
    }
}

void HttpParserTest::keepAliveFollowsTheVersionAndConnectionHeader_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("closes");
    QTest::newRow("1.1") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false;
    // The capital letter is deliberate: the option has to be recognised whatever its case, and in
    // the next row also as one item of a list.
    QTest::newRow("1.1 close") << QByteArray("GET / HTTP/1.1\r\nConnection: Close\r\n\r\n") << true;
    QTest::newRow("1.1 close among others")
        << QByteArray("GET / HTTP/1.1\r\nConnection: te, close\r\n\r\n") << true;
    // The default turns round with the version: 1.0 closes unless keep-alive is asked for, 1.1
    // stays open unless close is.
    QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("1.0 keep-alive")
        << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << false;
}

void HttpParserTest::keepAliveFollowsTheVersionAndConnectionHeader()
{
    QFETCH(QByteArray, wire);
    QFETCH(bool, closes);
    HttpRequestParser parser(headMax, bodyMax);
    // The head is asked about only once the request is complete, so this check has to come first.
    QCOMPARE(parser.feed(wire), State::Complete);
    QCOMPARE(parser.head().closesConnection(), closes);
}

QTEST_GUILESS_MAIN(HttpParserTest)
#include "tst_server_http_parser.moc"
