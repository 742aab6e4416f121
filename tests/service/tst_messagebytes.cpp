// Messages read straight from a reply's or a frame's bytes must be exactly what the document
// path makes of the same bytes; whatever the direct reader leaves to the document path must
// still end as it always did, errors included.
#include "ApiClient.h"
#include "GatewayDecoder.h"
#include "GatewayMessageFrames.h"
#include "MessageBytes.h"
#include "RecordFields.h"
#include "RecordingHttpServer.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

// QTest passes row values through QVariant, so the "shape" column needs this type registered. The
// macro specialises a Qt template and has to stand outside every namespace.
Q_DECLARE_METATYPE(zarimok::MessageShape)

namespace {

// Joins plain text instead of using a JSON writer, so that rows can hold bytes no writer would
// emit. The id is put between quotes unescaped, and extra lands just before the closing brace, so
// it must bring its own leading comma: ,"n":01 gives an object ending in
// "createdAt":"...","n":01}. The tables below find these fixed texts with replace(), so changing
// one here silently turns such a row into the unmodified message.
QByteArray message(const QByteArray &id, const QByteArray &extra = {})
{
    return R"({"id":")" + id +
           R"(","channelId":"room-7","authorId":"user-1","authorUsername":"Ayşe",)"
           R"("content":"Merhaba","createdAt":"2026-12-15T06:10:00.000Z")" +
           extra + '}';
}

// The document path: the body parsed whole, then each record decoded.
std::optional<QList<Message>> throughDocument(const QByteArray &body, MessageShape shape,
                                              QString *error = nullptr)
{
    // Parse failures and record failures both end in nullopt, but they fill error at different
    // places: the first here, the second inside listFromJson.
    QString parseError;
    const std::optional<QJsonValue> value = parseReplyBody(body, &parseError);
    if (!value) {
        // This wording is part of the check: replyMatchesDocument compares it with the detail of
        // the client's own failure, for a reply whose status is 200.
        if (error)
            *error = u"HTTP 200, body is not JSON: "_s + parseError;
        return std::nullopt;
    }
    // The shape picks the decoder. A room message must name its channelId and authorId, while
    // fromDmJson accepts a message without them.
    return shape == MessageShape::Room ? listFromJson<Message>(*value, error)
                                       : listFromJson<Message>(*value, &Message::fromDmJson, error);
}

// The reference for the byte overload of decodeGatewayFrame. It parses first and then hands the
// object to the overload that takes one, so text that is not JSON and JSON that is not an object
// give two different drop reasons: a bare MESSAGE_CREATE is NotJson, [] is NotObject.
GatewayEvent frameThroughDocument(const QByteArray &frame)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame, &error);
    if (error.error != QJsonParseError::NoError)
        return GatewayDropped{GatewayDrop::NotJson};
    if (!document.isObject())
        return GatewayDropped{GatewayDrop::NotObject};
    return decodeGatewayFrame(document.object());
}

// Joins the fields in a fixed order, so a difference in one of them changes the text and a failed
// comparison shows both messages in readable form.
QString describe(const Message &m)
{
    return QStringList{m.id,      m.channelId, m.authorId, m.authorUsername,
                       m.content, m.createdAt, m.editedAt}
        .join(u'|');
}

// An event as text: the kind, and every field of the kinds a message frame can become.
QString describe(const GatewayEvent &event)
{
    // The variant's index comes first, so events of different kinds give different texts. For a
    // kind without a branch below, such as the one PRESENCE_JOIN becomes, the index is all that
    // gets compared.
    QString text = QString::number(event.index());
    if (const auto *e = std::get_if<MessageEvent>(&event))
        text += u' ' + describe(e->message);
    else if (const auto *e = std::get_if<DmEvent>(&event))
        text += u' ' + e->conversationId + u' ' + describe(e->message);
    else if (const auto *e = std::get_if<MessageUpdateEvent>(&event))
        text += u' ' + e->conversationId + u' ' + describe(e->message);
    else if (const auto *e = std::get_if<GatewayDropped>(&event))
        text += u' ' + QString::number(int(e->reason));
    return text;
}

// One valid reply's bytes with `count` messages, each a little different.
QByteArray sampleReply(int count)
{
    // Odd messages carry an edit time and a nested unknown field, even ones a null editedAt, so
    // neighbouring records take different ways through the reader. sampleReply(0) would give [].
    QByteArray body = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += message("m" + QByteArray::number(i),
                        i % 2 ? R"(,"editedAt":"2026-12-15T06:11:00Z","x":[1,{"y":null}])"
                              : R"(,"editedAt":null)");
    }
    return body + ']';
}

} // namespace

// Each table row states whether the direct reader must take the input. Without that column, a
// reader that refused everything would still pass, because the document path would answer every
// row.
class TestMessageBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyMatchesDocument_data();
    void replyMatchesDocument();
    void repeatedTextsShareOneString();
    void frameMatchesDocument_data();
    void frameMatchesDocument();
    void mutatedRepliesAndFramesMatchDocument();
    void largeMessagePagesArriveAsTheirRecords_data();
    void largeMessagePagesArriveAsTheirRecords();
};

void TestMessageBytes::replyMatchesDocument_data()
{
    // Most rows start from a valid message and change one place in it, so a failing row points at
    // a single rule.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<MessageShape>("shape");
    // Whether the direct reader reads it rather than leaving it to the document path.
    QTest::addColumn<bool>("direct");

    const auto room = MessageShape::Room;
    const auto dm = MessageShape::Direct;
    const QByteArray two = '[' + message("a") + ',' + message("b") + ']';
    QTest::newRow("normal") << two << room << true;
    // The replaced colons include those inside createdAt, which becomes 2026-12-15T06 : 10 :
    // 00.000Z; it is kept as text, so this does no harm. The commas all stand between fields, so
    // no raw newline ends up inside a text.
    QTest::newRow("white space everywhere")
        << QByteArray(" \r\n[ \t" + message("a").replace(",", " ,\n ").replace(":", " : ") + " , " +
                      message("b") + " ]\n ")
        << room << true;
    QTest::newRow("empty array") << QByteArray("[]") << room << true;
    QTest::newRow("empty array with space") << QByteArray("[ ]") << dm << true;
    QTest::newRow("escapes") << QByteArray(R"([{"id":"e\"1\\","channelId":"r\/1","authorId":"u",)"
                                           R"("authorUsername":"\u00c7a\u011f\u0131","content":)"
                                           R"("a\nb\tc\r\b\f\u0000\u20ac","createdAt":"t"}])")
                             << room << true;
    // The two halves must join into one code point, U+1F600, which a QString holds as two UTF-16
    // units.
    QTest::newRow("surrogate pair escape")
        << '[' + message("a").replace("Merhaba", R"(\ud83d\ude00 g\u00fcl)") + ']' << room << true;
    // A false here does not say that the reply fails. It says that the direct reader gives up and
    // the client's answer is the document path's, whatever that is.
    QTest::newRow("lone high surrogate")
        << '[' + message("a").replace("Merhaba", R"(\ud83d x)") + ']' << room << false;
    QTest::newRow("lone low surrogate")
        << '[' + message("a").replace("Merhaba", R"(\ude00)") + ']' << room << false;
    QTest::newRow("unknown escape")
        << '[' + message("a").replace("Merhaba", R"(\x41)") + ']' << room << false;
    // The last four bytes are U+10FFFF, the highest code point, so the row covers the upper end of
    // the four-byte range.
    QTest::newRow("raw unicode, two to four bytes")
        << '[' + message("a").replace("Merhaba", "çğış € 中文 😀 \xf4\x8f\xbf\xbf") + ']' << room
        << true;
    // U+FFFF is a noncharacter but its UTF-8 is well formed, so it has to pass, unlike the
    // malformed sequences in the rows that follow.
    QTest::newRow("noncharacter U+FFFF raw")
        << '[' + message("a").replace("Merhaba", "\xef\xbf\xbf") + ']' << room << true;
    QTest::newRow("bad UTF-8 byte")
        << '[' + message("a").replace("Merhaba", "a\xff") + ']' << room << false;
    // These two bytes would spell a slash, which fits in one byte; UTF-8 forbids the longer form.
    QTest::newRow("overlong UTF-8")
        << '[' + message("a").replace("Merhaba", "\xc0\xaf") + ']' << room << false;
    // These bytes would be U+D800, half of a surrogate pair, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate")
        << '[' + message("a").replace("Merhaba", "\xed\xa0\x80") + ']' << room << false;
    // The lead byte announces three bytes, but the closing quote follows the second. A reader that
    // trusted the lead byte would swallow the quote and run on past the end of the text.
    QTest::newRow("UTF-8 cut short")
        << '[' + message("a").replace("Merhaba", "\xe2\x82") + ']' << room << false;
    QTest::newRow("raw control character")
        << '[' + message("a").replace("Merhaba", "a\x01") + ']' << room << false;
    QTest::newRow("edited") << '[' + message("a", R"(,"editedAt":"2026-12-16T00:00:00Z")") + ']'
                            << room << true;
    QTest::newRow("editedAt null")
        << '[' + message("a", R"(,"editedAt":null)") + ']' << room << true;
    // The edit time is optional, so a value of another type counts as not edited and does not
    // force the document path.
    QTest::newRow("editedAt a number")
        << '[' + message("a", R"(,"editedAt":12)") + ']' << room << true;
    QTest::newRow("editedAt an object")
        << '[' + message("a", R"(,"editedAt":{"at":"x"})") + ']' << room << true;
    // Unknown values are skipped, yet the reader still has to walk through them correctly to find
    // the next key. The numbers here, -0.5 and 0, are of a form it takes; the rows below show
    // forms it leaves alone.
    QTest::newRow("unknown fields of every kind")
        << '[' +
               message("a", R"(,"n":-0.5,"z":0,"t":true,"f":false,"u":null,"o":{"k":[1,2,{}]},)"
                            R"("a":[],"s":"\u00e7")") +
               ']'
        << room << true;
    // This is valid JSON in a field that is ignored, so the message is still delivered. Only the
    // way there differs.
    QTest::newRow("unknown field with exponent")
        << '[' + message("a", R"(,"n":1e5)") + ']' << room << false;
    QTest::newRow("unknown field, long number")
        << '[' + message("a", R"(,"n":12345678901234567890)") + ']' << room << false;
    // JSON allows no leading zero, so skipping digits carelessly would accept a body that the
    // document parser refuses.
    QTest::newRow("unknown field, bad number")
        << '[' + message("a", R"(,"n":01)") + ']' << room << false;
    // Forty nested arrays are valid JSON but deeper than the direct reader follows.
    QTest::newRow("unknown field nested deep")
        << '[' + message("a", ",\"d\":" + QByteArray(40, '[') + QByteArray(40, ']')) + ']' << room
        << false;
    // Identifiers may arrive as integers, and the document path turns 42 into the text "42". The
    // direct reader leaves that conversion to it.
    QTest::newRow("id as number") << '[' + message("a").replace(R"("a")", "42") + ']' << room
                                  << false;
    QTest::newRow("content as number")
        << '[' + message("a").replace(R"("Merhaba")", "5") + ']' << room << false;
    QTest::newRow("content null") << '[' + message("a").replace(R"("Merhaba")", "null") + ']'
                                  << room << false;
    QTest::newRow("room without channelId")
        << '[' + message("a").replace(R"("channelId":"room-7",)", "") + ']' << room << false;
    QTest::newRow("room, channelId null")
        << '[' + message("a").replace(R"("room-7")", "null") + ']' << room << false;
    // The same bytes are refused directly as a room message a few rows up. Here the shape alone
    // makes them acceptable.
    QTest::newRow("direct without channelId")
        << '[' + message("a").replace(R"("channelId":"room-7",)", "") + ']' << dm << true;
    QTest::newRow("direct, authorId null")
        << '[' + message("a").replace(R"("user-1")", "null") + ']' << dm << true;
    QTest::newRow("direct, channelId a number")
        << '[' + message("a").replace(R"("room-7")", "7") + ']' << dm << false;
    QTest::newRow("missing content")
        << '[' + message("a").replace(R"("content":"Merhaba",)", "") + ']' << room << false;
    // By handing back a repeated key, the direct reader needs no rule of its own about which of
    // the two values wins.
    QTest::newRow("field given twice")
        << '[' + message("a", R"(,"content":"iki")") + ']' << room << false;
    // The key decodes to content, so the message gives that field twice. Compared by its raw bytes
    // it would pass for an unknown field and the second value would go unnoticed.
    QTest::newRow("key with an escape")
        << '[' + message("a", R"(,"\u0063ontent":"x")") + ']' << room << false;
    QTest::newRow("element not an object") << QByteArray(R"([1])") << room << false;
    QTest::newRow("not an array") << message("a") << room << false;
    QTest::newRow("empty body") << QByteArray() << room << false;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" + two) << room << false;
    // The last nine bytes are 0.000Z"}] so the cut falls inside the createdAt text of the second
    // message.
    QTest::newRow("truncated") << two.left(two.size() - 9) << room << false;
    // Keeps the opening bracket, the first message and the comma, so the body ends exactly where
    // another element must start.
    QTest::newRow("truncated after a comma") << two.left(message("a").size() + 2) << room << false;
    const QByteArray escapeAtEnd = '[' + message("a").replace("Merhaba", R"(a\n)");
    // The message holds no other backslash, so indexOf finds the one just put in, and the body
    // ends right on it. A reader that looks at the next byte without checking the length would
    // read past the end.
    QTest::newRow("cut inside an escape")
        << escapeAtEnd.left(escapeAtEnd.indexOf('\\') + 1) << room << false;
    QTest::newRow("trailing comma") << QByteArray('[' + message("a") + ",]") << room << false;
    QTest::newRow("trailing garbage") << QByteArray(two + " x") << room << false;
    QTest::newRow("two arrays") << QByteArray(two + two) << room << false;
    // Each ş takes two bytes, so this one text is 1,200,000 bytes long and becomes 600,000
    // characters.
    QTest::newRow("huge content") << '[' +
                                         message("a").replace("Merhaba",
                                                              QByteArray("ş").repeated(600'000)) +
                                         ']'
                                  << room << true;
    QTest::newRow("many messages") << sampleReply(300) << room << true;
}

void TestMessageBytes::replyMatchesDocument()
{
    QFETCH(QByteArray, body);
    QFETCH(MessageShape, shape);
    QFETCH(bool, direct);

    QString documentError;
    const std::optional<QList<Message>> expected = throughDocument(body, shape, &documentError);
    const std::optional<QList<Message>> read = messagesFromJsonBytes(body, shape);
    // Checks the path before the result, so a reader that becomes stricter or laxer fails the row
    // even where the delivered answer stays the same.
    QCOMPARE(read.has_value(), direct);
    if (read) {
        // Bytes that the direct reader accepts must be acceptable to the document path too. This
        // also guards the dereference of expected below.
        QVERIFY(expected);
        QCOMPARE(*read, *expected);
    }

    // What the client delivers, whichever path read it.
    const ApiResult<QList<Message>> delivered = ApiClient::decodeMessagesReply(200, body, shape);
    QCOMPARE(delivered.ok(), expected.has_value());
    if (expected) {
        QCOMPARE(delivered.value(), *expected);
    } else {
        QCOMPARE(delivered.failure().kind(), ApiFailure::Kind::BadReply);
        QCOMPARE(delivered.failure().detail(), documentError);
    }
}

// Equal constData() pointers prove that two QStrings share one buffer. The list is read through a
// const reference, because non-const access could detach it.
void TestMessageBytes::repeatedTextsShareOneString()
{
    // Two alternating authors whose names start alike, one of them beyond ASCII.
    QByteArray body = "[";
    // Even messages come from user-1, Ayşe, and odd ones from user-2, Ayşegül. The authors
    // alternate, so remembering just the previous message's texts would share nothing, and
    // matching only the start of a name would confuse the two.
    for (int i = 0; i < 6; ++i) {
        body += (i ? "," : "") + message("m" + QByteArray::number(i))
                                     .replace("user-1", i % 2 ? "user-2" : "user-1")
                                     .replace("Ayşe", i % 2 ? "Ayşegül" : "Ayşe");
    }
    body += ']';
    const std::optional<QList<Message>> read = messagesFromJsonBytes(body, MessageShape::Room);
    QVERIFY(read);
    QCOMPARE(*read, *throughDocument(body, MessageShape::Room));
    const QList<Message> &m = *read;
    QCOMPARE(m.at(4).authorUsername, u"Ayşe"_s);
    QCOMPARE(m.at(5).authorUsername, u"Ayşegül"_s);
    // Messages 4 and 0 have the same author, as do 5, 3 and 1. The channel is the same in all six,
    // so it is shared across authors as well.
    QCOMPARE(m.at(4).authorUsername.constData(), m.at(0).authorUsername.constData());
    QCOMPARE(m.at(5).authorUsername.constData(), m.at(1).authorUsername.constData());
    QCOMPARE(m.at(5).authorId.constData(), m.at(3).authorId.constData());
    QCOMPARE(m.at(5).channelId.constData(), m.at(0).channelId.constData());
    // Each message's own text is its own.
    QVERIFY(m.at(0).id.constData() != m.at(2).id.constData());
}

void TestMessageBytes::frameMatchesDocument_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("direct");

    // Built from message(), so a frame row can spoil the inner message with the same replacements
    // as the reply rows.
    const QByteArray create = R"({"op":"MESSAGE_CREATE","message":)" + message("a") + '}';
    QTest::newRow("create") << create << true;
    // With the op last, the reader meets the message before it knows which event it belongs to, so
    // it cannot rely on the order of the keys.
    QTest::newRow("create, op last")
        << QByteArray(R"({"message":)" + message("a") + R"(,"op":"MESSAGE_CREATE"})") << true;
    QTest::newRow("create, unknown fields")
        << QByteArray(R"({"op":"MESSAGE_CREATE","seq":3,"meta":{"a":[true]},"message":)" +
                      message("a", R"(,"reactions":[])") + '}')
        << true;
    QTest::newRow("create without channelId")
        << QByteArray(R"({"op":"MESSAGE_CREATE","message":)" +
                      message("a").replace(R"("channelId":"room-7",)", "") + '}')
        << false;
    QTest::newRow("create without message") << QByteArray(R"({"op":"MESSAGE_CREATE"})") << false;
    QTest::newRow("create, message twice")
        << QByteArray(R"({"op":"MESSAGE_CREATE","message":)" + message("a") + R"(,"message":)" +
                      message("b") + '}')
        << false;
    // The op decides the kind of event, so a frame with two of them goes to the document path,
    // like one with two messages.
    QTest::newRow("create, op twice")
        << QByteArray(R"({"op":"MESSAGE_CREATE","op":"TYPING_START","message":)" + message("a") +
                      '}')
        << false;
    QTest::newRow("direct message")
        << QByteArray(R"({"op":"DM_CREATE","conversationId":"c1","message":)" +
                      message("a").replace(R"("channelId":"room-7",)", "") + '}')
        << true;
    QTest::newRow("direct message without conversation")
        << QByteArray(R"({"op":"DM_CREATE","message":)" + message("a") + '}') << false;
    // An empty conversationId is treated like a missing one: the direct reader does not make a
    // direct message from it.
    QTest::newRow("direct message, empty conversation")
        << QByteArray(R"({"op":"DM_CREATE","conversationId":"","message":)" + message("a") + '}')
        << false;
    QTest::newRow("direct message, conversation a number")
        << QByteArray(R"({"op":"DM_CREATE","conversationId":9,"message":)" + message("a") + '}')
        << false;
    QTest::newRow("update of a room message")
        << QByteArray(R"({"op":"MESSAGE_UPDATE","message":)" +
                      message("a", R"(,"editedAt":"2026-12-16T00:00:00Z")") + '}')
        << true;
    // The escape decodes to "c1", so a conversationId is unescaped like other values. With a
    // conversation named, the message is read as a direct one and its null channelId does not
    // matter.
    QTest::newRow("update of a direct message")
        << QByteArray(R"({"op":"MESSAGE_UPDATE","conversationId":"c\u0031","message":)" +
                      message("a").replace(R"("room-7")", "null") + '}')
        << true;
    QTest::newRow("update, conversation null")
        << QByteArray(R"({"op":"MESSAGE_UPDATE","conversationId":null,"message":)" + message("a") +
                      '}')
        << true;
    QTest::newRow("another op") << QByteArray(R"({"op":"PRESENCE_JOIN","userId":"u1"})") << false;
    QTest::newRow("op not text") << QByteArray(R"({"op":3,"message":)" + message("a") + '}')
                                 << false;
    // The escape stands for C, so the document path sees an ordinary MESSAGE_CREATE. The direct
    // reader does not unescape the op and hands the frame over.
    QTest::newRow("op with an escape")
        << QByteArray(R"({"op":"MESSAGE_\u0043REATE","message":)" + message("a") + '}') << false;
    QTest::newRow("no op") << QByteArray(R"({"message":)" + message("a") + '}') << false;
    QTest::newRow("empty object") << QByteArray("{}") << false;
    QTest::newRow("array") << QByteArray("[]") << false;
    // Drops both closing braces, the message's and the frame's, so the message itself is
    // unfinished.
    QTest::newRow("truncated") << create.left(create.size() - 2) << false;
    QTest::newRow("trailing garbage") << QByteArray(create + "}") << false;
    QTest::newRow("bad UTF-8") << QByteArray(create).replace("Merhaba", "\x80") << false;
    QTest::newRow("not JSON") << QByteArray("MESSAGE_CREATE") << false;
}

void TestMessageBytes::frameMatchesDocument()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, direct);

    // Both calls below get the same object, so the second decodes with whatever texts the first
    // one left in it, and the event must come out the same.
    RecentMessageTexts recent;
    QCOMPARE(decodeMessageFrameBytes(frame, recent).has_value(), direct);
    QCOMPARE(describe(decodeGatewayFrame(frame, recent)), describe(frameThroughDocument(frame)));
}

// Feeds both paths the same damaged bytes and demands the same outcome, without stating what that
// outcome is. It reaches combinations the tables do not list.
void TestMessageBytes::mutatedRepliesAndFramesMatchDocument()
{
    // Bytes that steer a JSON reader somewhere else: structure, escapes, UTF-8 leads.
    static const QByteArray steering = "{}[],:\"\\/u0n1e-.tf \x80\xc3\xe2\xf0\xff";
    const QByteArray reply = sampleReply(4);
    const QByteArray frame = R"({"op":"MESSAGE_CREATE","message":)" +
                             message("a", R"(,"editedAt":"x\u00e7","o":[1.5,{}])") + '}';
    // The fixed seed gives the same sequence in every run, so a failing mutation can be
    // reproduced.
    QRandomGenerator random(20261215);
    // Kept for the whole run, so a text wrongly remembered from a damaged frame would show up in a
    // later one.
    RecentMessageTexts recent;
    int readDirectly = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray mutated = round % 2 ? reply : frame;
        // Makes one to three edits. Truncating at position 0 empties the array, and then there is
        // no position left to pick, so the loop stops early.
        for (int edits = 1 + random.bounded(3); edits > 0 && !mutated.isEmpty(); --edits) {
            const qsizetype at = random.bounded(mutated.size());
            const char byte = steering.at(random.bounded(steering.size()));
            switch (random.bounded(4)) {
            case 0:
                mutated[at] = byte;
                break;
            case 1:
                mutated.insert(at, byte);
                break;
            case 2:
                mutated.remove(at, 1);
                break;
            default:
                mutated.truncate(at);
                break;
            }
        }
        if (round % 2) {
            // Read in the Direct shape, which also accepts messages whose channelId or authorId
            // key was damaged into an unknown one. More mutations therefore reach the comparison.
            const std::optional<QList<Message>> read =
                messagesFromJsonBytes(mutated, MessageShape::Direct);
            // A refused reply has no direct result to compare. Frames are compared in every one of
            // their rounds, because decodeGatewayFrame falls back by itself.
            if (!read)
                continue;
            ++readDirectly;
            const std::optional<QList<Message>> expected =
                throughDocument(mutated, MessageShape::Direct);
            QVERIFY2(expected && *read == *expected, mutated.constData());
        } else {
            // Adds one for a frame read directly and zero otherwise. The total guards the test
            // against passing without the direct reader accepting anything.
            readDirectly += decodeMessageFrameBytes(mutated, recent).has_value();
            QVERIFY2(describe(decodeGatewayFrame(mutated, recent)) ==
                         describe(frameThroughDocument(mutated)),
                     mutated.constData());
        }
    }
    // Some mutations (inside a text, an unknown value) leave valid input for the direct reader.
    QVERIFY(readDirectly > 0);
}

// Pages big enough to be read on the decoding thread, straight from their bytes where the
// direct reader can: the records that arrive are the document path's, and a page it leaves to
// that path ends as that path ends it.
void TestMessageBytes::largeMessagePagesArriveAsTheirRecords_data()
{
    // In this table the column chooses the kind of page requested, direct messages or a room's,
    // and not which reader takes the bytes.
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<bool>("ok");

    const QByteArray plain = R"({"id":"last","channelId":"r1","authorId":"u1",)"
                             R"("authorUsername":"Ayşe","content":"son","createdAt":"t"})";
    QTest::newRow("room page") << false << plain << true;
    QTest::newRow("direct page") << true << QByteArray(plain).replace(R"("channelId":"r1",)", "")
                                 << true;
    // The document path accepts 42 as an identifier, so the page succeeds. The number sits in the
    // last record, so the direct reader has gone through the whole page before it gives up, and
    // the records it had already read must not be delivered as well.
    QTest::newRow("room page whose last id is a number")
        << false << QByteArray(plain).replace(R"("last")", "42") << true;
    // One message without its author fails the whole page, however many good ones come before it.
    QTest::newRow("room page whose last message names no author")
        << false << QByteArray(plain).replace(R"("authorId":"u1",)", "") << false;
}

void TestMessageBytes::largeMessagePagesArriveAsTheirRecords()
{
    QFETCH(bool, direct);
    QFETCH(QByteArray, last);
    QFETCH(bool, ok);

    QByteArray body = "[";
    // Adds messages until the body reaches the size that counts as large. Each one ends with a
    // comma, so the row's last record can follow directly and close the list.
    for (int i = 0; body.size() < largeReplyBytes; ++i) {
        const QJsonObject filler{{u"id"_s, u"m%1"_s.arg(i)},
                                 {u"channelId"_s, u"r1"_s},
                                 {u"authorId"_s, u"u2"_s},
                                 {u"authorUsername"_s, u"Mehmet"_s},
                                 {u"content"_s, u"Akşam \"görüşürüz\"\n"_s},
                                 {u"createdAt"_s, u"2026-12-15T06:10:00Z"_s}};
        body += QJsonDocument(filler).toJson(QJsonDocument::Compact) + ',';
    }
    body += last + ']';
    // Declared before the client, so it is destroyed after it.
    RecordingHttpServer server;
    QVERIFY(server.origin().isValid());
    server.setReply({200, {{"Content-Type", "application/json"}}, body});
    ApiClient client(server.origin());
    // Stays empty until the callback runs, which tells an answer that has not come yet from one
    // that reports a failure.
    std::optional<ApiResult<QList<Message>>> delivered;
    const auto keep = [&delivered](const ApiResult<QList<Message>> &result) { delivered = result; };
    if (direct)
        client.listDmMessages(u"t"_s, u"d1"_s, this, keep);
    else
        client.listMessages(u"t"_s, u"r1"_s, this, keep);
    // Runs the event loop while it waits; the request and the callback need that to make progress.
    QTRY_VERIFY(delivered);

    QCOMPARE(delivered->ok(), ok);
    // The expected list comes from the bytes that were sent, not from the client, so a mistake
    // shared by the client's two paths does not hide here.
    const QJsonValue parsed = QJsonDocument::fromJson(body).array();
    const std::optional<QList<Message>> expected =
        direct ? listFromJson<Message>(parsed, &Message::fromDmJson)
               : listFromJson<Message>(parsed);
    QCOMPARE(expected.has_value(), ok);
    if (ok)
        QCOMPARE(delivered->value(), *expected);
    else
        QCOMPARE(delivered->failure().kind(), ApiFailure::Kind::BadReply);
}

// Creates a QCoreApplication, which gives the network test its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestMessageBytes)
#include "tst_messagebytes.moc"
