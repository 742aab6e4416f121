#pragma once

#include "GatewayEvents.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <variant>
#include <vector>

namespace zarimok {

// Gateway events that come in bursts (messages, new rooms, presence), held until the next
// frame and then handed on in arrival order as runs of one kind, so that 5,000 new rooms
// are one model change rather than 5,000 and the window keeps drawing meanwhile.
class EventBatch : public QObject
{
public:
    struct Sinks
    {
        // Given over: a sink may keep the list without copying it.
        std::function<void(QList<Message>)> messages;
        // New rooms of one community, in arrival order.
        std::function<void(const QString &communityId, const QList<Room> &)> rooms;
        std::function<void(const QList<PresenceEvent> &)> presence;
    };

    // About one frame at 60 Hz: long enough to gather a burst, short enough not to be seen.
    static constexpr int frameMs = 16;

    explicit EventBatch(Sinks sinks, QObject *parent = nullptr);

    void add(MessageEvent event);
    void add(RoomCreateEvent event);
    void add(PresenceEvent event);

    // Hands on everything held now. Called before any event that is not held, so that an
    // event never overtakes one that came before it.
    void flush();
    bool isEmpty() const { return m_held.empty(); }

private:
    using Held = std::variant<MessageEvent, RoomCreateEvent, PresenceEvent>;

    void hold(Held event);
    // Hands on the run of events from `first` that the sink takes in one call, moving their
    // records out; returns the position after it.
    std::size_t handOnRun(std::vector<Held> &events, std::size_t first) const;

    Sinks m_sinks;
    std::vector<Held> m_held;
    QTimer m_frame;
};

} // namespace zarimok
