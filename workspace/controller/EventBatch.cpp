/*
 * Collects gateway events in one arrival-ordered queue and delivers them to the sinks in runs. The
 * first event held starts a single-shot timer and later ones join without restarting it, so a
 * steady stream cannot put delivery off. A flush, from the timer or a direct call, takes the whole
 * queue and walks it run by run.
 */
#include "EventBatch.h"

namespace zarimok {

EventBatch::EventBatch(Sinks sinks, QObject *parent)
    : QObject(parent)
    , m_sinks(std::move(sinks))
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(frameMs);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &EventBatch::flush);
}

void EventBatch::add(MessageEvent event)
{
    hold(std::move(event));
}

void EventBatch::add(RoomCreateEvent event)
{
    hold(std::move(event));
}

void EventBatch::add(PresenceEvent event)
{
    hold(std::move(event));
}

void EventBatch::hold(Held event)
{
    m_held.push_back(std::move(event));
    if (!m_frame.isActive())
        m_frame.start();
}

void EventBatch::flush()
{
    // A direct flush cancels the pending timeout; the next event held then starts a full frame of
    // its own.
    m_frame.stop();
    // Taken out first: a sink may spin an event loop that brings the next events.
    std::vector<Held> events = std::exchange(m_held, {});
    std::size_t next = 0;
    while (next < events.size())
        next = handOnRun(events, next);
}

std::size_t EventBatch::handOnRun(std::vector<Held> &events, std::size_t first) const
{
    // Starting one past the first event gives each run at least one element, so the loop in flush
    // always advances.
    std::size_t end = first + 1;
    const auto sameRun = [&](const Held &candidate) {
        if (candidate.index() != events.at(first).index())
            return false;
        // The rooms sink takes one community id per call, so a change of community ends the run:
        // rooms of A, A, B and then a message make three calls.
        const auto *room = std::get_if<RoomCreateEvent>(&candidate);
        return !room ||
               room->communityId == std::get<RoomCreateEvent>(events.at(first)).communityId;
    };
    while (end < events.size() && sameRun(events.at(end)))
        ++end;

    if (std::holds_alternative<MessageEvent>(events.at(first))) {
        QList<Message> messages;
        messages.reserve(qsizetype(end - first));
        for (std::size_t i = first; i < end; ++i)
            messages.append(std::move(std::get<MessageEvent>(events.at(i)).message));
        m_sinks.messages(std::move(messages));
    } else if (const auto *room = std::get_if<RoomCreateEvent>(&events.at(first))) {
        QList<Room> rooms;
        rooms.reserve(qsizetype(end - first));
        for (std::size_t i = first; i < end; ++i)
            rooms.append(std::move(std::get<RoomCreateEvent>(events.at(i)).room));
        // Only the room was moved out of each event, so the first event's community id can still
        // be read.
        m_sinks.rooms(room->communityId, rooms);
    } else {
        QList<PresenceEvent> changes;
        changes.reserve(qsizetype(end - first));
        for (std::size_t i = first; i < end; ++i)
            changes.append(std::get<PresenceEvent>(events.at(i)));
        m_sinks.presence(changes);
    }
    return end;
}

} // namespace zarimok
