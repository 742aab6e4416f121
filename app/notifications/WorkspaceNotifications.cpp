/*
 * Decides which arriving messages become desktop notifications and leads a click back to their
 * place in the program. The workspace's signals reach onDirectMessage() or onMention(), which drop
 * what the user is already looking at and pass the rest to the notifier under a prefixed key. A
 * click brings that key back to onActivated(), whose choice between conversation and room rests on
 * the prefix.
 */
#include "WorkspaceNotifications.h"

#include "DesktopNotifier.h"
#include "WorkspaceController.h"
#include "prefs/NotificationPrefs.h"

#include <QDBusConnection>

namespace zarimok {

namespace {

// The prefixes keep a conversation and a room with the same id apart, and onActivated() cuts them
// off again.
const QString dmKeyPrefix = QStringLiteral("dm:");
const QString roomKeyPrefix = QStringLiteral("room:");

// Counts UTF-16 units, and length must be at least 1. With length 200, a high surrogate at index
// 199 moves the cut to 199, so the pair is left out whole.
QString shortened(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // Never half of a character made of two code units.
    const int cut = text.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return text.left(cut);
}

} // namespace

WorkspaceNotifications::WorkspaceNotifications(QObject *parent)
    : WorkspaceNotifications(new DesktopNotifier(QDBusConnection::sessionBus()), parent)
{
    // Created without a parent because this object was not yet constructed; adopting it here has
    // it deleted along with this object.
    m_notifier->setParent(this);
}

WorkspaceNotifications::WorkspaceNotifications(DesktopNotifier *notifier, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
{
    connect(m_notifier, &DesktopNotifier::activated, this, &WorkspaceNotifications::onActivated);
}

void WorkspaceNotifications::setWorkspace(WorkspaceController *workspace)
{
    if (workspace == m_workspace)
        return;
    // Without this, the former workspace would go on raising notifications.
    if (m_workspace)
        disconnect(m_workspace, nullptr, this, nullptr);
    m_workspace = workspace;
    if (workspace) {
        connect(workspace, &WorkspaceController::directMessageArrived, this,
                &WorkspaceNotifications::onDirectMessage);
        connect(workspace, &WorkspaceController::mentionArrived, this,
                &WorkspaceNotifications::onMention);
    }
    Q_EMIT workspaceChanged();
}

void WorkspaceNotifications::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

bool WorkspaceNotifications::windowActive() const
{
    return m_window && m_window->isActive();
}

void WorkspaceNotifications::onDirectMessage(const QString &conversationId,
                                             const QString &senderName, const QString &text,
                                             bool replacesEarlier)
{
    const bool active = windowActive();
    // This comes before the preference check, so the window asks for attention even with desktop
    // notifications switched off.
    if (m_window && !active)
        m_window->alert(0);
    if ((active && m_workspace->activeDmId() == conversationId) || !loadDesktopNotifications())
        return;
    m_notifier->notify(dmKeyPrefix + conversationId, senderName, shortened(text, bodyLength),
                       replacesEarlier);
}

void WorkspaceNotifications::onMention(const QString &roomId, const QString &roomName,
                                       const QString &senderName, const QString &text,
                                       bool replacesEarlier)
{
    // A room can stay selected while a conversation is open, and its mentions are then still
    // announced.
    const bool onScreen = m_workspace->selectedRoomId() == roomId && !m_workspace->hasActiveDm();
    if ((windowActive() && onScreen) || !loadDesktopNotifications())
        return;
    const QString summary = roomName.isEmpty() ? senderName : senderName + u" #" + roomName;
    m_notifier->notify(roomKeyPrefix + roomId, summary, shortened(text, bodyLength),
                       replacesEarlier);
}

void WorkspaceNotifications::onActivated(const QString &key)
{
    // The window comes forward even when no workspace is left to open anything in.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    if (!m_workspace)
        return;
    if (key.startsWith(dmKeyPrefix)) {
        m_workspace->conversations()->open(key.mid(dmKeyPrefix.size()));
        return;
    }
    const QString roomId = key.mid(roomKeyPrefix.size());
    // Only a room of the loaded community can be opened from here.
    if (m_workspace->textRooms()->contains(roomId)) {
        m_workspace->conversations()->hide();
        m_workspace->selectRoom(roomId);
    }
}

} // namespace zarimok
