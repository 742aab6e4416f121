/*
 * Checks how JSON values become records and how records become JSON again. samples() supplies one
 * complete wire object per record together with its codec, and two table-driven tests run over
 * that list: one damages each needed field in turn, the other encodes the decoded record and
 * expects the same object back. The remaining tests look at single rules, such as defaults,
 * identifiers given as numbers, lists, repeated entries and error texts. A slot whose name ends in
 * _data fills the rows for the slot of the same name, and no state passes from one test to
 * another.
 */
#include "Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

// One record's codec behind a common face, so that one table covers every record.
struct Codec
{
    // Reports just success or failure, which is all that the table of damaged fields compares.
    std::function<bool(const QJsonValue &)> decodes;
    // Decodes and encodes again; the object a server would send back.
    std::function<QJsonValue(const QJsonValue &)> reencode;
};

// Text that does not parse gives an empty object instead of an error, so a typing mistake in a
// sample shows up as a failing "complete" row.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

struct Sample
{
    // Used for row names. It points at a string literal, so nobody has to own or free it.
    const char *record;
    Codec codec;
    // Every field present, with values other than the defaults.
    QJsonObject complete;
    // Fields whose absence or wrong type must fail the record.
    QStringList needed;
    // Needed fields that are identifiers and so also accept integers.
    QStringList ids;
};

// Wraps a decoder so that the record type disappears behind plain functions. The lambdas capture
// the function pointer by value, so a Codec can be copied into QTest rows and outlive this call.
template <typename T> Codec makeCodec(std::optional<T> (*decode)(const QJsonValue &, QString *))
{
    Codec codec;
    codec.decodes = [decode](const QJsonValue &value) {
        QString error;
        const std::optional<T> decoded = decode(value, &error);
        // A decoder that refuses a value should say why. A missing reason gives a warning in the
        // output but does not fail the row.
        if (!decoded && error.isEmpty())
            qWarning("a failed decode gave no reason");
        return decoded.has_value();
    };
    codec.reencode = [decode](const QJsonValue &value) -> QJsonValue {
        // Passes no place for a reason, so the decoders also run with a null error pointer here.
        const std::optional<T> decoded = decode(value, nullptr);
        // A failed decode becomes a JSON null. Its toObject() is empty, so the comparison with the
        // complete object fails instead of passing by accident.
        return decoded ? QJsonValue(decoded->toJson()) : QJsonValue();
    };
    return codec;
}

// The order of the list matters: the rows for nested records take AuthResult by index 1 and
// ChannelDetail by index 3. Put new records after those, or adjust the indexes.
QList<Sample> samples()
{
    const QJsonObject user = parse(R"({"id":"u1","username":"Ayşe Nur","email":"a@b.c"})");
    const QJsonObject room = parse(R"({"id":"r1","name":"genel","kind":"VOICE","unreadCount":4})");
    const QJsonObject member = parse(R"({"id":"u2","username":"mehmet","role":"admin"})");
    QJsonObject detail = parse(R"({"id":"c1","name":"Oyun","ownerId":"u1"})");
    // The nested records are the same objects as in the Room and Member samples, so encoding the
    // detail must also bring back the inner fields, such as the room's unreadCount of 4.
    detail.insert(u"rooms"_s, QJsonArray{room});
    detail.insert(u"members"_s, QJsonArray{member});
    QJsonObject auth{{u"token"_s, u"t0k"_s}, {u"user"_s, user}};
    // Field names that hold identifiers in whichever record they occur. A new identifier field has
    // to be added here, or its "a number" row will expect a failure.
    const QStringList ids{u"id"_s,       u"ownerId"_s, u"channelId"_s,
                          u"authorId"_s, u"userId"_s,  u"peerId"_s};

    // Fields with a fallback, such as unreadCount, lastMessageAt, micOn and deafened, are in the
    // complete object but not among the needed ones. Their values differ from the fallback, for
    // instance micOn false and deafened true, so an encoder that dropped them would be noticed.
    // The direct Message has neither channelId nor authorId, so its encoding must leave both out.
    QList<Sample> list{
        {"User", makeCodec<User>(&User::fromJson), user, {u"id"_s, u"username"_s, u"email"_s}, {}},
        {"AuthResult",
         makeCodec<AuthResult>(&AuthResult::fromJson),
         auth,
         {u"token"_s, u"user"_s},
         {}},
        {"ChannelSummary",
         makeCodec<ChannelSummary>(&ChannelSummary::fromJson),
         parse(R"({"id":"c1","name":"Oyun","ownerId":"u1"})"),
         {u"id"_s, u"name"_s, u"ownerId"_s},
         {}},
        {"ChannelDetail",
         makeCodec<ChannelDetail>(&ChannelDetail::fromJson),
         detail,
         {u"id"_s, u"name"_s, u"ownerId"_s, u"rooms"_s, u"members"_s},
         {}},
        {"Room", makeCodec<Room>(&Room::fromJson), room, {u"id"_s, u"name"_s, u"kind"_s}, {}},
        {"Member",
         makeCodec<Member>(&Member::fromJson),
         member,
         {u"id"_s, u"username"_s, u"role"_s},
         {}},
        {"Message",
         makeCodec<Message>(&Message::fromJson),
         parse(R"({"id":"m1","channelId":"r1","authorId":"u1","authorUsername":"ayşe",)"
               R"("content":"satır 1\nsatır 2","createdAt":"2026-01-02T10:00:00Z"})"),
         {u"id"_s, u"channelId"_s, u"authorId"_s, u"authorUsername"_s, u"content"_s,
          u"createdAt"_s},
         {}},
        {"direct Message",
         makeCodec<Message>(&Message::fromDmJson),
         parse(R"({"id":"m2","authorUsername":"ayşe","content":"selam","createdAt":"dün"})"),
         {u"id"_s, u"authorUsername"_s, u"content"_s, u"createdAt"_s},
         {}},
        {"DmConversation",
         makeCodec<DmConversation>(&DmConversation::fromJson),
         parse(R"({"id":"d1","peerId":"u2","peerUsername":"mehmet","unreadCount":3,)"
               R"("lastMessageAt":"2026-01-02T10:00:00.000Z"})"),
         {u"id"_s, u"peerId"_s, u"peerUsername"_s},
         {}},
        {"VoiceState",
         makeCodec<VoiceState>(&VoiceState::fromJson),
         parse(
             R"({"channelId":"r2","userId":"u1","username":"ayşe","micOn":false,"deafened":true})"),
         {u"channelId"_s, u"userId"_s, u"username"_s},
         {}},
        {"InviteCode",
         makeCodec<InviteCode>(&InviteCode::fromJson),
         parse(R"({"code":"ABCD2345"})"),
         {u"code"_s},
         {}},
        {"MediaGrant",
         makeCodec<MediaGrant>(&MediaGrant::fromJson),
         parse(R"({"url":"wss://media.example","token":"lk"})"),
         {u"url"_s, u"token"_s},
         {}},
        {"CreatedId",
         makeCodec<CreatedId>(&CreatedId::fromJson),
         parse(R"({"id":"c9"})"),
         {u"id"_s},
         {}},
    };
    // Derives each sample's ids from its needed fields, so the two lists cannot disagree. For
    // VoiceState this gives channelId and userId, but not username.
    for (Sample &sample : list) {
        for (const QString &field : sample.needed) {
            if (ids.contains(field))
                sample.ids.append(field);
        }
    }
    return list;
}

} // namespace

// Lets a Codec be a QTest column. It has to come after the unnamed namespace that defines the type
// and before the first addColumn that uses it.
Q_DECLARE_METATYPE(Codec)

class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds every row from a complete object with a single change, so a failure can be blamed on
    // that change. Each needed field gets six variants, except where one of them would be no
    // change of type.
    void neededFieldMissingOrMistypedFailsTheRecord_data()
    {
        QTest::addColumn<Codec>("codec");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decodes");

        for (const Sample &sample : samples()) {
            // The return type is spelled out because a deduced one would drop the reference, and
            // the values must be streamed into the row that QTest keeps.
            const auto row = [&sample](const QString &what) -> QTestData & {
                return QTest::newRow(
                    qPrintable(QString::fromLatin1(sample.record) + u": "_s + what));
            };
            row(u"complete"_s) << sample.codec << QJsonValue(sample.complete) << true;
            // A field the client does not know must not fail a record, so a server can add one
            // without breaking clients.
            QJsonObject extra = sample.complete;
            extra.insert(u"somethingNew"_s, QJsonArray{1, 2});
            row(u"unknown field is ignored"_s) << sample.codec << QJsonValue(extra) << true;
            // The array holds a perfectly good record, yet the decoder must not look inside for
            // it.
            row(u"array instead of an object"_s)
                << sample.codec << QJsonValue(QJsonArray{sample.complete}) << false;
            row(u"null instead of an object"_s)
                << sample.codec << QJsonValue(QJsonValue::Null) << false;

            for (const QString &field : sample.needed) {
                const bool isId = sample.ids.contains(field);
                // Undefined stands for a field that is absent; the loop removes the field instead
                // of inserting a value. The numbers 7 and 7.5 come as a pair: an identifier
                // accepts the integer and refuses the fraction.
                const QList<std::pair<QString, QJsonValue>> variants{
                    {u"missing"_s, QJsonValue(QJsonValue::Undefined)},
                    {u"null"_s, QJsonValue(QJsonValue::Null)},
                    {u"true"_s, QJsonValue(true)},
                    {u"an object"_s, QJsonValue(QJsonObject{{u"id"_s, u"x"_s}})},
                    {u"a number"_s, QJsonValue(7)},
                    {u"a fraction"_s, QJsonValue(7.5)},
                };
                for (const auto &[what, replacement] : variants) {
                    QJsonObject changed = sample.complete;
                    if (replacement.isUndefined())
                        changed.remove(field);
                    else
                        changed.insert(field, replacement);
                    // Identifiers may arrive as integers; nothing else may change type.
                    const bool accepted = isId && what == u"a number";
                    // The user of an AuthResult is itself an object, so an object there is not a
                    // wrong type. A user with missing fields has its own row further down.
                    if (sample.complete.value(field).isObject() && what == u"an object")
                        continue;
                    row(field + u" is "_s + what)
                        << sample.codec << QJsonValue(changed) << accepted;
                }
            }
        }

        // Index 3 is ChannelDetail in samples().
        const Sample detail = samples().at(3);
        QJsonObject badRoom = detail.complete;
        // The first room is good and the second lacks name and kind. The whole detail must fail;
        // leaving out the bad room would hide it from the caller.
        badRoom.insert(u"rooms"_s,
                       QJsonArray{detail.complete[u"rooms"_s][0], QJsonObject{{u"id"_s, u"r2"_s}}});
        QTest::newRow("ChannelDetail: one room without name and kind")
            << detail.codec << QJsonValue(badRoom) << false;
        QJsonObject badMember = detail.complete;
        badMember.insert(u"members"_s,
                         QJsonArray{QJsonObject{{u"id"_s, u"u3"_s}, {u"username"_s, u"x"_s}}});
        QTest::newRow("ChannelDetail: a member without role")
            << detail.codec << QJsonValue(badMember) << false;
        // A needed list has to be present but may be empty.
        QJsonObject empty = detail.complete;
        empty.insert(u"rooms"_s, QJsonArray());
        empty.insert(u"members"_s, QJsonArray());
        QTest::newRow("ChannelDetail: empty lists") << detail.codec << QJsonValue(empty) << true;
        const Sample auth = samples().at(1);
        QJsonObject badUser = auth.complete;
        // The failure of a nested record must reach the outer one: a valid token does not save a
        // result whose user cannot be read.
        badUser.insert(u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}});
        QTest::newRow("AuthResult: user without username")
            << auth.codec << QJsonValue(badUser) << false;
    }

    void neededFieldMissingOrMistypedFailsTheRecord()
    {
        QFETCH(Codec, codec);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QCOMPARE(codec.decodes(value), decodes);
    }

    void encodingGivesBackTheWireObject_data()
    {
        QTest::addColumn<Codec>("codec");
        QTest::addColumn<QJsonObject>("complete");
        for (const Sample &sample : samples())
            QTest::newRow(sample.record) << sample.codec << sample.complete;
    }

    // A server encodes with toJson: every field must come back under its wire name.
    void encodingGivesBackTheWireObject()
    {
        QFETCH(Codec, codec);
        QFETCH(QJsonObject, complete);
        const QJsonValue encoded = codec.reencode(complete);
        // Compares whole objects, so a lost field, a wrong name and an extra field written with
        // its default all fail.
        QCOMPARE(encoded.toObject(), complete);
        // The encoded object goes through the codec once more and must not change, so encoding is
        // stable after the first round.
        QCOMPARE(codec.reencode(encoded), encoded);
    }

    // The count accepts whole numbers from zero up. Anything else reads as zero, including the
    // text "3", which is not converted, and 2.5, which is not rounded.
    void roomUnreadCountDefaultsToZero_data()
    {
        QTest::addColumn<QJsonValue>("unreadCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("zero") << QJsonValue(0) << 0;
        QTest::newRow("three") << QJsonValue(3) << 3;
        QTest::newRow("text") << QJsonValue(u"3"_s) << 0;
        QTest::newRow("negative") << QJsonValue(-2) << 0;
        QTest::newRow("fraction") << QJsonValue(2.5) << 0;
        // A number too big for an int is held at the largest int, 2147483647, and is neither
        // wrapped round nor reset to zero like the negative one.
        QTest::newRow("huge") << QJsonValue(1e12) << std::numeric_limits<int>::max();
    }

    void roomUnreadCountDefaultsToZero()
    {
        QFETCH(QJsonValue, unreadCount);
        QFETCH(int, expected);
        QJsonObject object{{u"id"_s, u"r1"_s}, {u"name"_s, u"genel"_s}, {u"kind"_s, u"TEXT"_s}};
        // An undefined value marks the "missing" row, where the key must not be in the object at
        // all.
        if (!unreadCount.isUndefined())
            object.insert(u"unreadCount"_s, unreadCount);
        const std::optional<Room> room = Room::fromJson(object);
        // A count that cannot be used must not cost the user the whole room, so decoding has to
        // succeed in every row.
        QVERIFY(room);
        QCOMPARE(room->unreadCount, expected);
    }

    // A conversation's count only drives a badge, like a room's: the same rules.
    void conversationUnreadCountDefaultsToZero_data() { roomUnreadCountDefaultsToZero_data(); }

    void conversationUnreadCountDefaultsToZero()
    {
        QFETCH(QJsonValue, unreadCount);
        QFETCH(int, expected);
        // The null lastMessageAt is there in every row: a conversation without a last message is
        // valid and gives an empty text.
        QJsonObject object{{u"id"_s, u"d1"_s},
                           {u"peerId"_s, u"u2"_s},
                           {u"peerUsername"_s, u"mehmet"_s},
                           {u"lastMessageAt"_s, QJsonValue::Null}};
        if (!unreadCount.isUndefined())
            object.insert(u"unreadCount"_s, unreadCount);
        const std::optional<DmConversation> conversation = DmConversation::fromJson(object);
        QVERIFY(conversation);
        QCOMPARE(conversation->unreadCount, expected);
        QVERIFY(conversation->lastMessageAt.isEmpty());
    }

    // The comparison is exact, including case. A kind that is not VOICE makes a room without
    // voice, but still a valid room.
    void onlyExactVoiceKindMakesAVoiceRoom_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("voice");
        QTest::newRow("VOICE") << u"VOICE"_s << true;
        QTest::newRow("TEXT") << u"TEXT"_s << false;
        QTest::newRow("lower case voice") << u"voice"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other") << u"STAGE"_s << false;
    }

    void onlyExactVoiceKindMakesAVoiceRoom()
    {
        QFETCH(QString, kind);
        QFETCH(bool, voice);
        const std::optional<Room> room = Room::fromJson(
            QJsonObject{{u"id"_s, u"r1"_s}, {u"name"_s, u"genel"_s}, {u"kind"_s, kind}});
        QVERIFY(room);
        QCOMPARE(room->isVoice(), voice);
        // The kind is kept as it came, so even STAGE survives decoding. For the empty row Qt
        // treats a null and an empty QString as equal.
        QCOMPARE(room->kind, kind);
    }

    // Without a usable value the microphone counts as on and deafened as false. Only a JSON true
    // or false is usable: the text "false" and the number 0 both leave micOn at true.
    void voiceFlagsTakeTheirDefaults_data()
    {
        QTest::addColumn<QJsonValue>("micOn");
        QTest::addColumn<QJsonValue>("deafened");
        QTest::addColumn<bool>("expectedMicOn");
        QTest::addColumn<bool>("expectedDeafened");
        const QJsonValue missing(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("both missing") << missing << missing << true << false;
        QTest::newRow("both null") << null << null << true << false;
        // Both values are the opposite of the defaults, so this row proves that the fields are
        // read at all.
        QTest::newRow("exact false and true")
            << QJsonValue(false) << QJsonValue(true) << false << true;
        QTest::newRow("exact true and false")
            << QJsonValue(true) << QJsonValue(false) << true << false;
        QTest::newRow("text values")
            << QJsonValue(u"false"_s) << QJsonValue(u"true"_s) << true << false;
        QTest::newRow("numbers") << QJsonValue(0) << QJsonValue(1) << true << false;
    }

    void voiceFlagsTakeTheirDefaults()
    {
        QFETCH(QJsonValue, micOn);
        QFETCH(QJsonValue, deafened);
        QFETCH(bool, expectedMicOn);
        QFETCH(bool, expectedDeafened);
        QJsonObject object{
            {u"channelId"_s, u"r2"_s}, {u"userId"_s, u"u1"_s}, {u"username"_s, u"a"_s}};
        if (!micOn.isUndefined())
            object.insert(u"micOn"_s, micOn);
        if (!deafened.isUndefined())
            object.insert(u"deafened"_s, deafened);

        // Both decoders must follow the same flag rules. A call through a function pointer has no
        // default arguments, so the error pointer is passed explicitly.
        for (const auto decode : {&VoiceState::fromJson, &VoiceState::fromSnapshotJson}) {
            const std::optional<VoiceState> state = decode(object, nullptr);
            QVERIFY(state);
            QCOMPARE(state->micOn, expectedMicOn);
            QCOMPARE(state->deafened, expectedDeafened);
        }
    }

    // Shows the difference between the two decoders: fromJson needs its identifiers and name,
    // while fromSnapshotJson takes any object and leaves what it cannot use at the default.
    void snapshotVoiceStateNeedsOnlyAnObject()
    {
        const std::optional<VoiceState> bare = VoiceState::fromSnapshotJson(QJsonObject());
        QVERIFY(bare);
        QCOMPARE(*bare, VoiceState());
        QVERIFY(!VoiceState::fromJson(QJsonObject()));
        // Leniency ends at the object itself; a bare text is refused.
        QVERIFY(!VoiceState::fromSnapshotJson(QJsonValue(u"u1"_s)));
        // The integer 5 is a usable identifier and becomes "5". The array and the boolean are not
        // usable and leave empty texts, where fromJson would refuse the record.
        const auto mistyped = VoiceState::fromSnapshotJson(
            QJsonObject{{u"userId"_s, 5}, {u"username"_s, QJsonArray()}, {u"channelId"_s, true}});
        QVERIFY(mistyped);
        QCOMPARE(mistyped->userId, u"5"_s);
        QCOMPARE(mistyped->username, QString());
        QCOMPARE(mistyped->channelId, QString());
    }

    // Text is taken exactly as it stands, with its zeros and spaces, because an identifier is
    // compared and not calculated with. A number is accepted when it is a whole one that fits in
    // 64 bits.
    void identifierIsKeptAsReceived_data()
    {
        QTest::addColumn<QByteArray>("idJson");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("text") << QByteArray(R"("abc-42")") << true << u"abc-42"_s;
        QTest::newRow("text with leading zeros") << QByteArray(R"("007")") << true << u"007"_s;
        QTest::newRow("text with spaces") << QByteArray(R"(" 7 ")") << true << u" 7 "_s;
        QTest::newRow("empty text") << QByteArray(R"("")") << true << QString();
        QTest::newRow("integer") << QByteArray("42") << true << u"42"_s;
        QTest::newRow("negative integer") << QByteArray("-3") << true << u"-3"_s;
        // This is 2^53 + 1, which a double cannot hold; read as a double it would turn into
        // 9007199254740992 and name something else.
        QTest::newRow("integer beyond double precision")
            << QByteArray("9007199254740993") << true << u"9007199254740993"_s;
        QTest::newRow("fraction") << QByteArray("4.5") << false << QString();
        // What counts is the value and not the spelling: 4e2 is the whole number 400, and 42.0 in
        // the next row becomes "42".
        QTest::newRow("integral exponent") << QByteArray("4e2") << true << u"400"_s;
        QTest::newRow("integral with a fraction part") << QByteArray("42.0") << true << u"42"_s;
        // A whole number, but far beyond 64 bits, so it is refused rather than cut off or written
        // with an exponent.
        QTest::newRow("large exponent") << QByteArray("1e300") << false << QString();
        QTest::newRow("beyond 64 bits")
            << QByteArray("123456789012345678901234") << false << QString();
    }

    void identifierIsKeptAsReceived()
    {
        QFETCH(QByteArray, idJson);
        QFETCH(bool, accepted);
        QFETCH(QString, kept);
        // The identifier is pasted in as raw JSON, so the parser sees each number exactly as it is
        // spelled in the row.
        const QByteArray text = R"({"id":)" + idJson + R"(,"username":"a","email":"e"})";
        const QJsonDocument document = QJsonDocument::fromJson(text);
        // Makes sure the text built by the test is valid. Otherwise the refused rows could pass
        // merely because the object came out empty.
        QVERIFY(document.isObject());
        const std::optional<User> user = User::fromJson(document.object());
        QCOMPARE(user.has_value(), accepted);
        if (accepted) {
            QCOMPARE(user->id, kept);
            // Written back as text, so the same identifier reads back equal.
            QCOMPARE(User::fromJson(user->toJson())->id, kept);
        }
    }

    // The one object mixes a usable authorId, the integer 12, with an unusable channelId. A direct
    // message keeps the first as "12", leaves the second empty and still decodes.
    void directMessageReadsRoomFieldsOnlyWhenUsable()
    {
        QJsonObject object{{u"id"_s, u"m1"_s},
                           {u"authorId"_s, 12},
                           {u"channelId"_s, QJsonObject()},
                           {u"authorUsername"_s, u"a"_s},
                           {u"content"_s, u""_s},
                           {u"createdAt"_s, u"not a date"_s}};
        const std::optional<Message> dm = Message::fromDmJson(object);
        QVERIFY(dm);
        QCOMPARE(dm->authorId, u"12"_s);
        QCOMPARE(dm->channelId, QString());
        QCOMPARE(dm->createdAt, u"not a date"_s);
        // The same object fails as a room message, which cannot do without a usable channelId.
        QVERIFY(!Message::fromJson(object));
        // An empty channelId is left out of the encoded object instead of being written as an
        // empty text.
        QVERIFY(!dm->toJson().contains(u"channelId"_s));
    }

    void listFailsOnAnyBadElement_data()
    {
        // The count is the expected length, and -1 means that the whole list must be refused.
        QTest::addColumn<QByteArray>("listJson");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QByteArray("[]") << 0;
        QTest::newRow("two rooms in order")
            << QByteArray(
                   R"([{"id":"b","name":"n","kind":"TEXT"},{"id":"a","name":"n","kind":"VOICE"}])")
            << 2;
        // The first room is valid, but the result is no list at all and not a list of one.
        QTest::newRow("second element bad")
            << QByteArray(R"([{"id":"b","name":"n","kind":"TEXT"},{"id":"a","name":"n"}])") << -1;
        QTest::newRow("element not an object") << QByteArray(R"(["r1"])") << -1;
        QTest::newRow("object instead of a list") << QByteArray(R"({"0":{}})") << -1;
    }

    void listFailsOnAnyBadElement()
    {
        QFETCH(QByteArray, listJson);
        QFETCH(int, count);
        const QJsonDocument document = QJsonDocument::fromJson(listJson);
        // A QJsonDocument holds either an array or an object; this picks the right one, so that
        // the row with an object reaches listFromJson as an object.
        const QJsonValue value =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QString error;
        const std::optional<QList<Room>> rooms = listFromJson<Room>(value, &error);
        QCOMPARE(rooms.has_value(), count >= 0);
        if (!rooms) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(rooms->size(), count);
        // The ids come as "b" and then "a", so a list that had been sorted would fail here.
        if (count == 2)
            QCOMPARE(rooms->at(0).id, u"b"_s);
    }

    void onlineUserIdsKeepIdentifiers()
    {
        // The list may mix texts and integers, and the integer 7 becomes "7".
        const auto ids = idListFromJson(QJsonArray{u"u1"_s, 7});
        QVERIFY(ids);
        // The extra parentheses are needed because the macro would take the comma inside the
        // braces for the start of another argument.
        QCOMPARE(*ids, (QStringList{u"u1"_s, u"7"_s}));
        // One null among the identifiers fails the whole list, as a bad record does in
        // listFromJson.
        QVERIFY(!idListFromJson(QJsonArray{u"u1"_s, QJsonValue::Null}));
        // The 7 that came as a number goes back as text, so a round trip changes the JSON type but
        // not the identifier.
        QCOMPARE(idListToJson(*ids), (QJsonArray{u"u1"_s, u"7"_s}));
    }

    void messageEditTimeIsOptional_data()
    {
        QTest::addColumn<QJsonValue>("editedAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing: not edited") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("null: not edited") << QJsonValue(QJsonValue::Null) << QString();
        // Unlike an identifier, an edit time is not converted from a number: 17 counts as no edit
        // time.
        QTest::newRow("a number: not edited") << QJsonValue(17) << QString();
        QTest::newRow("text") << QJsonValue(u"2026-05-01T10:00:00.000Z"_s)
                              << u"2026-05-01T10:00:00.000Z"_s;
    }

    // An edit time never fails a message, and is written back only when there is one.
    void messageEditTimeIsOptional()
    {
        QFETCH(QJsonValue, editedAt);
        QFETCH(QString, expected);
        QJsonObject wire{{u"id"_s, u"m1"_s},         {u"channelId"_s, u"r1"_s},
                         {u"authorId"_s, u"u1"_s},   {u"authorUsername"_s, u"Ayşe"_s},
                         {u"content"_s, u"selam"_s}, {u"createdAt"_s, u"t"_s}};
        if (!editedAt.isUndefined())
            wire.insert(u"editedAt"_s, editedAt);
        // Room and direct messages must treat the edit time alike. All fields a room message needs
        // are in the object, so both decoders accept it.
        for (const auto decode : {&Message::fromJson, &Message::fromDmJson}) {
            const std::optional<Message> message = decode(wire, nullptr);
            QVERIFY(message);
            QCOMPARE(message->editedAt, expected);
            // The key must be missing for an unedited message; an empty text in its place would be
            // a different wire object.
            QCOMPARE(message->toJson().contains(u"editedAt"_s), !expected.isEmpty());
        }
    }

    // fromJson gives a plain ErrorBody and not an optional one, so a body without a usable text
    // cannot fail; its error is simply empty.
    void errorBodyTextOnlyWhenUsable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << QByteArray(R"({"error":"Geçersiz davet kodu"})")
                              << u"Geçersiz davet kodu"_s;
        QTest::newRow("missing") << QByteArray(R"({"message":"x"})") << QString();
        QTest::newRow("null") << QByteArray(R"({"error":null})") << QString();
        // The number is not turned into "404"; the conversion from integers is for identifiers.
        QTest::newRow("number") << QByteArray(R"({"error":404})") << QString();
        QTest::newRow("array body") << QByteArray(R"(["error"])") << QString();
    }

    void errorBodyTextOnlyWhenUsable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonValue value =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QCOMPARE(ErrorBody::fromJson(value).error, error);
    }

    // A repeated id keeps the entry that came first, and the order of the remaining ones does not
    // change. The room with the number 1 is taken as "1", so the later room with the text "1" is a
    // repeat: ids are compared after conversion.
    void communityKeepsTheFirstRoomAndMemberOfEachId()
    {
        const std::optional<ChannelDetail> detail = ChannelDetail::fromJson(
            QJsonDocument::fromJson(
                R"({"id":"c","name":"n","ownerId":"u","rooms":[)"
                R"({"id":"r1","name":"genel","kind":"TEXT"},{"id":"r2","name":"ses","kind":"VOICE"},)"
                R"({"id":"r1","name":"kopya","kind":"VOICE"},{"id":1,"name":"bir","kind":"TEXT"},)"
                R"({"id":"1","name":"kopya","kind":"TEXT"}],"members":[)"
                R"({"id":"u","username":"ben","role":"owner"},{"id":"u","username":"ben","role":"member"},)"
                R"({"id":"v","username":"o","role":"member"}]})")
                .object());
        QVERIFY(detail);
        QStringList rooms;
        for (const Room &room : detail->rooms)
            rooms.append(room.id + u'=' + room.name);
        // The copies carry other names, so this shows which entry was kept and not just how many.
        // Five rooms come in and three remain.
        QCOMPARE(rooms, (QStringList{u"r1=genel"_s, u"r2=ses"_s, u"1=bir"_s}));
        QStringList members;
        for (const Member &member : detail->members)
            members.append(member.id + u'=' + member.role);
        // The user u comes first as owner and then as member. Keeping the later entry would change
        // the role to member.
        QCOMPARE(members, (QStringList{u"u=owner"_s, u"v=member"_s}));
    }

    // The first room is complete and the second has no kind, so the reason must lead from the list
    // through the element to the field.
    void failureSaysWhichFieldFailed()
    {
        QString error;
        QVERIFY(!ChannelDetail::fromJson(
            QJsonDocument::fromJson(
                R"({"id":"c","name":"n","ownerId":"u","members":[],)"
                R"("rooms":[{"id":"r","name":"n","kind":"TEXT"},{"id":"r2","name":"n"}]})")
                .object(),
            &error));
        // Looks for the three parts separately and leaves the wording between them free. The index
        // counts from zero, so [1] is the second room.
        QVERIFY2(error.contains(u"rooms"_s) && error.contains(u"[1]"_s) &&
                     error.contains(u"kind"_s),
                 qPrintable(error));
    }
};

// The slots are declared in a source file and not in a header, so the .moc output has to be
// included below the class it refers to.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
