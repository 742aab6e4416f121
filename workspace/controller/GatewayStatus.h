#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class GatewayClient;

// What the screen can say about the gateway connection. The workspace keeps showing its last
// rosters and presence while the connection is down; these two flags let the views say that
// the connection is gone and that what they show may be out of date, until the service has
// sent a fresh snapshot.
class GatewayStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace owns its gateway status")

    // A connection was lost (or never came up) and no new one has delivered READY yet. Not
    // set while the very first connection is still being made: nothing was lost then.
    Q_PROPERTY(bool connectionLost READ connectionLost NOTIFY changed)
    // The current connection is open and has delivered READY, so presence and voice rosters
    // are the service's own; false from start-up until the first READY as well.
    Q_PROPERTY(bool presenceKnown READ presenceKnown NOTIFY changed)

public:
    // `gateway` outlives this object.
    explicit GatewayStatus(GatewayClient *gateway, QObject *parent = nullptr);

    bool connectionLost() const { return m_connectionLost; }
    bool presenceKnown() const { return m_presenceKnown; }

Q_SIGNALS:
    void changed();

private:
    void set(bool connectionLost, bool presenceKnown);

    bool m_connectionLost = false;
    bool m_presenceKnown = false;
};

} // namespace zarimok
