// Renders the voice stage and the share viewer showing a screen that a real SDK client shares
// through the test media server, for a look by eye at received video. Run through
// tools/render-received-share.sh, which gives it the media server, a sound server and an X
// display.
#include "MediaTestRoom.h"
#include "ThemeFonts.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"
#include "stage/StageTiles.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

int fail(const QString &why)
{
    qCritical().noquote() << why;
    return 1;
}

bool save(QQuickView &view, const QString &path)
{
    QTest::qWait(700);
    if (!view.grabWindow().save(path))
        return false;
    qInfo().noquote() << path;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc < 2)
        return fail(u"usage: zarimok-render-received-share <folder>"_s);
    if (const QString reason = mediaSkipReason(); !reason.isEmpty())
        return fail(reason);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QUrl origin(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));

    const TestAccount sharer = registerUser(origin, u"Zeynep"_s);
    const TestAccount viewer = registerUser(origin, u"Mert"_s);
    const MediaTestRoom room = createMediaTestRoom(origin, sharer, u"Yayın"_s, u"Sahne"_s);
    room.admit(origin, viewer);
    const QString roomId = room.roomId;
    const auto grant = callRest(origin, "POST", u"/livekit/token"_s, sharer.token, QJsonObject{{u"channelId"_s, roomId}});
    if (grant.status != 200)
        return fail(u"no grant: "_s + QString::fromUtf8(grant.body));

    QProcess sharing;
    sharing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sharing.start(u"node"_s, {QStringLiteral(ZARIMOK_PUBLISH_SHARE), grant.json[QLatin1String("url")].toString(),
                              grant.json[QLatin1String("token")].toString(), u"1280"_s, u"720"_s, u"15"_s});
    if (!QTest::qWaitFor([&] { return sharing.canReadLine(); }, 30000))
        return fail(u"the sharing client did not start"_s);

    ApiClient api(origin);
    VoiceSession session(&api, viewer.token);
    bool joined = false;
    session.join(VoiceSessionInfo{roomId, u"Sahne"_s, u"Yayın"_s}, [&](const VoiceSession::JoinResult &r) {
        joined = !r.error;
    });
    const auto shareShown = [&] {
        for (const ParticipantTile &tile : session.tiles()) {
            if (tile.id == sharer.userId && tile.screenTrack)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor([&] { return joined && shareShown(); }, 30000))
        return fail(u"the share did not arrive"_s);

    loadThemeFonts();
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setInitialProperties({{u"voice"_s, QVariant::fromValue(&session)}});
    view.setSource(QUrl(u"qrc:/qt/qml/Zarimok/Voice/stage/VoiceStage.qml"_s));
    if (view.status() != QQuickView::Ready)
        return fail(u"the stage did not load"_s);
    view.show();
    QTest::qWaitForWindowExposed(&view);
    // Long enough for the first key frame to be decoded and drawn.
    QTest::qWait(3000);
    bool ok = save(view, folder + u"/received-share-tile.png"_s);
    auto *tiles = view.rootObject()->findChild<StageTiles *>();
    if (!tiles)
        return fail(u"the stage has no tiles"_s);
    tiles->setExpandedTileId(sharer.userId);
    QTest::qWait(1500);
    ok &= save(view, folder + u"/received-share-viewer.png"_s);

    session.leave();
    QTest::qWaitFor([&] { return session.state() == VoiceSession::State::Idle; }, 10000);
    sharing.closeWriteChannel();
    sharing.waitForFinished(10000);
    return ok ? 0 : 1;
}
