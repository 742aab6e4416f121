#include "GatewayStatus.h"

#include "GatewayClient.h"
#include "WorkspaceLogging.h"

namespace zarimok {

GatewayStatus::GatewayStatus(GatewayClient *gateway, QObject *parent)
    : QObject(parent)
{
    connect(gateway, &GatewayClient::stateChanged, this, [this](GatewayClient::State state) {
        switch (state) {
        case GatewayClient::State::Waiting:
            set(true, false);
            break;
        case GatewayClient::State::Connecting:
        case GatewayClient::State::Open:
            // Open is not enough: until READY the service has not said who is where.
            set(m_connectionLost, false);
            break;
        case GatewayClient::State::Closed:
            // Only the owner closes it, on its way out; there is nothing to report.
            set(false, false);
            break;
        }
    });
    connect(gateway, &GatewayClient::readyReceived, this, [this] { set(false, true); });
}

void GatewayStatus::set(bool connectionLost, bool presenceKnown)
{
    if (connectionLost == m_connectionLost && presenceKnown == m_presenceKnown)
        return;
    if (connectionLost != m_connectionLost)
        qCInfo(lcWorkspace) << (connectionLost ? "Gateway connection lost; showing it."
                                               : "Gateway back; snapshot received.");
    m_connectionLost = connectionLost;
    m_presenceKnown = presenceKnown;
    Q_EMIT changed();
}

} // namespace zarimok
