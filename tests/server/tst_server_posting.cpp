// Posting a message is one rule whichever way it comes: each refused case is sent through REST
// and through the gateway, and both must refuse it alike (the REST status and `error`, the
// gateway's ERROR with the same text), storing nothing.
#include "GatewayProbe.h"
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

enum class Sender { Member, Stranger };
enum class Target { TextRoom, VoiceRoom, UnknownRoom, Conversation, UnknownConversation };

bool isDirect(Target target)
{
    return target == Target::Conversation || target == Target::UnknownConversation;
}

} // namespace

Q_DECLARE_METATYPE(Sender)
Q_DECLARE_METATYPE(Target)

class ServerPostingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bothTransportsRefuseAlike_data();
    void bothTransportsRefuseAlike();

private:
    QString idOf(Target target) const;
    int storedCount(const QString &path) const;

    ServerProcess m_server;
    Scenario m_scenario;
    // Ali owns the community and talks with Veli, a member; Osman is in neither.
    TestAccount m_ali, m_veli, m_osman;
    QString m_textRoom, m_voiceRoom, m_conversation;
};

void ServerPostingTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_ali = registerUser(m_server.origin(), u"Ali"_s);
    m_veli = registerUser(m_server.origin(), u"Veli"_s);
    m_osman = registerUser(m_server.origin(), u"Osman"_s);
    QVERIFY(m_ali.isValid() && m_veli.isValid() && m_osman.isValid());
    const QString channel = m_scenario.createChannel(m_ali, u"Mahalle"_s);
    m_textRoom = m_scenario.createRoom(m_ali, channel, u"genel"_s, u"TEXT"_s);
    m_voiceRoom = m_scenario.createRoom(m_ali, channel, u"sesli"_s, u"VOICE"_s);
    m_scenario.join(m_veli, m_scenario.inviteCode(m_ali, channel));
    m_conversation = m_scenario.openDm(m_ali, m_veli);
}

QString ServerPostingTest::idOf(Target target) const
{
    switch (target) {
    case Target::TextRoom:
        return m_textRoom;
    case Target::VoiceRoom:
        return m_voiceRoom;
    case Target::Conversation:
        return m_conversation;
    case Target::UnknownRoom:
    case Target::UnknownConversation:
        return u"yok-boyle-bir-sey"_s;
    }
    return {};
}

int ServerPostingTest::storedCount(const QString &path) const
{
    const RestResult listed = callRest(m_server.origin(), "GET", path, m_ali.token);
    return listed.status == 200 ? int(listed.json.toArray().size()) : -1;
}

void ServerPostingTest::bothTransportsRefuseAlike_data()
{
    QTest::addColumn<Sender>("sender");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QJsonValue>("content"); // Undefined: the request carries none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QString notAMember = u"Bu üst kanalın üyesi değilsin"_s;
    const QString notAParticipant = u"Bu sohbetin katılımcısı değilsin"_s;
    const QString blank = u"Mesaj boş olamaz"_s;
    const QString tooLong = u"Mesaj en fazla 4000 karakter olabilir"_s;
    const QJsonValue hello(u"selam"_s);
    const QJsonValue blanks(u" \n\t "_s);
    const QJsonValue none(QJsonValue::Undefined);
    const QJsonValue long4001(QString(4001, u'ğ'));
    const auto row = [](const char *name, Sender sender, Target target, const QJsonValue &content,
                        int status, const QString &error) {
        QTest::newRow(name) << sender << target << content << status << error;
    };
    // The stranger hears only that he may not, whatever he sent.
    row("stranger writes in a room", Sender::Stranger, Target::TextRoom, hello, 403, notAMember);
    row("stranger sends blanks to a room", Sender::Stranger, Target::TextRoom, blanks, 403,
        notAMember);
    row("stranger sends no content to a room", Sender::Stranger, Target::TextRoom, none, 403,
        notAMember);
    row("stranger writes in a voice room", Sender::Stranger, Target::VoiceRoom, hello, 403,
        notAMember);
    row("unknown room", Sender::Member, Target::UnknownRoom, hello, 404, u"Oda bulunamadı"_s);
    row("blanks in a room", Sender::Member, Target::TextRoom, blanks, 400, blank);
    row("4001 characters in a room", Sender::Member, Target::TextRoom, long4001, 400, tooLong);
    row("text in a voice room", Sender::Member, Target::VoiceRoom, hello, 400,
        u"Bu bir yazı odası değil"_s);
    // The content is judged before the room's kind, as it always was through REST.
    row("blanks in a voice room", Sender::Member, Target::VoiceRoom, blanks, 400, blank);
    row("stranger writes in a conversation", Sender::Stranger, Target::Conversation, hello, 403,
        notAParticipant);
    row("stranger sends no content to a conversation", Sender::Stranger, Target::Conversation, none,
        403, notAParticipant);
    row("unknown conversation", Sender::Member, Target::UnknownConversation, hello, 404,
        u"Sohbet bulunamadı"_s);
    row("blanks in a conversation", Sender::Member, Target::Conversation, blanks, 400, blank);
    row("4001 characters in a conversation", Sender::Member, Target::Conversation, long4001, 400,
        tooLong);
}

void ServerPostingTest::bothTransportsRefuseAlike()
{
    QFETCH(Sender, sender);
    QFETCH(Target, target);
    QFETCH(QJsonValue, content);
    QFETCH(int, status);
    QFETCH(QString, error);
    const TestAccount &author = sender == Sender::Member ? m_veli : m_osman;
    const bool direct = isDirect(target);
    QJsonObject fields;
    if (!content.isUndefined())
        fields.insert(u"content"_s, content);

    const QString path =
        (direct ? u"/dms/%1/messages"_s : u"/channels/%1/messages"_s).arg(idOf(target));
    const RestResult rest = callRest(m_server.origin(), "POST", path, author.token, fields);
    QCOMPARE(rest.status, status);
    QCOMPARE(rest.error(), error);

    GatewayProbe probe(m_server.gatewayUrl());
    QVERIFY(probe.open());
    QVERIFY(probe.identify(author.token));
    QJsonObject frame = fields;
    frame.insert(u"op"_s, direct ? u"DM_CREATE"_s : u"MESSAGE_CREATE"_s);
    frame.insert(direct ? u"conversationId"_s : u"channelId"_s, idOf(target));
    probe.send(frame);
    const std::optional<QJsonObject> refused = probe.waitFor(u"ERROR"_s);
    QVERIFY(refused);
    QCOMPARE((*refused)[u"error"_s].toString(), error);

    // The ERROR comes after the frame was handled, so anything stored would be listed now.
    QCOMPARE(storedCount(u"/channels/%1/messages"_s.arg(m_textRoom)), 0);
    QCOMPARE(storedCount(u"/channels/%1/messages"_s.arg(m_voiceRoom)), 0);
    QCOMPARE(storedCount(u"/dms/%1/messages"_s.arg(m_conversation)), 0);
}

QTEST_GUILESS_MAIN(ServerPostingTest)
#include "tst_server_posting.moc"
