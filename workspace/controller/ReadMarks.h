#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace zarimok {

// Sends a room's read mark at most once per `spacingMs`: the first request goes at once, those
// within the spacing after it become one request when the spacing is over. A flood of
// arrivals in an open room costs one request a second, not one per message.
class ReadMarks : public QObject
{
    Q_OBJECT

public:
    static constexpr int spacingMs = 1000;

    using Send = std::function<void(const QString &roomId)>;
    explicit ReadMarks(Send send, QObject *parent = nullptr);

    void markRead(const QString &roomId);

private:
    struct Room
    {
        QElapsedTimer sinceSent;
        QTimer *due = nullptr;
    };

    void send(const QString &roomId);

    Send m_send;
    QHash<QString, Room> m_rooms;
};

} // namespace zarimok
