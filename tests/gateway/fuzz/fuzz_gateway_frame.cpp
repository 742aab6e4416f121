// libFuzzer target for the gateway's inbound frame decoder and its dispatch to the owner's
// callbacks. Built and run only by tools/fuzz-gateway.sh.

#include "GatewayDecoder.h"
#include "GatewayHandlers.h"

#include <cstddef>
#include <cstdint>

using namespace zarimok;

namespace {

// Every callback reads all it is given, so that a bad value inside an event shows up under
// AddressSanitizer rather than passing unseen.
volatile qsizetype sink = 0;

// Adding to the volatile sink forces the reads to happen, since the compiler may not drop them.
// The size comes from the string header and the first character from its buffer, so both get
// touched. An empty string has no first character to read, hence the zero.
void touch(const QString &text)
{
    sink = sink + text.size() + (text.isEmpty() ? 0 : text.front().unicode());
}

void touch(const Message &m)
{
    // The list holds addresses, so the strings are read where they lie in the message and not from
    // copies.
    for (const QString *field :
         {&m.id, &m.channelId, &m.authorId, &m.authorUsername, &m.content, &m.createdAt})
        touch(*field);
}

void touch(const VoiceState &s)
{
    touch(s.channelId);
    touch(s.userId);
    touch(s.username);
    sink = sink + s.micOn + s.deafened;
}

// Sets the optional callbacks as well as the two required ones, so that no decoded event is
// dropped for want of a receiver. The lambdas capture nothing, which lets one set serve every
// input.
GatewayHandlers makeHandlers()
{
    GatewayHandlers h([](const Message &m) { touch(m); },
                      [](const QString &u, const QString &n, const QString &r) {
                          touch(u);
                          touch(n);
                          touch(r);
                      });
    h.onVoiceSnapshot = [](const QList<VoiceState> &states) {
        for (const VoiceState &s : states)
            touch(s);
    };
    h.onOnlineSnapshot = [](const QStringList &ids) {
        for (const QString &id : ids)
            touch(id);
    };
    h.onPresence = [](const QString &u, bool online) {
        touch(u);
        sink = sink + online;
    };
    h.onVoiceJoin = [](const VoiceState &s) { touch(s); };
    h.onVoiceLeave = [](const VoiceState &s) { touch(s); };
    h.onVoiceState = [](const VoiceState &s) { touch(s); };
    h.onDm = [](const QString &c, const Message &m) {
        touch(c);
        touch(m);
    };
    h.onVoiceMeme = [](const QString &c, const QString &u, const QString &n) {
        touch(c);
        touch(u);
        touch(n);
    };
    h.onRoomCreate = [](const QString &c, const Room &r) {
        touch(c);
        touch(r.id);
        touch(r.name);
        touch(r.kind);
        sink = sink + r.unreadCount;
    };
    h.onRoomDelete = [](const QString &c, const QString &r) {
        touch(c);
        touch(r);
    };
    h.onError = [](const QString &e) { touch(e); };
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and reused, which keeps setup cost out of the later runs.
    static const GatewayHandlers handlers = makeHandlers();
    // The bytes are copied because the fuzzer's buffer is neither ours to keep nor
    // zero-terminated. A size of zero gives an empty frame, which is a valid input here.
    const QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    deliverGatewayEvent(decodeGatewayFrame(frame), handlers);
    // Zero tells libFuzzer that the input may join the corpus.
    return 0;
}
