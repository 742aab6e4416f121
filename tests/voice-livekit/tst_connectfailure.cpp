// The line a user reads when the SDK fails a connect: a refused grant or an unreachable
// server, never the SDK's own English.
#include "ConnectFailure.h"
#include "media/MediaFailures.h"

#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

// Feeds the SDK's raw error strings to livekit::connectFailureText() and compares the answer with
// the two shared lines, mediaRefusedText() and mediaUnreachableText(). Each data row pairs one SDK
// string with its expected line, and the test body runs once per row. The 401 and 403 rows expect
// the refusal; the other rows, an empty error included, expect the unreachable line.
class ConnectFailureText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sdkFailuresBecomeTurkishLines_data();
    void sdkFailuresBecomeTurkishLines();
};

void ConnectFailureText::sdkFailuresBecomeTurkishLines_data()
{
    QTest::addColumn<QString>("sdkError");
    QTest::addColumn<QString>("shown");
    // The SDK's words as it logs them (0.12.75).
    QTest::newRow("grant refused")
        << u"engine: signal failure: handshake error: 401 Unauthorized"_s << mediaRefusedText();
    QTest::newRow("grant forbidden")
        << u"engine: signal failure: handshake error: 403 Forbidden"_s << mediaRefusedText();
    QTest::newRow("peer connection never up")
        << u"engine: connection error: wait_pc_connection timed out"_s << mediaUnreachableText();
    // Shares the "signal failure" prefix with the refused grants yet expects the other line, so
    // that prefix alone cannot decide the answer.
    QTest::newRow("socket cut before the answer")
        << u"engine: signal failure: transport connection error: WebSocket protocol error: Handshake not finished"_s
        << mediaUnreachableText();
    QTest::newRow("nothing listens")
        << u"engine: signal failure: Connection refused (os error 111)"_s << mediaUnreachableText();
    // A null QString still has to give a line to show, not an empty one.
    QTest::newRow("no words at all") << QString() << mediaUnreachableText();
}

void ConnectFailureText::sdkFailuresBecomeTurkishLines()
{
    QFETCH(QString, sdkError);
    QFETCH(QString, shown);
    QCOMPARE(livekit::connectFailureText(sdkError), shown);
}

QTEST_GUILESS_MAIN(ConnectFailureText)
#include "tst_connectfailure.moc"
