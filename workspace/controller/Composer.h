#pragma once

#include "ApiResult.h"
#include "BusyTask.h"
#include "Records.h"

#include <QObject>
#include <QString>
#include <functional>

namespace zarimok {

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

    struct Route
    {
        // The room or conversation the composer writes to now; empty when none is open. Read at
        // every use, so a reply is shown only where the user still is.
        std::function<QString()> target;
        // Sends over the gateway; false when the connection was not open.
        std::function<bool(const QString &target, const QString &text)> viaGateway;
        // Sends through REST; `context` owns the callback.
        std::function<void(const QString &target, const QString &text, QObject *context,
                           ApiCallback<Message> done)>
            viaRest;
        // Tells the others that the user is typing; empty where no notices exist.
        std::function<void(const QString &target)> typing;
        // Where a message sent through REST is shown at once (a gateway send shows with its echo).
        MessageListModel *shownIn = nullptr;
    };

    // `clock` gives wall-clock milliseconds, for the spacing of typing notices.
    Composer(Route route, BusyRunner runBusy, std::function<qint64()> clock,
             QObject *parent = nullptr);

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
    const BusyRunner m_runBusy;
    const std::function<qint64()> m_clock;
    QString m_draft;
    qint64 m_lastTypingSentAt = 0;
};

} // namespace zarimok
