/*
 * Keeps one draft per target and sends it through the gateway, or through REST when the gateway
 * does not take it. A gateway send waits in the gatewaySends list until confirmEcho matches it to
 * the user's own message or refuseOldestSend hands its text back. The draft is cleared before the
 * outcome is known, so both failure paths restore it through giveBack.
 */
#include "Composer.h"

#include "ApiClient.h"
#include "GatewayClient.h"
#include "MessageListModel.h"

#include <utility>

namespace zarimok {

namespace {

constexpr qint64 typingNoticeSpacingMs = 1500;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

bool Composer::overLimit(const QString &text)
{
    // Counted as the service counts: code points, so an emoji is one character.
    if (text.size() <= maxCharacters)
        return false;
    qsizetype count = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        // A surrogate pair is two UTF-16 units but one character, so a letter followed by an emoji
        // has size 3 and counts 2. A lone surrogate counts as one.
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++count;
    }
    return count > maxCharacters;
}

Composer::Composer(Route route, Services services, QObject *parent)
    : QObject(parent)
    , m_route(std::move(route))
    , m_services(std::move(services))
{
}

void Composer::storeDraft(const QString &target, const QString &text)
{
    // Empty drafts are removed, so a missing entry and an empty draft mean the same.
    if (text.isEmpty())
        m_drafts.remove(target);
    else
        m_drafts.insert(target, text);
    retarget();
}

void Composer::retarget()
{
    const QString shown = draft();
    // Compared with the last announced text, so a store that leaves the shown draft as it was
    // stays silent.
    if (shown == m_shownDraft)
        return;
    m_shownDraft = shown;
    Q_EMIT draftChanged();
}

void Composer::setDraft(const QString &text)
{
    const QString target = m_route.target();
    storeDraft(target, text);
    if (!m_route.typingNotices)
        return;
    if (target.isEmpty() || isBlank(text))
        return;
    const qint64 now = m_services.clock();
    // After a notice at 0 ms, a change at 1000 ms sends none and one at 1500 ms does. One time
    // serves all targets, so switching target does not restart the spacing.
    if (now - m_lastTypingSentAt < typingNoticeSpacingMs)
        return;
    m_lastTypingSentAt = now;
    m_services.gateway->typing(target);
}

void Composer::send()
{
    const QString target = m_route.target();
    const QString text = draft();
    if (target.isEmpty() || isBlank(text))
        return;
    if (overLimit(text)) {
        m_services.showError(QStringLiteral("Mesaj en fazla 4000 karakter olabilir"));
        return;
    }
    storeDraft(target, {});
    // The route chooses the gateway method. A false result leads to REST, and only accepted sends
    // are queued for an echo or a refusal.
    if ((m_services.gateway->*m_route.viaGateway)(target, text))
        m_services.gatewaySends->append({this, target, text});
    else
        sendThroughRest(target, text);
}

void Composer::sendThroughRest(const QString &target, const QString &text)
{
    // Target and text are captured by value, because the reply may come after this call has
    // returned and the user has moved on.
    m_services.runBusy([=, this](const BusyFinish &finish) {
        (m_services.api->*m_route.viaRest)(m_services.token, target, text, this,
                                           [=, this](const ApiResult<Message> &result) {
                                               if (!result) {
                                                   giveBack(target, text);
                                                   finish(result.failure());
                                                   return;
                                               }
                                               // Shown only where it was sent, not where the user
                                               // went since.
                                               if (m_route.target() == target)
                                                   m_route.shownIn->appendUnique(result.value());
                                               finish(std::nullopt);
                                           });
    });
}

void Composer::giveBack(const QString &target, const QString &text)
{
    const QString typedSince = m_drafts.value(target);
    // Text typed since is kept below the returned one: "hello" coming back after "bye" was typed
    // gives "hello", a line break, then "bye".
    storeDraft(target, typedSince.isEmpty() ? text : text + u'\n' + typedSince);
}

void Composer::confirmEcho(const QString &target, const Message &message, const QString &userId)
{
    if (message.authorId != userId)
        return;
    GatewaySends &sends = *m_services.gatewaySends;
    for (auto it = sends.begin(); it != sends.end(); ++it) {
        // The echo is matched by text, and only the first match goes, so two identical sends need
        // two echoes.
        if (it->composer == this && it->target == target && it->text == message.content) {
            sends.erase(it);
            return;
        }
    }
}

void Composer::refuseOldestSend()
{
    GatewaySends &sends = *m_services.gatewaySends;
    if (sends.isEmpty())
        return;
    // A refusal does not say which send it means, so the longest waiting one is taken. It may
    // belong to another composer, which then gets its own text back.
    const GatewaySend refused = sends.takeFirst();
    refused.composer->giveBack(refused.target, refused.text);
}

} // namespace zarimok
