/*
 * Checks both directions of a flag exchange that travels in two JSON forms, a message held as
 * bytes and a metadata string. The sent side is compared character for character and then fed back
 * through the matching reader, so writer and reader can't drift apart. The two readers follow
 * different rules: the message reader returns an optional that stays empty unless the input is
 * well formed, while the metadata reader gives a plain bool for whatever it gets. Each test takes
 * its rows from the _data function of the same name.
 */
#include "session/VoiceStatus.h"

#include <QTest>

using namespace zarimok;
using namespace Qt::Literals::StringLiterals;

// The deafen flag on the wire: what peers receive from us byte for byte, and what we make
// of what they send.
class TestVoiceStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sentFormsKeepMemberOrder_data();
    void sentFormsKeepMemberOrder();
    void receivedMessageGivesDeafenedOnlyWhenWellFormed_data();
    void receivedMessageGivesDeafenedOnlyWhenWellFormed();
    void metadataDeafenedFollowsTruthiness_data();
    void metadataDeafenedFollowsTruthiness();
};

// The two forms order their members differently: the message has t, micOn, deafened, while the
// metadata has deafened before micOn. In both rows the two flags have opposite values, so swapping
// the arguments or the members would fail the comparison.
void TestVoiceStatus::sentFormsKeepMemberOrder_data()
{
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<bool>("deafened");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("metadata");

    QTest::newRow("talking") << true << false
                             << QByteArray(R"({"t":"voice","micOn":true,"deafened":false})")
                             << uR"({"deafened":false,"micOn":true})"_s;
    QTest::newRow("muted and deafened")
        << false << true << QByteArray(R"({"t":"voice","micOn":false,"deafened":true})")
        << uR"({"deafened":true,"micOn":false})"_s;
}

void TestVoiceStatus::sentFormsKeepMemberOrder()
{
    QFETCH(bool, micOn);
    QFETCH(bool, deafened);
    QFETCH(QByteArray, message);
    QFETCH(QString, metadata);

    QCOMPARE(voiceStatusMessage(micOn, deafened), message);
    QCOMPARE(voiceStatusMetadata(micOn, deafened), metadata);
    // Reading back our own output must give a filled optional; an empty one, meaning the message
    // was rejected, doesn't compare equal even to false.
    QCOMPARE(deafenedFromVoiceStatus(message), std::optional(deafened));
    QCOMPARE(metadataDeafened(metadata), deafened);
}

// An empty optional means there is nothing to act on, which differs from a peer saying false. Only
// an object with t equal to "voice" and a real JSON boolean in deafened gives a value.
void TestVoiceStatus::receivedMessageGivesDeafenedOnlyWhenWellFormed_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<std::optional<bool>>("deafened");

    QTest::newRow("deafened") << QByteArray(R"({"t":"voice","micOn":true,"deafened":true})")
                              << std::optional(true);
    // micOn may be absent and the members may come in any order.
    QTest::newRow("without micOn")
        << QByteArray(R"({"deafened":false,"t":"voice"})") << std::optional(false);
    QTest::newRow("other kind") << QByteArray(R"({"t":"meme","deafened":true})")
                                << std::optional<bool>();
    QTest::newRow("no kind") << QByteArray(R"({"deafened":true})") << std::optional<bool>();
    // No conversion happens here: the text "true", the number 1 and null all leave the result
    // empty, although the metadata reader takes a non-empty text or a non-zero number as true.
    QTest::newRow("deafened as text")
        << QByteArray(R"({"t":"voice","deafened":"true"})") << std::optional<bool>();
    QTest::newRow("deafened as number")
        << QByteArray(R"({"t":"voice","deafened":1})") << std::optional<bool>();
    QTest::newRow("deafened null")
        << QByteArray(R"({"t":"voice","deafened":null})") << std::optional<bool>();
    QTest::newRow("array") << QByteArray(R"([{"t":"voice","deafened":true}])")
                           << std::optional<bool>();
    QTest::newRow("not JSON") << QByteArray("voice deafened") << std::optional<bool>();
    QTest::newRow("empty") << QByteArray() << std::optional<bool>();
    // An ordinary literal rather than a raw one, so that \xff becomes a single byte, one that
    // can't occur in valid UTF-8.
    QTest::newRow("broken UTF-8") << QByteArray("{\"t\":\"voi\xff\",\"deafened\":true}")
                                  << std::optional<bool>();
}

void TestVoiceStatus::receivedMessageGivesDeafenedOnlyWhenWellFormed()
{
    QFETCH(QByteArray, payload);
    QFETCH(std::optional<bool>, deafened);
    QCOMPARE(deafenedFromVoiceStatus(payload), deafened);
}

// The expected values match JavaScript's truthiness: 0, empty text, null and a missing member are
// false, while 2, the text "no" and even an empty object or array are true. Input that isn't a
// JSON object gives false instead of an error.
void TestVoiceStatus::metadataDeafenedFollowsTruthiness_data()
{
    QTest::addColumn<QString>("metadata");
    QTest::addColumn<bool>("deafened");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no member") << u"{}"_s << false;
    QTest::newRow("false") << uR"({"deafened":false})"_s << false;
    QTest::newRow("non-zero number") << uR"({"deafened":2})"_s << true;
    QTest::newRow("zero") << uR"({"deafened":0})"_s << false;
    QTest::newRow("non-empty text") << uR"({"deafened":"no"})"_s << true;
    QTest::newRow("empty text") << uR"({"deafened":""})"_s << false;
    QTest::newRow("object") << uR"({"deafened":{}})"_s << true;
    QTest::newRow("array") << uR"({"deafened":[]})"_s << true;
    QTest::newRow("null") << uR"({"deafened":null})"_s << false;
    QTest::newRow("top-level array") << u"[true]"_s << false;
    QTest::newRow("not JSON") << u"deafened"_s << false;
}

void TestVoiceStatus::metadataDeafenedFollowsTruthiness()
{
    QFETCH(QString, metadata);
    QFETCH(bool, deafened);
    QCOMPARE(metadataDeafened(metadata), deafened);
}

QTEST_GUILESS_MAIN(TestVoiceStatus)
#include "tst_voicestatus.moc"
