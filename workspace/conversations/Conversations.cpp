/*
 * Keeps the list of direct conversations and its unread counts in step with the service, with
 * arriving messages and with what the user opens. Listings replace the whole list, while arrivals
 * and read marks change a copy of one record and store it back through update. Opening goes from
 * open through the workspace's busy wrapper to showConversation, which fills the timeline, sets
 * the active conversation and marks it read. That active conversation, held by the workspace,
 * decides whether an arriving message counts as unread.
 */
#include "Conversations.h"

#include "ApiClient.h"
#include "WorkspaceController.h"
#include "WorkspaceLogging.h"
#include "WorkspaceRefresh.h"

namespace zarimok {

Conversations::Conversations(WorkspaceController *workspace)
    : QObject(workspace)
    , m_workspace(workspace)
    , m_list(new ConversationListModel(workspace->userId(), this))
{
    // Every count change goes through rows of the list, so the totals follow them.
    connect(m_list, &QAbstractItemModel::dataChanged, this, &Conversations::unreadChanged);
    connect(m_list, &QAbstractItemModel::rowsInserted, this, &Conversations::unreadChanged);
    connect(m_list, &QAbstractItemModel::rowsRemoved, this, &Conversations::unreadChanged);
    // Moved rows are not listened to, since a new order changes neither total.
    connect(m_list, &QAbstractItemModel::modelReset, this, &Conversations::unreadChanged);
}

void Conversations::show()
{
    if (!m_shown) {
        m_shown = true;
        Q_EMIT shownChanged();
    }
    // Fetched even when the list is already showing, so calling show() again refreshes it.
    reload();
}

void Conversations::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged();
}

void Conversations::reload()
{
    WorkspaceController *const w = m_workspace;
    const int asked = ++m_listsAsked;
    w->m_api->listDms(w->m_token, this,
                      [this, asked](const ApiResult<QList<DmConversation>> &reply) {
                          // Only the newest request counts, for failures too. With requests 1 and
                          // 2 under way, reply 1 is dropped whenever it comes, even if request 2
                          // fails.
                          if (asked != m_listsAsked)
                              return;
                          if (!reply) {
                              m_workspace->setError(errorText(reply.failure()));
                              return;
                          }
                          QList<DmConversation> listed = reply.value();
                          // The open conversation is being read as it arrives.
                          for (DmConversation &conversation : listed) {
                              // Compared when the reply arrives, so a conversation opened while
                              // the list was under way is zeroed as well.
                              if (conversation.id == m_workspace->activeDmId())
                                  conversation.unreadCount = 0;
                          }
                          m_list->replaceAll(listed);
                      });
}

void Conversations::open(const QString &conversationId)
{
    const qsizetype row = m_list->indexOf(conversationId);
    if (row < 0)
        return;
    // A copy, because the list can be reordered or replaced before the messages arrive. An id that
    // is not listed is ignored above.
    const DmConversation conversation = m_list->at(row);
    m_workspace->runBusy(
        [this, conversation](const BusyFinish &finish) { showConversation(conversation, finish); });
}

void Conversations::showConversation(const DmConversation &conversation, const BusyFinish &finish)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->listDmMessages(
        w->m_token, conversation.id, w,
        busyStep<QList<Message>>(finish, [=, this](const QList<Message> &messages) {
            // The captured count is still the one from before markRead zeroes the row, so the
            // timeline can tell which messages were unread. The messages are handed over before
            // the active conversation changes.
            m_workspace->m_refresh->showConversation(conversation.id, messages,
                                                     conversation.unreadCount);
            m_workspace->setActiveDm(conversation);
            markRead(conversation.id);
            finish(std::nullopt);
        }));
}

// Updates the list and the read state only; the message is not added to a timeline here.
void Conversations::receive(const QString &conversationId, const Message &message)
{
    const bool isOpen = m_workspace->activeDmId() == conversationId;
    const bool own = message.authorId == m_workspace->userId();
    // Has to come before the record is copied below: a copy taken earlier would write the old
    // count back over the cleared one.
    if (isOpen && !own)
        markRead(conversationId);
    const qsizetype row = m_list->indexOf(conversationId);
    if (row < 0) {
        // A conversation the list does not know yet: the service has its peer and its count.
        reload();
        return;
    }
    DmConversation conversation = m_list->at(row);
    conversation.lastMessageAt = message.createdAt;
    // With 2 unread, someone else's message makes it 3 if the conversation is closed, and the
    // user's own leaves it at 2. Either way the time changes and the row moves to the top.
    if (!isOpen && !own)
        ++conversation.unreadCount;
    update(row, conversation, true);
}

void Conversations::markRead(const QString &conversationId)
{
    WorkspaceController *const w = m_workspace;
    // Reading changes the count but not the position. A conversation missing from the list is
    // still reported to the service below.
    if (const qsizetype row = m_list->indexOf(conversationId); row >= 0) {
        DmConversation conversation = m_list->at(row);
        conversation.unreadCount = 0;
        update(row, conversation, false);
    }
    w->m_api->markDmRead(w->m_token, conversationId, this, [](const ApiResult<Ack> &reply) {
        // The count is cleared here already; the next listing shows what the service kept.
        if (!reply)
            qCInfo(lcWorkspace).noquote()
                << u"Marking a conversation read failed: " + reply.failure().detail();
    });
}

void Conversations::update(qsizetype row, const DmConversation &conversation, bool toFront)
{
    // Replaced first, because the row number no longer points to this record after the move.
    m_list->replaceAt(row, conversation);
    if (toFront)
        m_list->moveToFront(row);
}

} // namespace zarimok
