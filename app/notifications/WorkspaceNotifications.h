#pragma once

#include "WorkspaceController.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class DesktopNotifier;

// Tells the user on the desktop about a direct message or a mention that arrives for a
// conversation or room not open in the active window: the sender's name (and "#room" for a
// mention) over the text, cut to 200 characters. Clicking it raises the window and opens that
// conversation or room. While the window is inactive a direct message also asks for the
// user's attention (the urgency hint). The switch "Masaüstü bildirimleri" turns it off.
class WorkspaceNotifications : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zarimok::WorkspaceController *workspace READ workspace WRITE setWorkspace NOTIFY
                   workspaceChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    // On the session bus.
    explicit WorkspaceNotifications(QObject *parent = nullptr);
    // On `notifier`, which it does not own.
    WorkspaceNotifications(DesktopNotifier *notifier, QObject *parent = nullptr);

    WorkspaceController *workspace() const { return m_workspace; }
    void setWorkspace(WorkspaceController *workspace);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    // The longest text a notification shows.
    static constexpr int bodyLength = 200;

Q_SIGNALS:
    void workspaceChanged();
    void windowChanged();

private:
    void onDirectMessage(const QString &conversationId, const QString &senderName,
                         const QString &text, bool replacesEarlier);
    void onMention(const QString &roomId, const QString &roomName, const QString &senderName,
                   const QString &text, bool replacesEarlier);
    void onActivated(const QString &key);
    bool windowActive() const;

    DesktopNotifier *m_notifier;
    QPointer<WorkspaceController> m_workspace;
    QPointer<QWindow> m_window;
};

} // namespace zarimok
