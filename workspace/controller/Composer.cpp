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

Composer::Composer(Route route, Services services, QObject *parent)
    : QObject(parent)
    , m_route(std::move(route))
    , m_services(std::move(services))
{
}

void Composer::setDraft(const QString &text)
{
    if (text != m_draft) {
        m_draft = text;
        Q_EMIT draftChanged();
    }
    if (!m_route.typingNotices)
        return;
    const QString target = m_route.target();
    if (target.isEmpty() || isBlank(text))
        return;
    const qint64 now = m_services.clock();
    if (now - m_lastTypingSentAt < typingNoticeSpacingMs)
        return;
    m_lastTypingSentAt = now;
    m_services.gateway->typing(target);
}

void Composer::send()
{
    const QString target = m_route.target();
    if (target.isEmpty() || isBlank(m_draft))
        return;
    const QString text = std::exchange(m_draft, QString());
    Q_EMIT draftChanged();
    if (!(m_services.gateway->*m_route.viaGateway)(target, text))
        sendThroughRest(target, text);
}

void Composer::sendThroughRest(const QString &target, const QString &text)
{
    m_services.runBusy([=, this](const BusyFinish &finish) {
        (m_services.api->*m_route.viaRest)(
            m_services.token, target, text, this,
            busyStep<Message>(finish, [=, this](const Message &sent) {
                // Shown only where it was sent, not where the user went since.
                if (m_route.target() == target)
                    m_route.shownIn->appendUnique(sent);
                finish(std::nullopt);
            }));
    });
}

} // namespace zarimok
