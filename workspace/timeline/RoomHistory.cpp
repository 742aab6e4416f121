#include "RoomHistory.h"

#include "MessageListModel.h"
#include "WorkspaceLogging.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zarimok {

namespace {

// The page in the service's order, with every held message that the page does not list kept
// right after the listed message that came before it in the held list (those before any
// listed message stay in front). So older history the page does not reach stays in front,
// and local arrivals stay where they were, whatever the number of messages.
QList<Message> mergedInPlace(const QList<Message> &held, const QList<Message> &page)
{
    QSet<QString> listed;
    for (const Message &message : page)
        listed.insert(message.id);
    QList<Message> front;
    QHash<QString, QList<Message>> after;
    QString previousListed;
    for (const Message &message : held) {
        if (listed.contains(message.id))
            previousListed = message.id;
        else if (previousListed.isEmpty())
            front.append(message);
        else
            after[previousListed].append(message);
    }
    QList<Message> merged = front;
    merged.reserve(held.size() + page.size());
    for (const Message &message : page) {
        merged.append(message);
        merged.append(after.value(message.id));
    }
    return merged;
}

bool sharesAny(const QList<Message> &held, const QList<Message> &page)
{
    QSet<QString> heldIds;
    for (const Message &message : held)
        heldIds.insert(message.id);
    return std::any_of(page.cbegin(), page.cend(),
                       [&](const Message &message) { return heldIds.contains(message.id); });
}

qsizetype indexOfId(const QList<Message> &messages, const QString &id)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

RoomHistory::RoomHistory(MessageListModel *messages, QObject *parent, HistoryBounds bounds)
    : QObject(parent)
    , m_messages(messages)
    , m_pageSize(bounds.pageSize)
    , m_maxHeld(bounds.maxHeld)
{
}

void RoomHistory::open(PageFetch fetch)
{
    ++m_generation;
    m_fetch = std::move(fetch);
    m_loadingOlder = m_loadingNewer = m_startReached = m_pagingStopped = false;
    m_readerAtBottom = true;
    m_error.clear();
    m_droppedNewer.clear();
    m_arrivedSinceOpen.clear();
    m_firstUnreadId.clear();
    m_messages->setFirstUnreadId({});
    m_newBelowCount = 0;
    Q_EMIT pagingChanged();
    Q_EMIT unreadChanged();
}

void RoomHistory::close()
{
    open({});
    m_messages->clear();
}

void RoomHistory::showNewest(const QList<Message> &page, int asked, int unreadCount,
                             const QString &ownUserId)
{
    m_ownUserId = ownUserId;
    // Told before the rows come: the room's start above them is laid out with them.
    m_startReached = page.size() < asked;
    Q_EMIT pagingChanged();
    QList<Message> shown = page;
    QSet<QString> listed;
    for (const Message &message : page)
        listed.insert(message.id);
    for (const Message &message : std::as_const(m_arrivedSinceOpen)) {
        if (!listed.contains(message.id))
            shown.append(message);
    }
    m_arrivedSinceOpen.clear();

    // Set before the rows come, so that they are laid out once, with the line in its place.
    m_firstUnreadId.clear();
    for (qsizetype i = shown.size() - 1; i >= 0 && unreadCount > 0; --i) {
        if (shown.at(i).authorId == ownUserId)
            continue;
        m_firstUnreadId = shown.at(i).id;
        --unreadCount;
    }
    m_messages->setFirstUnreadId(m_firstUnreadId);
    m_messages->replaceAll(shown);
    notePeak();
    Q_EMIT unreadChanged();
}

QStringList RoomHistory::mergeNewest(const QList<Message> &page)
{
    QStringList added;
    // Far back in the history the newest are not held: they come when the reader goes down.
    if (!newestHeld())
        return added;
    for (const Message &message : page) {
        if (!m_messages->contains(message.id))
            added.append(message.id);
    }
    if (!page.isEmpty() && m_messages->rowCount() > 0 && !sharesAny(m_messages->rows(), page)) {
        // More was missed than one page holds: what lies between is fetched on the way down.
        m_droppedNewer.append(DroppedStretch{});
        Q_EMIT pagingChanged();
        return {};
    }
    m_messages->replaceAll(mergedInPlace(m_messages->rows(), page));
    notePeak();
    return added;
}

void RoomHistory::arrive(const Message &message)
{
    arriveAll({message});
}

void RoomHistory::arriveAll(const QList<Message> &messages)
{
    if (m_fetch)
        m_arrivedSinceOpen.append(messages);
    if (newestHeld()) {
        m_messages->appendUniqueRows(messages);
        notePeak();
    }
    if (m_readerAtBottom && newestHeld())
        return;
    const auto others = std::count_if(messages.cbegin(), messages.cend(), [this](const Message &m) {
        return m.authorId != m_ownUserId;
    });
    if (others > 0)
        setNewBelowCount(m_newBelowCount + int(others));
}

void RoomHistory::loadOlder()
{
    if (!m_fetch || m_loadingOlder || m_startReached || m_pagingStopped ||
        m_messages->rowCount() == 0)
        return;
    m_loadingOlder = true;
    Q_EMIT pagingChanged();
    m_fetch({m_messages->at(0).id, m_pageSize}, this,
            forThisTimeline([this](const ApiResult<QList<Message>> &reply) {
                m_loadingOlder = false;
                if (reply)
                    olderArrived(reply.value());
                else
                    failed(reply.failure());
            }));
}

void RoomHistory::olderArrived(const QList<Message> &page)
{
    m_error.clear();
    if (sharesAny(m_messages->rows(), page)) {
        qCWarning(lcWorkspace) << "The service answered a page of older messages with messages"
                                  " already shown; loading older history stops.";
        m_pagingStopped = true;
        Q_EMIT pagingChanged();
        return;
    }
    m_startReached = page.size() < m_pageSize;
    m_messages->insertUnique(0, page);
    notePeak();
    dropNewestBeyondBound();
    Q_EMIT pagingChanged();
}

void RoomHistory::loadNewer()
{
    if (!m_fetch || m_loadingNewer || newestHeld() || m_messages->rowCount() == 0)
        return;
    m_loadingNewer = true;
    Q_EMIT pagingChanged();
    const qsizetype beyond = m_droppedNewer.size() - 2;
    fetchNewer(beyond >= 0 ? m_droppedNewer.at(beyond).firstId : QString(), {});
}

void RoomHistory::fetchNewer(const QString &beforeId, QList<Message> collected)
{
    m_fetch({beforeId, m_pageSize}, this,
            forThisTimeline([this, collected](const ApiResult<QList<Message>> &reply) {
                if (reply) {
                    newerArrived(reply.value(), collected);
                } else {
                    m_loadingNewer = false;
                    failed(reply.failure());
                }
            }));
}

// The page ends where the next dropped stretch starts (or is the newest). Where it reaches
// back to the held messages, what comes after them joins the model; otherwise the page is
// kept and the one before it asked for.
void RoomHistory::newerArrived(const QList<Message> &page, QList<Message> collected)
{
    const Message &lastHeld = m_messages->at(m_messages->rowCount() - 1);
    const QString stretchStart = m_droppedNewer.last().firstId;
    qsizetype from = indexOfId(page, lastHeld.id);
    if (from >= 0)
        ++from;
    else if (!stretchStart.isEmpty())
        from = indexOfId(page, stretchStart);
    // A page shorter than asked holds the first message; one that starts no later than the
    // last held message (which may have been deleted) reaches back to it.
    const bool reachesBack =
        from >= 0 || page.size() < m_pageSize || page.first().createdAt <= lastHeld.createdAt;
    if (!reachesBack) {
        const QString before = page.first().id;
        fetchNewer(before, page + collected);
        return;
    }
    QList<Message> newer;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < page.size(); ++i) {
        if (from >= 0 || page.at(i).createdAt >= lastHeld.createdAt)
            newer.append(page.at(i));
    }
    newer += collected;
    m_loadingNewer = false;
    m_error.clear();
    m_droppedNewer.removeLast();
    m_messages->insertUnique(m_messages->rowCount(), newer);
    notePeak();
    dropOldestBeyondBound();
    if (newestHeld() && m_readerAtBottom)
        setNewBelowCount(0);
    Q_EMIT pagingChanged();
}

void RoomHistory::dropNewestBeyondBound()
{
    while (m_messages->rowCount() > m_maxHeld) {
        const qsizetype count = std::min<qsizetype>(m_pageSize, m_messages->rowCount() - m_maxHeld);
        const qsizetype first = m_messages->rowCount() - count;
        m_droppedNewer.append({m_messages->at(first).id, count});
        m_messages->removeRange(first, count);
    }
}

void RoomHistory::dropOldestBeyondBound()
{
    const qsizetype excess = m_messages->rowCount() - m_maxHeld;
    if (excess <= 0)
        return;
    m_messages->removeRange(0, excess);
    m_startReached = false;
}

void RoomHistory::setReaderAtBottom(bool atBottom)
{
    m_readerAtBottom = atBottom;
    if (atBottom && newestHeld())
        setNewBelowCount(0);
}

void RoomHistory::jumpToLatest()
{
    Q_EMIT readRequested();
    m_firstUnreadId.clear();
    m_messages->setFirstUnreadId({});
    setNewBelowCount(0);
    if (newestHeld() || !m_fetch)
        return;
    ++m_generation;
    m_loadingOlder = false;
    m_loadingNewer = true;
    Q_EMIT pagingChanged();
    m_fetch({{}, m_pageSize}, this, forThisTimeline([this](const ApiResult<QList<Message>> &reply) {
                m_loadingNewer = false;
                if (!reply) {
                    failed(reply.failure());
                    return;
                }
                m_error.clear();
                m_droppedNewer.clear();
                m_startReached = reply.value().size() < m_pageSize;
                m_messages->replaceAll(reply.value());
                Q_EMIT pagingChanged();
            }));
}

void RoomHistory::failed(const ApiFailure &failure)
{
    qCInfo(lcWorkspace).noquote() << u"A page of history failed: " + failure.detail();
    m_error = errorText(failure);
    Q_EMIT pagingChanged();
}

void RoomHistory::notePeak()
{
    m_peakHeld = std::max<qsizetype>(m_peakHeld, m_messages->rowCount());
}

void RoomHistory::setNewBelowCount(int count)
{
    if (count == m_newBelowCount)
        return;
    m_newBelowCount = count;
    Q_EMIT unreadChanged();
}

ApiCallback<QList<Message>>
RoomHistory::forThisTimeline(std::function<void(const ApiResult<QList<Message>> &)> apply)
{
    return [this, generation = m_generation,
            apply = std::move(apply)](const ApiResult<QList<Message>> &reply) {
        if (generation == m_generation)
            apply(reply);
    };
}

} // namespace zarimok
