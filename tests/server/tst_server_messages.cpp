// Room messages, read marks, direct messages and media grants.
#include "ServerScenario.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

// One server and one community, owned by Ali and joined by Veli, are shared by the tests, and what
// a test stores stays for the next. Qt Test runs the slots in declared order, so tests that count
// or list room messages make a room of their own, while those on the conversation between Ali and
// Veli allow for what earlier ones left there. The media tests rest on the LiveKit options handed
// to the server process at construction.
class ServerMessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roomListsTheLatest200OldestFirst();
    void pagesWalkBackToTheFirstMessage_data();
    void pagesWalkBackToTheFirstMessage();
    void badPageRequestsAreRefused_data();
    void badPageRequestsAreRefused();
    void unreadCountsOtherPeoplesMessagesAfterTheReadMark();
    void contentLimitsAreEnforced_data();
    void contentLimitsAreEnforced();
    void textThatLooksLikeCodeIsStoredVerbatim_data();
    void textThatLooksLikeCodeIsStoredVerbatim();
    void openingAConversationAgainGivesTheSameOne();
    void directMessagesRoundTrip();
    void mediaGrantIsASignedTokenForOneVoiceRoom();
    void mediaGrantOnlyForVoiceRooms();

private:
    // The grant test compares the url, the key and the signature with these values, so a change
    // here must be made there too.
    ServerProcess m_server{{u"--livekit-url"_s, u"wss://media.example.test"_s, u"--livekit-key"_s,
                            u"APItest"_s, u"--livekit-secret"_s, u"test-secret-0123456789"_s}};
    Scenario m_scenario;
    TestAccount m_ali;
    TestAccount m_veli;
    QString m_channel;
    QString m_textRoom;
    QString m_voiceRoom;
};

void ServerMessagesTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_ali = registerUser(m_server.origin(), u"Ali"_s);
    m_veli = registerUser(m_server.origin(), u"Veli"_s);
    QVERIFY(m_ali.isValid() && m_veli.isValid());
    m_channel = m_scenario.createChannel(m_ali, u"Mahalle"_s);
    m_textRoom = m_scenario.createRoom(m_ali, m_channel, u"genel"_s, u"TEXT"_s);
    m_voiceRoom = m_scenario.createRoom(m_ali, m_channel, u"sesli"_s, u"VOICE"_s);
    m_scenario.join(m_veli, m_scenario.inviteCode(m_ali, m_channel));
}

void ServerMessagesTest::roomListsTheLatest200OldestFirst()
{
    const QString room = m_scenario.createRoom(m_ali, m_channel, u"kalabalık"_s, u"TEXT"_s);
    QStringList sent;
    // Five more than a listing holds, so messages 0 to 4 must fall off and sent.mid(5), 200 ids,
    // remain. Odd numbers are Veli's, which makes him the author of message 5, the oldest one
    // listed.
    for (int i = 0; i < 205; ++i)
        sent.append(
            m_scenario.sendMessage(i % 2 ? m_veli : m_ali, room, u"mesaj %1"_s.arg(i))[u"id"_s]
                .toString());
    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(room), m_veli.token);
    QCOMPARE(listed.status, 200);
    QCOMPARE(idsOf(listed.json), sent.mid(5));
    const QJsonObject first = listed.json.toArray().first().toObject();
    QCOMPARE(first[u"content"_s].toString(), u"mesaj 5"_s);
    QCOMPARE(first[u"channelId"_s].toString(), room);
    QCOMPARE(first[u"authorId"_s].toString(), m_veli.userId);
    QCOMPARE(first[u"authorUsername"_s].toString(), u"Veli"_s);
    QVERIFY(QDateTime::fromString(first[u"createdAt"_s].toString(), Qt::ISODateWithMs).isValid());
}

void ServerMessagesTest::pagesWalkBackToTheFirstMessage_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("room") << false;
    QTest::newRow("conversation") << true;
}

void ServerMessagesTest::pagesWalkBackToTheFirstMessage()
{
    QFETCH(bool, direct);
    // Fresh authors, so this test spends no one else's posting budget.
    const TestAccount walker = registerNumbered(m_server.origin(), u"Gezgin"_s);
    const TestAccount peer = registerNumbered(m_server.origin(), u"Yoldaş"_s);
    for (const TestAccount &user : {walker, peer})
        m_scenario.join(user, m_scenario.inviteCode(m_ali, m_channel));
    const QString timeline = direct ? u"/dms/%1/messages"_s.arg(m_scenario.openDm(walker, peer))
                                    : u"/channels/%1/messages"_s.arg(m_scenario.createRoom(
                                          m_ali, m_channel, u"arşiv"_s, u"TEXT"_s));
    QStringList sent;
    // 130 is two full pages of 50 and a rest of 30, so the walk meets full pages as well as a
    // short one.
    for (int i = 0; i < 130; ++i) {
        const RestResult posted =
            callRest(m_server.origin(), "POST", timeline, (i % 2 ? walker : peer).token,
                     QJsonObject{{u"content"_s, u"eski %1"_s.arg(i)}});
        QCOMPARE(posted.status, 201);
        sent.append(posted.json[u"id"_s].toString());
    }
    const RestResult newest =
        callRest(m_server.origin(), "GET", timeline + u"?limit=50"_s, walker.token);
    QCOMPARE(idsOf(newest.json), sent.mid(80));

    QStringList walked = idsOf(newest.json);
    QList<qsizetype> pageSizes;
    // Each round asks for what lies before the oldest id held and puts the page in front. With 130
    // messages the list starts at 80; paging before 80 gives 30 to 79, before 30 gives 0 to 29,
    // and that short page ends the loop. `before` excludes the named message: were it included,
    // its id would appear twice and the comparison with `sent` would fail.
    while (pageSizes.isEmpty() || pageSizes.last() == 50) {
        const RestResult page =
            callRest(m_server.origin(), "GET",
                     timeline + u"?before=%1&limit=50"_s.arg(walked.first()), walker.token);
        QCOMPARE(page.status, 200);
        const QStringList ids = idsOf(page.json);
        pageSizes.append(ids.size());
        walked = ids + walked;
    }
    // The page that reaches the first message is the one shorter than asked for.
    QCOMPARE(pageSizes, (QList<qsizetype>{50, 30}));
    QCOMPARE(walked, sent);
    // The first message is a valid place to page from with nothing ahead of it: an empty list with
    // 200, unlike the 404 for an id the room does not know.
    const RestResult beforeFirst = callRest(
        m_server.origin(), "GET", timeline + u"?before=%1"_s.arg(sent.first()), walker.token);
    QCOMPARE(beforeFirst.status, 200);
    QCOMPARE(beforeFirst.json.toArray().size(), 0);
}

void ServerMessagesTest::badPageRequestsAreRefused_data()
{
    // In a row, %1 stands for the id of a message in another room and %2 for one in the room asked
    // about; the test puts them in.
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QString unknown = u"Mesaj bulunamadı"_s;
    const QString badSize = u"Sayfa boyutu 1 ile 100 arasında olmalı"_s;
    QTest::newRow("unknown before") << u"before=yok"_s << 404 << unknown;
    // An empty `before` is refused as an unknown id, not taken as if it were absent.
    QTest::newRow("empty before") << u"before="_s << 404 << unknown;
    QTest::newRow("another room's message") << u"before=%1"_s << 404 << unknown;
    QTest::newRow("limit zero") << u"before=%2&limit=0"_s << 400 << badSize;
    QTest::newRow("limit over 100") << u"limit=101"_s << 400 << badSize;
    QTest::newRow("limit not a number") << u"limit=on"_s << 400 << badSize;
    QTest::newRow("limit negative") << u"before=%2&limit=-5"_s << 400 << badSize;
}

void ServerMessagesTest::badPageRequestsAreRefused()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, error);
    const QString otherRoom = m_scenario.createRoom(m_ali, m_channel, u"öteki"_s, u"TEXT"_s);
    const QString foreign =
        m_scenario.sendMessage(m_ali, otherRoom, u"başka odada"_s)[u"id"_s].toString();
    const QString own = m_scenario.sendMessage(m_ali, m_textRoom, u"burada"_s)[u"id"_s].toString();
    // The ids go in with replace(), not arg(): arg() gives its first argument to the lowest marker
    // present, so a row holding %2 alone would get the id from the other room.
    const RestResult result =
        callRest(m_server.origin(), "GET",
                 u"/channels/%1/messages?"_s.arg(m_textRoom) +
                     QString(query).replace(u"%1"_s, foreign).replace(u"%2"_s, own),
                 m_veli.token);
    QCOMPARE(result.status, status);
    QCOMPARE(result.json[u"error"_s].toString(), error);
}

void ServerMessagesTest::unreadCountsOtherPeoplesMessagesAfterTheReadMark()
{
    const QString room = m_scenario.createRoom(m_ali, m_channel, u"okunmamış"_s, u"TEXT"_s);
    // Gives -1 when the room or its counter is absent, so a missing field cannot pass for zero
    // unread.
    const auto unread = [&](const TestAccount &user) {
        return findById(m_scenario.channelDetail(user, m_channel)[u"rooms"_s],
                        room)[u"unreadCount"_s]
            .toInt(-1);
    };
    const auto markRead = [&](const TestAccount &user) {
        return callRest(m_server.origin(), "POST", u"/channels/%1/read"_s.arg(room), user.token)
            .status;
    };
    QCOMPARE(unread(m_veli), 0);
    for (int i = 0; i < 3; ++i)
        m_scenario.sendMessage(m_ali, room, u"okudun mu?"_s);
    // Sent after Ali's three. Were a user's own post to count, Veli would see 4; were it to move
    // his read mark, he would see 0.
    m_scenario.sendMessage(m_veli, room, u"kendi mesajım sayılmaz"_s);
    QCOMPARE(unread(m_veli), 3);
    QCOMPARE(unread(m_ali), 1);

    QCOMPARE(markRead(m_veli), 204);
    QCOMPARE(unread(m_veli), 0);
    QCOMPARE(unread(m_ali), 1); // each user has his own mark

    // One message past Veli's mark, so his count starts again from 1, not from the earlier three.
    // Ali's marking afterwards clears his own count and leaves Veli's alone.
    m_scenario.sendMessage(m_ali, room, u"bir tane daha"_s);
    QCOMPARE(unread(m_veli), 1);
    QCOMPARE(markRead(m_ali), 204);
    QCOMPARE(unread(m_ali), 0);
    QCOMPARE(unread(m_veli), 1);
}

void ServerMessagesTest::contentLimitsAreEnforced_data()
{
    // A QJsonValue rather than a string, so that rows can send a number or null as well.
    QTest::addColumn<QJsonValue>("content");
    QTest::addColumn<int>("status");
    QTest::newRow("empty") << QJsonValue(u""_s) << 400;
    QTest::newRow("blanks and line breaks") << QJsonValue(u"  \n\t "_s) << 400;
    // One past the limit of 4000. The letter takes one UTF-16 unit but two bytes in UTF-8, so the
    // accepted row of 4000 shows that bytes are not what is counted.
    QTest::newRow("4001 characters") << QJsonValue(QString(4001, u'ğ')) << 400;
    QTest::newRow("number") << QJsonValue(42) << 400;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 400;
    QTest::newRow("4000 characters") << QJsonValue(QString(4000, u'ğ')) << 201;
    // Each emoji is one code point and two UTF-16 units. Accepting 4000 of them means the limit
    // counts code points; counted in units, 8000 would be refused.
    QTest::newRow("4000 emoji, 8000 UTF-16 units")
        << QJsonValue(QString::fromUcs4(std::u32string(4000, U'😀').c_str())) << 201;
}

void ServerMessagesTest::contentLimitsAreEnforced()
{
    QFETCH(QJsonValue, content);
    QFETCH(int, status);
    for (const QString &path : {u"/channels/%1/messages"_s.arg(m_textRoom),
                                u"/dms/%1/messages"_s.arg(m_scenario.openDm(m_ali, m_veli))}) {
        const RestResult result = callRest(m_server.origin(), "POST", path, m_ali.token,
                                           QJsonObject{{u"content"_s, content}});
        QCOMPARE(result.status, status);
        if (status >= 400)
            QVERIFY(!result.error().isEmpty());
        else
            QCOMPARE(result.json[u"content"_s], content);
    }
}

void ServerMessagesTest::textThatLooksLikeCodeIsStoredVerbatim_data()
{
    // The rows hold text that could change or break something if it were pasted into a statement,
    // a page, a format string or a frame instead of being carried as data. The one with lines and
    // spaces would show up trimming or altered line ends.
    QTest::addColumn<QString>("text");
    QTest::newRow("SQL") << u"'); DROP TABLE messages; --"_s;
    QTest::newRow("SQL quotes") << u"Robert' OR '1'='1\" --"_s;
    QTest::newRow("markup") << u"<b>kalın</b><script>alert(1)</script>&amp;"_s;
    QTest::newRow("format directives") << u"%s %n %1 {0} ${x}"_s;
    QTest::newRow("lines and spaces") << u"  baştaki boşluk\nikinci satır\r\nüçüncü  "_s;
    QTest::newRow("JSON") << u"{\"op\":\"READY\"}"_s;
}

void ServerMessagesTest::textThatLooksLikeCodeIsStoredVerbatim()
{
    QFETCH(QString, text);
    // Names hold no line breaks: the room takes the first line.
    const QString name = text.section(u'\n', 0, 0).left(32).trimmed();
    // The text doubles as a room name, trimmed beforehand because the server trims names: the row
    // with lines and spaces gives "baştaki boşluk" without its two leading blanks, and the
    // comparison below expects exactly that.
    const QString room = m_scenario.createRoom(m_ali, m_channel, name, u"TEXT"_s);
    QCOMPARE(findById(m_scenario.channelDetail(m_veli, m_channel)[u"rooms"_s], room)[u"name"_s]
                 .toString(),
             name);
    const QString id = m_scenario.sendMessage(m_ali, room, text)[u"id"_s].toString();
    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(room), m_veli.token);
    // The whole text is compared, outer spaces and line ends included: messages are not trimmed as
    // names are.
    QCOMPARE(findById(listed.json, id)[u"content"_s].toString(), text);
    // The tables are still there.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, m_veli.token).status, 200);
}

void ServerMessagesTest::openingAConversationAgainGivesTheSameOne()
{
    // Any 2xx will do, because an earlier test may have opened this conversation already.
    const RestResult first = callRest(m_server.origin(), "POST", u"/dms"_s, m_ali.token,
                                      QJsonObject{{u"userId"_s, m_veli.userId}});
    QVERIFY(first.status >= 200 && first.status < 300);
    QCOMPARE(first.json[u"peerId"_s].toString(), m_veli.userId);
    QCOMPARE(first.json[u"peerUsername"_s].toString(), u"Veli"_s);
    const QString id = first.json[u"id"_s].toString();

    const RestResult again = callRest(m_server.origin(), "POST", u"/dms"_s, m_ali.token,
                                      QJsonObject{{u"userId"_s, m_veli.userId}});
    QCOMPARE(again.json[u"id"_s].toString(), id);
    // From the other side: the same conversation, seen with its own peer.
    const RestResult reverse = callRest(m_server.origin(), "POST", u"/dms"_s, m_veli.token,
                                        QJsonObject{{u"userId"_s, m_ali.userId}});
    QCOMPARE(reverse.json[u"id"_s].toString(), id);
    QCOMPARE(reverse.json[u"peerId"_s].toString(), m_ali.userId);
    QCOMPARE(reverse.json[u"peerUsername"_s].toString(), u"Ali"_s);
    // A user with himself is a conversation of its own.
    const RestResult self = callRest(m_server.origin(), "POST", u"/dms"_s, m_ali.token,
                                     QJsonObject{{u"userId"_s, m_ali.userId}});
    QVERIFY(self.status >= 200 && self.status < 300);
    QVERIFY(self.json[u"id"_s].toString() != id);
    QCOMPARE(self.json[u"peerId"_s].toString(), m_ali.userId);

    const RestResult list = callRest(m_server.origin(), "GET", u"/dms"_s, m_ali.token);
    // The whole list in order, so it holds as long as Ali has no third conversation by now; an
    // earlier test that opened one for him would break it. The paging test uses fresh accounts for
    // its own.
    QCOMPARE(idsOf(list.json), (QStringList{id, self.json[u"id"_s].toString()}));
}

void ServerMessagesTest::directMessagesRoundTrip()
{
    const QString conversation = m_scenario.openDm(m_veli, m_ali);
    QStringList sent;
    for (const auto &[author, text] :
         {std::pair{m_veli, u"selam"_s}, std::pair{m_ali, u"aleykümselam"_s},
          std::pair{m_veli, u"nasılsın?"_s}}) {
        const RestResult result =
            callRest(m_server.origin(), "POST", u"/dms/%1/messages"_s.arg(conversation),
                     author.token, QJsonObject{{u"content"_s, text}});
        QCOMPARE(result.status, 201);
        QCOMPARE(result.json[u"authorUsername"_s].toString(), author.username);
        sent.append(result.json[u"id"_s].toString());
    }
    const RestResult listed =
        callRest(m_server.origin(), "GET", u"/dms/%1/messages"_s.arg(conversation), m_ali.token);
    QCOMPARE(listed.status, 200);
    // Earlier tests wrote to this pair's conversation too; these three come last, in order.
    const QStringList listedIds = idsOf(listed.json);
    // Guards the mid() below, whose start would be negative with fewer than three ids.
    QVERIFY(listedIds.size() >= 3);
    QCOMPARE(listedIds.mid(listedIds.size() - 3), sent);
    QCOMPARE(findById(listed.json, sent.at(1))[u"content"_s].toString(), u"aleykümselam"_s);
}

void ServerMessagesTest::mediaGrantIsASignedTokenForOneVoiceRoom()
{
    const RestResult result = callRest(m_server.origin(), "POST", u"/livekit/token"_s, m_veli.token,
                                       QJsonObject{{u"channelId"_s, m_voiceRoom}});
    QCOMPARE(result.status, 200);
    QCOMPARE(result.json[u"url"_s].toString(), u"wss://media.example.test"_s);
    // Header, claims and signature, each base64url without padding and joined by dots, the compact
    // form of a JSON Web Token.
    const QList<QByteArray> parts = result.json[u"token"_s].toString().toLatin1().split('.');
    QCOMPARE(parts.size(), 3);
    const auto decode = [](const QByteArray &part) {
        return QJsonDocument::fromJson(
                   QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding |
                                                    QByteArray::OmitTrailingEquals))
            .object();
    };
    QCOMPARE(decode(parts[0])[u"alg"_s].toString(), u"HS256"_s);
    // The signature is worked out anew over the two parts as received, dot included, since
    // encoding the JSON again could change its bytes. The key is the secret passed to the server
    // at construction.
    const QByteArray signature = QMessageAuthenticationCode::hash(
        parts[0] + '.' + parts[1], "test-secret-0123456789", QCryptographicHash::Sha256);
    QCOMPARE(parts[2],
             signature.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));

    const QJsonObject claims = decode(parts[1]);
    QCOMPARE(claims[u"iss"_s].toString(), u"APItest"_s);
    QCOMPARE(claims[u"sub"_s].toString(), m_veli.userId);
    QCOMPARE(claims[u"name"_s].toString(), u"Veli"_s);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two minutes either way allow for the time between the server's clock reading and this one.
    // An absent claim reads as 0 and fails.
    QVERIFY(qAbs(claims[u"nbf"_s].toInteger() - now) < 120);
    QCOMPARE(claims[u"exp"_s].toInteger() - claims[u"nbf"_s].toInteger(), 6 * 3600);
    // Compared as a whole object, so a further permission, or a room other than the one asked for,
    // fails as well as a missing one.
    QCOMPARE(claims[u"video"_s].toObject(), (QJsonObject{{u"room"_s, m_voiceRoom},
                                                         {u"roomJoin"_s, true},
                                                         {u"canPublish"_s, true},
                                                         {u"canSubscribe"_s, true},
                                                         {u"canPublishData"_s, true}}));
}

void ServerMessagesTest::mediaGrantOnlyForVoiceRooms()
{
    // The room exists and Veli may read it, so its kind alone is the reason for the 400.
    const RestResult text = callRest(m_server.origin(), "POST", u"/livekit/token"_s, m_veli.token,
                                     QJsonObject{{u"channelId"_s, m_textRoom}});
    QCOMPARE(text.status, 400);
    QVERIFY(!text.error().isEmpty());
    const RestResult missing =
        callRest(m_server.origin(), "POST", u"/livekit/token"_s, m_veli.token, QJsonObject{});
    QCOMPARE(missing.status, 400);
    // Nor can a message go to a voice room.
    const RestResult message =
        callRest(m_server.origin(), "POST", u"/channels/%1/messages"_s.arg(m_voiceRoom),
                 m_veli.token, QJsonObject{{u"content"_s, u"sesli odaya yazı"_s}});
    QCOMPARE(message.status, 400);
}

QTEST_GUILESS_MAIN(ServerMessagesTest)
#include "tst_server_messages.moc"
