// Names and messages that pass for something they are not: a user name another person has
// already, told apart only by letter case, a look-alike form or a character nobody sees; names
// that hide characters or reverse the text after them; messages that look blank or carry
// control characters.
#include "DataFile.h"
#include "GatewayProbe.h"
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

const QString hiddenCharacters = u"Ad görünmeyen ya da yön değiştiren karakter içeremez"_s;

// Returns the raw reply, so that callers can look at a refusal as well as a success.
RestResult registerAs(const QUrl &origin, const QString &username, const QString &email)
{
    return callRest(origin, "POST", u"/auth/register"_s, {},
                    QJsonObject{{u"username"_s, username},
                                {u"email"_s, email},
                                {u"password"_s, u"parola-12345"_s}});
}

} // namespace

// The shared server keeps the names and addresses that tests register, so rows must not reuse one
// another's names, and addresses are numbered from `m_emails`. Names are tried at registration, on
// communities and on rooms; messages in a room, in a conversation and over the gateway. The last
// test starts a server of its own because it stops the process and rewrites the data on disk.
class ServerNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void takenUserNamesAreRefused_data();
    void takenUserNamesAreRefused();
    void namesWithHiddenCharactersAreRefused_data();
    void namesWithHiddenCharactersAreRefused();
    void namesAreTrimmed();
    void messagesThatLookBlankOrCarryControlsAreRefused_data();
    void messagesThatLookBlankOrCarryControlsAreRefused();
    void messageRefusalsAreTheSameOnTheGateway();
    void existingLookAlikeNamesKeepWorking();

private:
    ServerProcess m_server;
    Scenario m_scenario;
    // Raised for each new address, so that a 409 or 400 cannot come from an address already in
    // use.
    int m_emails = 0;
    TestAccount m_author;
    QString m_channel;
    QString m_room;
    QString m_dm;
};

void ServerNamesTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_author = registerUser(m_server.origin(), u"Yazar"_s);
    const TestAccount reader = registerUser(m_server.origin(), u"Okur"_s);
    m_channel = m_scenario.createChannel(m_author, u"Harfler"_s);
    m_room = m_scenario.createRoom(m_author, m_channel, u"genel"_s, u"TEXT"_s);
    m_scenario.join(reader, m_scenario.inviteCode(m_author, m_channel));
    m_dm = m_scenario.openDm(m_author, reader);
}

void ServerNamesTest::takenUserNamesAreRefused_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("another");
    QTest::newRow("the same name") << u"Ayşe"_s << u"Ayşe"_s;
    QTest::newRow("upper case") << u"Mert Can"_s << u"MERT CAN"_s;
    QTest::newRow("lower case") << u"Ozan"_s << u"ozan"_s;
    // Ordinary Unicode lower-casing turns İ into i followed by a combining dot, which is not the i
    // of "ipek", so the server's comparison has to go further than that.
    QTest::newRow("Turkish dotted capital I") << u"ipek"_s << u"İPEK"_s;
    QTest::newRow("Turkish dotless i") << u"Irmak"_s << u"ırmak"_s;
    QTest::newRow("full-width letters") << u"Deniz"_s << u"Ｄｅｎｉｚ"_s;
    QTest::newRow("composed and decomposed accent") << u"José"_s << u"Jose\u0301"_s;
    QTest::newRow("spaces around it") << u"Berk"_s << u"  Berk \t"_s;
}

void ServerNamesTest::takenUserNamesAreRefused()
{
    QFETCH(QString, taken);
    QFETCH(QString, another);
    const QUrl origin = m_server.origin();
    QCOMPARE(registerAs(origin, taken, u"ilk%1@example.com"_s.arg(++m_emails)).status, 201);
    // Same number, other prefix: the address is new, so the name alone can cause the 409. In the
    // first row the two are ilk1 and ikinci1.
    const RestResult refused = registerAs(origin, another, u"ikinci%1@example.com"_s.arg(m_emails));
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.error(), u"Bu kullanıcı adı alınmış"_s);
    // The address was not used up: with a name of its own it registers.
    QCOMPARE(
        registerAs(origin, another.trimmed() + u" 2"_s, u"ikinci%1@example.com"_s.arg(m_emails))
            .status,
        201);
}

void ServerNamesTest::namesWithHiddenCharactersAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("zero-width space") << u"Ay\u200Bşe"_s;
    QTest::newRow("zero-width joiner") << u"Ay\u200Dşe"_s;
    QTest::newRow("right-to-left override") << u"\u202Eesya"_s;
    QTest::newRow("left-to-right isolate") << u"Ali \u2066x\u2069"_s;
    QTest::newRow("right-to-left mark") << u"Ali\u200F"_s;
    QTest::newRow("byte order mark") << u"Al\uFEFFi"_s;
    QTest::newRow("soft hyphen") << u"Ali\u00ADcan"_s;
    QTest::newRow("Hangul filler") << u"Ali\u3164"_s;
    // Refused for its characters, with the same text as the others, not as an empty name.
    QTest::newRow("only invisible") << u"\u200B\u200B\u200B"_s;
    // The _s literal takes its length from the array, not from a terminator, so the text behind
    // the NUL is sent too.
    QTest::newRow("NUL") << u"Ali\u0000can"_s;
    QTest::newRow("line separator") << u"Ali\u2028can"_s;
}

void ServerNamesTest::namesWithHiddenCharactersAreRefused()
{
    QFETCH(QString, name);
    const QUrl origin = m_server.origin();
    const RestResult user = registerAs(origin, name, u"gizli%1@example.com"_s.arg(++m_emails));
    QCOMPARE(user.status, 400);
    QCOMPARE(user.error(), hiddenCharacters);

    const TestAccount owner = registerNumbered(origin, u"Kurucu"_s);
    const RestResult channel =
        callRest(origin, "POST", u"/channels"_s, owner.token, QJsonObject{{u"name"_s, name}});
    QCOMPARE(channel.status, 400);
    QCOMPARE(channel.error(), hiddenCharacters);
    const RestResult room =
        callRest(origin, "POST", u"/channels/%1/sub-channels"_s.arg(m_channel), m_author.token,
                 QJsonObject{{u"name"_s, name}, {u"kind"_s, u"TEXT"_s}});
    QCOMPARE(room.status, 400);
    QCOMPARE(room.error(), hiddenCharacters);
}

void ServerNamesTest::namesAreTrimmed()
{
    const QUrl origin = m_server.origin();
    // U+3000 and U+00A0 at the ends show that trimming covers Unicode spaces, not just ASCII ones.
    const TestAccount user =
        registerUser(origin, u"\u3000 Boşluklu \u00A0"_s, u"bosluk@example.com"_s);
    QCOMPARE(user.username, u"Boşluklu"_s);
    // A line break at the end is trimmed away, whereas a line separator inside a name is refused.
    const QString channel = m_scenario.createChannel(user, u"  Geniş Kanal\n"_s);
    const QString room = m_scenario.createRoom(user, channel, u"\tiç oda "_s, u"VOICE"_s);
    const QJsonObject detail = m_scenario.channelDetail(user, channel);
    QCOMPARE(detail[u"name"_s].toString(), u"Geniş Kanal"_s);
    QCOMPARE(findById(detail[u"rooms"_s], room)[u"name"_s].toString(), u"iç oda"_s);
}

void ServerNamesTest::messagesThatLookBlankOrCarryControlsAreRefused_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    const QString blank = u"Mesaj boş olamaz"_s;
    const QString control = u"Mesaj denetim karakteri içeremez"_s;
    QTest::newRow("spaces and line breaks") << u" \n\t \u3000"_s << blank;
    QTest::newRow("zero-width spaces") << u"\u200B\u200B"_s << blank;
    QTest::newRow("marks, joiners and a byte order mark")
        << u"\u200E\u200D \uFEFF\u2060"_s << blank;
    // Unicode does not class these as spaces though they show nothing, so a check for white space
    // alone would let them by.
    QTest::newRow("Hangul fillers and braille blank") << u"\u3164\u2800\uFFA0"_s << blank;
    QTest::newRow("variation selector alone") << u"\uFE0F"_s << blank;
    QTest::newRow("NUL") << u"a\u0000b"_s << control;
    QTest::newRow("bell") << u"ding\u0007"_s << control;
    // A terminal printing this would clear its screen; the escape character is what gets it
    // refused.
    QTest::newRow("escape sequence") << u"\u001B[2Jsilindi"_s << control;
    QTest::newRow("delete") << u"a\u007Fb"_s << control;
    QTest::newRow("C1 control") << u"a\u009Bb"_s << control;
    // Tab, line feed and carriage return are control characters too, but a message may have them.
    QTest::newRow("line breaks and tabs are fine") << u"bir\niki\r\n\tüç"_s << QString();
    // The joiner is refused in names and counts as blank in a message with nothing visible, but
    // beside something visible it is kept: here it binds two emoji into one.
    QTest::newRow("emoji with a joiner is fine") << u"👩\u200D💻 hazır"_s << QString();
    QTest::newRow("right-to-left text is fine") << u"\u200Fمرحبا"_s << QString();
}

void ServerNamesTest::messagesThatLookBlankOrCarryControlsAreRefused()
{
    QFETCH(QString, content);
    QFETCH(QString, refusal);
    const QUrl origin = m_server.origin();
    const QJsonObject body{{u"content"_s, content}};
    for (const QString &path :
         {u"/channels/%1/messages"_s.arg(m_room), u"/dms/%1/messages"_s.arg(m_dm)}) {
        const RestResult result = callRest(origin, "POST", path, m_author.token, body);
        if (refusal.isEmpty()) {
            QCOMPARE(result.status, 201);
            QCOMPARE(result.json[u"content"_s].toString(), content);
        } else {
            QCOMPARE(result.status, 400);
            QCOMPARE(result.error(), refusal);
        }
    }
}

void ServerNamesTest::messageRefusalsAreTheSameOnTheGateway()
{
    GatewayProbe gateway(m_server.gatewayUrl());
    QVERIFY(gateway.open());
    QVERIFY(gateway.identify(m_author.token));
    // The three frames go out without waiting. Each refusal is answered by its own ERROR, in the
    // order sent, which is how the two waits below know which is which.
    gateway.send({{u"op"_s, u"MESSAGE_CREATE"_s},
                  {u"channelId"_s, m_room},
                  {u"content"_s, u"\u200B\u2060"_s}});
    gateway.send(
        {{u"op"_s, u"MESSAGE_CREATE"_s}, {u"channelId"_s, m_room}, {u"content"_s, u"zil\u0007"_s}});
    // A later message that goes through proves nothing of the first two was stored.
    gateway.send(
        {{u"op"_s, u"MESSAGE_CREATE"_s}, {u"channelId"_s, m_room}, {u"content"_s, u"görünür"_s}});
    const std::optional<QJsonObject> blank = gateway.waitFor(u"ERROR"_s);
    QVERIFY(blank);
    QCOMPARE((*blank)[u"error"_s].toString(), u"Mesaj boş olamaz"_s);
    const std::optional<QJsonObject> control = gateway.waitFor(u"ERROR"_s);
    QVERIFY(control);
    QCOMPARE((*control)[u"error"_s].toString(), u"Mesaj denetim karakteri içeremez"_s);
    // Had either refused text been stored and sent out, it would have come as the first
    // MESSAGE_CREATE in place of this one.
    const std::optional<QJsonObject> created = gateway.waitFor(u"MESSAGE_CREATE"_s);
    QVERIFY(created);
    QCOMPARE((*created)[u"message"_s][u"content"_s].toString(), u"görünür"_s);
}

void ServerNamesTest::existingLookAlikeNamesKeepWorking()
{
    // A folder from before names were unique, with two people whose names differ only in case.
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount first = registerUser(server.origin(), u"Deniz"_s);
    // Registered under another name because the server would refuse a second Deniz; the UPDATE
    // below renames the account in the data itself.
    const TestAccount second = registerUser(server.origin(), u"Okyanus"_s);
    QVERIFY(first.isValid() && second.isValid());
    // The process has to be down while its data is altered, and started again to run the
    // migrations.
    server.stop();
    // Noted before the rollback, to see later that the restart brought the schema back to the same
    // version.
    const int version = schemaVersionOnDataFile(server.dataDir());
    // Back to the schema before the key (version 2): what the key's and later migrations made
    // goes.
    for (const QString &statement :
         {u"UPDATE users SET username = 'DENİZ' WHERE username = 'Okyanus'"_s,
          u"DROP INDEX users_by_username_key"_s, u"ALTER TABLE users DROP COLUMN username_key"_s,
          u"ALTER TABLE messages DROP COLUMN edited_at"_s,
          u"ALTER TABLE dm_messages DROP COLUMN edited_at"_s, u"DROP TABLE dm_reads"_s,
          u"DROP TABLE instances"_s, u"DROP TABLE presence"_s, u"DROP TABLE voice_states"_s,
          u"DROP TABLE relayed_events"_s, u"ALTER TABLE invites DROP COLUMN number_in_channel"_s})
        QVERIFY2(runOnDataFile(server.dataDir(), statement), qPrintable(statement));
    // The restart goes by this number to know which migrations to run, so the statements above
    // must undo everything after version 2. A new migration needs its reversal added there, or it
    // would meet its own table or column already in place.
    QVERIFY(setSchemaVersionOnDataFile(server.dataDir(), 2));

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(schemaVersionOnDataFile(server.dataDir()), version);
    for (const TestAccount &account : {first, second}) {
        const RestResult login =
            callRest(server.origin(), "POST", u"/auth/login"_s, {},
                     QJsonObject{{u"email"_s, account.email}, {u"password"_s, account.password}});
        QCOMPARE(login.status, 200);
    }
    // A token from before the restart still works, and the migration has left the clashing name as
    // it was written.
    QCOMPARE(callRest(server.origin(), "GET", u"/users/me"_s, second.token)
                 .json[u"username"_s]
                 .toString(),
             u"DENİZ"_s);
    // Both names are taken now, whichever way they are written.
    for (const QString &name : {u"deniz"_s, u"DENIZ"_s, u"Deniz"_s}) {
        const RestResult refused =
            registerAs(server.origin(), name, u"yeni%1@example.com"_s.arg(++m_emails));
        QCOMPARE(refused.status, 409);
    }
}

QTEST_GUILESS_MAIN(ServerNamesTest)
#include "tst_server_names.moc"
