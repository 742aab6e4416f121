#pragma once

#include "ApiClient.h"
#include "ScriptedGatewayServer.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "WorkspaceFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>
#include <memory>

namespace zarimok::test {

// One user's workspace for voice tests: REST goes to the real server through a relay, the
// gateway is scripted by the test (so that others' joins and memes can arrive) and the media
// rooms are whatever the options give. The user owns "Ekip" with the rooms genel (text), ses
// and oyun (voice).
struct ScriptedVoiceWorkspace
{
    TestAccount user;
    TestCommunity team;
    QString ses;
    QString oyun;
    std::unique_ptr<ScriptedGatewayServer> gateway;
    std::unique_ptr<ServiceRelay> relay;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;

    // Prepares the service side for a new user; false when a part of it failed.
    bool prepare(const ServerProcess &server, const QString &username)
    {
        user = registerUser(server.origin(), username);
        if (!user.isValid())
            return false;
        team = createCommunity(server.origin(), user, QStringLiteral("Ekip"),
                               {QStringLiteral("TEXT:genel"), QStringLiteral("VOICE:ses"),
                                QStringLiteral("VOICE:oyun")});
        if (!team.isValid())
            return false;
        ses = team.roomIds.at(1);
        oyun = team.roomIds.at(2);
        gateway = std::make_unique<ScriptedGatewayServer>();
        if (!gateway->listen())
            return false;
        relay = std::make_unique<ServiceRelay>(server.origin(), gateway->origin());
        return relay->listen();
    }

    // Opens the workspace and waits until its gateway is open and the community loaded.
    bool open(WorkspaceController::Options options)
    {
        api = std::make_unique<ApiClient>(relay->origin());
        workspace = std::make_unique<WorkspaceController>(userOf(user), user.token, api.get(),
                                                          std::move(options));
        return waitForGateway(*workspace) && waitForCommunity(*workspace, team.id) &&
               QTest::qWaitFor([this] { return gateway->latest() != nullptr; });
    }

    // The workspace goes first, while the service it talks to is still there.
    void close()
    {
        workspace.reset();
        api.reset();
        relay.reset();
        gateway.reset();
    }
};

// The voice frames one gateway connection carried from the client, as "OP channelId micOn deafened"
// with the parts present.
inline QStringList voiceFramesIn(const QStringList &frames)
{
    using namespace Qt::StringLiterals;
    QStringList sent;
    for (const QString &text : frames) {
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString op = object["op"_L1].toString();
        if (!op.startsWith(u"VOICE_"))
            continue;
        QStringList parts{op};
        if (object.contains("channelId"_L1))
            parts.append(object["channelId"_L1].toString());
        if (object.contains("micOn"_L1))
            parts.append(object["micOn"_L1].toBool() ? u"mic"_s : u"muted"_s);
        if (object.contains("deafened"_L1))
            parts.append(object["deafened"_L1].toBool() ? u"deaf"_s : u"hearing"_s);
        if (object.contains("content"_L1))
            parts.append(object["content"_L1].toString());
        sent.append(parts.join(u' '));
    }
    return sent;
}

} // namespace zarimok::test
