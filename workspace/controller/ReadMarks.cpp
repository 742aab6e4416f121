/*
 * Spaces out a room's read marks, using one elapsed timer and one single-shot timer per room.
 */
#include "ReadMarks.h"

#include <QTimer>

namespace zarimok {

ReadMarks::ReadMarks(Send send, QObject *parent)
    : QObject(parent)
    , m_send(std::move(send))
{
}

void ReadMarks::markRead(const QString &roomId)
{
    Room &room = m_rooms[roomId];
    if (!room.sinceSent.isValid() || room.sinceSent.elapsed() >= spacingMs) {
        send(roomId);
        return;
    }
    if (!room.due) {
        room.due = new QTimer(this);
        room.due->setSingleShot(true);
        connect(room.due, &QTimer::timeout, this, [this, roomId] { send(roomId); });
    }
    // Asked 300 ms after a send, it waits the remaining 700; requests until then find the timer
    // running.
    if (!room.due->isActive())
        room.due->start(int(spacingMs - room.sinceSent.elapsed()));
}

void ReadMarks::send(const QString &roomId)
{
    Room &room = m_rooms[roomId];
    room.sinceSent.start();
    // Otherwise a late timer could repeat a mark just sent.
    if (room.due)
        room.due->stop();
    m_send(roomId);
}

} // namespace zarimok
