#include "Composer.h"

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

Composer::Composer(Route route, BusyRunner runBusy, std::function<qint64()> clock, QObject *parent)
    : QObject(parent)
    , m_route(std::move(route))
    , m_runBusy(std::move(runBusy))
    , m_clock(std::move(clock))
{
}

void Composer::setDraft(const QString &text)
{
    if (text != m_draft) {
        m_draft = text;
        Q_EMIT draftChanged();
    }
    if (!m_route.typing)
        return;
    const QString target = m_route.target();
    if (target.isEmpty() || isBlank(text))
        return;
    const qint64 now = m_clock();
    if (now - m_lastTypingSentAt < typingNoticeSpacingMs)
        return;
    m_lastTypingSentAt = now;
    m_route.typing(target);
}

void Composer::send()
{
    const QString target = m_route.target();
    if (target.isEmpty() || isBlank(m_draft))
        return;
    const QString text = std::exchange(m_draft, QString());
    Q_EMIT draftChanged();
    if (!m_route.viaGateway(target, text))
        sendThroughRest(target, text);
}

void Composer::sendThroughRest(const QString &target, const QString &text)
{
    m_runBusy([=, this](const BusyFinish &finish) {
        m_route.viaRest(target, text, this,
                        busyStep<Message>(finish, [=, this](const Message &sent) {
                            // Shown only where it was sent, not where the user went since.
                            if (m_route.target() == target)
                                m_route.shownIn->appendUnique(sent);
                            finish(std::nullopt);
                        }));
    });
}

} // namespace zarimok
