#pragma once

#include "ScriptedGatewayServer.h"
#include "WorkspaceController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace zarimok::test {

inline QString gatewayFrame(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Sends `frames` to the workspace and then a marker (someone joining a voice room of its own);
// returns once the marker has been handled, so every frame before it has been too. "Nothing
// happened" is thus proved by what came after, never by waiting.
inline bool deliverAndSettle(ScriptedGatewayServer &gateway, const WorkspaceController &workspace,
                             const QStringList &frames)
{
    static int markers = 0;
    for (const QString &text : frames)
        gateway.sendText(text);
    const QString markerRoom = QStringLiteral("marker-%1").arg(++markers);
    gateway.sendText(gatewayFrame({{QStringLiteral("op"), QStringLiteral("VOICE_JOIN")},
                                   {QStringLiteral("channelId"), markerRoom},
                                   {QStringLiteral("userId"), QStringLiteral("marker")},
                                   {QStringLiteral("username"), QStringLiteral("marker")}}));
    return QTest::qWaitFor([&] { return workspace.rosterFor(markerRoom)->rowCount() == 1; });
}

} // namespace zarimok::test
