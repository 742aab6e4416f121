#pragma once

#include "ApiResult.h"
#include "BusyTask.h"
#include "Records.h"

#include <QObject>
#include <QString>
#include <functional>

namespace zarimok {

class ApiClient;
class GatewayClient;
class MessageListModel;

// One message composer: its draft, the typing notices it sends while the user writes, and the
// sending of the draft, over the gateway while that is open and through REST otherwise. The
// workspace has two, for the selected room and for the open direct conversation; what differs
// between them is only where a message goes, which `Route` says.
class Composer : public QObject
{
    Q_OBJECT

public:
    // A task that runs inside the workspace's busy wrapper.
    using BusyRunner = std::function<void(const std::function<void(const BusyFinish &)> &task)>;

    // What both composers share; the clients outlive the composer.
    struct Services
    {
        ApiClient *api = nullptr;
        QString token;
        GatewayClient *gateway = nullptr;
        BusyRunner runBusy;
        // Wall-clock milliseconds, for the spacing of typing notices.
        std::function<qint64()> clock;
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

    Composer(Route route, Services services, QObject *parent = nullptr);

    QString draft() const { return m_draft; }
    // Stores the text and, while the user writes to a target, sends a typing notice at most
    // once every 1500 ms (nothing is queued in between).
    void setDraft(const QString &text);
    // Sends the draft exactly as typed and clears it; a blank draft, or no target, sends
    // nothing and keeps the draft.
    void send();

Q_SIGNALS:
    void draftChanged();

private:
    void sendThroughRest(const QString &target, const QString &text);

    const Route m_route;
    const Services m_services;
    QString m_draft;
    qint64 m_lastTypingSentAt = 0;
};

} // namespace zarimok
