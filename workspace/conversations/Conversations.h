#pragma once

#include "BusyTask.h"
#include "ConversationListModel.h"
#include "Records.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class WorkspaceController;

// The user's direct conversations: the "Direkt Mesajlar" list opened from the rail's logo,
// their unread counts, and opening one. A direct message for a conversation that is not open
// raises its count and moves it to the top; opening a conversation marks it read at the
// service.
class Conversations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

    Q_PROPERTY(zarimok::ConversationListModel *list READ list CONSTANT)
    // Whether the sidebar shows the conversations instead of the community's rooms.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Unread messages over all conversations (the logo's badge).
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY unreadChanged)
    // Conversations holding unread messages (they count in the window title).
    Q_PROPERTY(int unreadConversations READ unreadConversations NOTIFY unreadChanged)

public:
    // Reads and changes `workspace`'s open conversation; the workspace owns this object.
    explicit Conversations(WorkspaceController *workspace);

    ConversationListModel *list() const { return m_list; }
    bool shown() const { return m_shown; }
    int totalUnread() const { return m_list->totalUnread(); }
    int unreadConversations() const { return m_list->unreadConversations(); }

    // Shows the list and fetches it again; hide() goes back to the community's rooms.
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    // Opens a listed conversation in the main column.
    Q_INVOKABLE void open(const QString &conversationId);

    // Fetches the list from the service.
    void reload();
    // Fetches `conversation`'s messages, then makes it the open one and marks it read.
    void showConversation(const DmConversation &conversation, const BusyFinish &finish);
    // A direct message arrived over the gateway.
    void receive(const QString &conversationId, const Message &message);

Q_SIGNALS:
    void shownChanged();
    void unreadChanged();

private:
    void markRead(const QString &conversationId);
    // Stores a changed record of a listed conversation, at the top when `toFront`.
    void update(qsizetype row, const DmConversation &conversation, bool toFront);

    WorkspaceController *const m_workspace;
    ConversationListModel *const m_list;
    bool m_shown = false;
    // Lists asked for: only the reply to the latest one is stored.
    int m_listsAsked = 0;
};

} // namespace zarimok
