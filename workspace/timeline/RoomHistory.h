#pragma once

#include "ApiClient.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarimok {

class MessageListModel;

struct HistoryBounds
{
    // Messages asked for per page, at most the service's 100.
    int pageSize = 100;
    // A few thousand rows lay out and scroll without cost; beyond them the far end goes.
    int maxHeld = 3000;
};

// The stretch of one room's or conversation's history that its timeline holds, and the paging
// that moves it. The open shows the newest page; as the reader nears the top the page before
// the oldest held is prepended; past `maxHeld` messages the far end is dropped and fetched
// again when the reader goes back. Dropped newest messages are remembered as stretches known
// by their first message, so that they can be asked for again with `before` alone.
//
// A page is applied only to the timeline it was asked for (a generation mark), one older and
// one newer page at a time. A failure shows in `error` and the next request tries again; a
// service that answers `before` with messages already held ignores it, and paging stops.
class RoomHistory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingNewer READ loadingNewer NOTIFY pagingChanged)
    // The first message of the timeline is held: nothing older exists.
    Q_PROPERTY(bool startReached READ startReached NOTIFY pagingChanged)
    // Nothing newer than the last held message exists.
    Q_PROPERTY(bool newestHeld READ newestHeld NOTIFY pagingChanged)
    // The last page's failure, in the user's words; empty once a page arrives.
    Q_PROPERTY(QString error READ error NOTIFY pagingChanged)
    // The first message that was unread when the timeline opened; empty when none was.
    Q_PROPERTY(QString firstUnreadId READ firstUnreadId NOTIFY unreadChanged)
    // Messages that arrived below while the reader was scrolled up.
    Q_PROPERTY(int newBelowCount READ newBelowCount NOTIFY unreadChanged)

public:
    // Asks for one page of the open timeline; `done` runs with `context` alive only.
    using PageFetch = std::function<void(const ApiClient::MessagePage &page, QObject *context,
                                         ApiCallback<QList<Message>> done)>;

    explicit RoomHistory(MessageListModel *messages, QObject *parent = nullptr,
                         HistoryBounds bounds = {});

    // A timeline opens: `fetch` reads its pages. Any page still on its way is dropped.
    void open(PageFetch fetch);
    // The timeline holds nothing and asks for nothing (no room, a voice room).
    void close();
    // The newest page of the open timeline, asked for `asked` messages (the service's default
    // when not given). `unreadCount` of them, counted from the end among other people's
    // messages, were unread. Messages that arrived live and are not in the page stay after it.
    void showNewest(const QList<Message> &page, int asked, int unreadCount,
                    const QString &ownUserId);
    // The newest page fetched again (after a reconnect): merged so that every held message
    // keeps its place and none is held twice. The ids of the messages the merge added.
    QStringList mergeNewest(const QList<Message> &page);
    // A message pushed live for the open timeline. Shown at once when the newest are held;
    // otherwise counted, and fetched with the rest when the reader goes back down.
    void arrive(const Message &message);
    // A burst of arrivals, as one insertion.
    void arriveAll(const QList<Message> &messages);

    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void loadNewer();
    // The view says whether the reader sees the last message; reaching it clears the count.
    Q_INVOKABLE void setReaderAtBottom(bool atBottom);
    // Back to the newest messages (fetched again when they were dropped), the count cleared
    // and the room marked read.
    Q_INVOKABLE void jumpToLatest();

    bool loadingOlder() const { return m_loadingOlder; }
    bool loadingNewer() const { return m_loadingNewer; }
    bool startReached() const { return m_startReached; }
    bool newestHeld() const { return m_droppedNewer.isEmpty(); }
    QString error() const { return m_error; }
    QString firstUnreadId() const { return m_firstUnreadId; }
    int newBelowCount() const { return m_newBelowCount; }
    // The most messages the model held at once since this object was made.
    qsizetype peakHeld() const { return m_peakHeld; }

Q_SIGNALS:
    void pagingChanged();
    void unreadChanged();
    // The reader asked to have the timeline marked read.
    void readRequested();

private:
    // A stretch of newest messages dropped from the model, known by its first message.
    struct DroppedStretch
    {
        QString firstId;
        qsizetype size = 0;
    };

    void olderArrived(const QList<Message> &page);
    void fetchNewer(const QString &beforeId, QList<Message> collected);
    void newerArrived(const QList<Message> &page, QList<Message> collected);
    void dropNewestBeyondBound();
    void dropOldestBeyondBound();
    void failed(const ApiFailure &failure);
    void notePeak();
    void setNewBelowCount(int count);
    // A callback for a page of the timeline open now: dropped once another opens.
    ApiCallback<QList<Message>>
    forThisTimeline(std::function<void(const ApiResult<QList<Message>> &)> apply);

    MessageListModel *const m_messages;
    const int m_pageSize;
    const int m_maxHeld;
    PageFetch m_fetch;
    int m_generation = 0;
    bool m_loadingOlder = false;
    bool m_loadingNewer = false;
    bool m_startReached = false;
    bool m_pagingStopped = false;
    bool m_readerAtBottom = true;
    QString m_error;
    QString m_firstUnreadId;
    int m_newBelowCount = 0;
    qsizetype m_peakHeld = 0;
    // The newest first; the last is the one right after the held messages.
    QList<DroppedStretch> m_droppedNewer;
    // Arrivals between open() and the newest page, which may not list them yet.
    QList<Message> m_arrivedSinceOpen;
    QString m_ownUserId;
};

} // namespace zarimok
