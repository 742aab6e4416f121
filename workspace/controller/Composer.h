#pragma once

#include "ApiResult.h"
#include "BusyTask.h"
#include "Records.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace zarimok {

class ApiClient;
class GatewayClient;
class MessageListModel;

// One message composer: a draft per room or conversation, the typing notices it sends while
// the user writes, and the sending of the draft, over the gateway while that is open and
// through REST otherwise. The workspace has two, for the selected room and for the open direct
// conversation; what differs between them is only where a message goes, which `Route` says.
//
// Nothing typed is lost: a draft over the service's limit is kept and not sent, and a send
// that fails (REST failure, or the gateway's ERROR for it) puts its text back into the draft
// of the room or conversation it was written for.
class Composer : public QObject
{
    Q_OBJECT

public:
    // A task that runs inside the workspace's busy wrapper.
    using BusyRunner = std::function<void(const std::function<void(const BusyFinish &)> &task)>;

    // Texts sent over the gateway and not yet echoed, oldest first, shared by both composers:
    // the service answers frames in order, so its ERROR belongs to the oldest of them.
    struct GatewaySend
    {
        class Composer *composer = nullptr;
        QString target;
        QString text;
    };
    using GatewaySends = QList<GatewaySend>;

    // What both composers share; the clients outlive the composer.
    struct Services
    {
        ApiClient *api = nullptr;
        QString token;
        GatewayClient *gateway = nullptr;
        BusyRunner runBusy;
        // Wall-clock milliseconds, for the spacing of typing notices.
        std::function<qint64()> clock;
        // Shows a line on the workspace's error line.
        std::function<void(const QString &)> showError;
        std::shared_ptr<GatewaySends> gatewaySends = std::make_shared<GatewaySends>();
    };

    struct Route
    {
        // The room or conversation the composer writes to now; empty when none is open. Read at
        // every use, so a reply is shown only where the user still is.
        std::function<QString()> target;
        // Sends over the gateway; false when the connection was not open.
        bool (GatewayClient::*viaGateway)(const QString &target, const QString &text);
        void (ApiClient::*viaRest)(const QString &token, const QString &target, const QString &text,
                                   QObject *context, ApiCallback<Message> done);
        // Whether the others are told that the user is typing.
        bool typingNotices = false;
        // Where a message sent through REST is shown at once (a gateway send shows with its echo).
        MessageListModel *shownIn = nullptr;
    };

    // The service's limit, in characters (code points).
    static constexpr int maxCharacters = 4000;

    Composer(Route route, Services services, QObject *parent = nullptr);

    // The draft of the current target.
    QString draft() const { return m_drafts.value(m_route.target()); }
    // Stores the text for the current target and, while the user writes to a target, sends a
    // typing notice at most once every 1500 ms (nothing is queued in between).
    void setDraft(const QString &text);
    // Sends the draft exactly as typed and clears it; a blank draft, or no target, sends
    // nothing and keeps the draft; a draft over the limit is kept and the error line says so.
    void send();
    // The target changed: the draft shown is now that target's.
    void retarget();

    // The gateway echoed a message: when it is one of ours, its send succeeded.
    void confirmEcho(const QString &target, const Message &message, const QString &userId);
    // The gateway refused a frame: gives the oldest unanswered send (of either composer) back
    // to its composer.
    void refuseOldestSend();
    // Longer than the service takes.
    static bool overLimit(const QString &text);

Q_SIGNALS:
    void draftChanged();

private:
    void sendThroughRest(const QString &target, const QString &text);
    // Puts a text that was not sent back into its target's draft, before anything typed since.
    void giveBack(const QString &target, const QString &text);
    void storeDraft(const QString &target, const QString &text);

    const Route m_route;
    const Services m_services;
    QHash<QString, QString> m_drafts;
    QString m_shownDraft;
    qint64 m_lastTypingSentAt = 0;
};

} // namespace zarimok
