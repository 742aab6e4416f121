/*
 * Brings up a whole share from end to end: accounts and a room, a Node process that publishes the
 * screen, a VoiceSession that joins as the viewer, and a QML window that draws it. start() runs
 * these in that order, each waiting for the one before, and stops at the first failure with the
 * reason in `error`. The destructor cleans up whatever part had been started.
 */
#include "ReceivedShareStage.h"

#include "MediaTestRoom.h"
#include "ThemeFonts.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static plugins; without these references the linker could drop them and the
// stage's imports would fail.
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)

namespace zarimok::test {

using namespace Qt::StringLiterals;

ReceivedShareStage::~ReceivedShareStage()
{
    // The session leaves while its ApiClient still lives, and qWaitFor keeps events running so
    // that it can reach Idle.
    if (m_session) {
        m_session->leave();
        std::ignore =
            QTest::qWaitFor([&] { return m_session->state() == VoiceSession::State::Idle; }, 10000);
    }
    if (m_sharing.state() != QProcess::NotRunning) {
        // End of input is the client's cue to finish; it is killed only after ten seconds, and the
        // last wait keeps QProcess from being destroyed while running.
        m_sharing.closeWriteChannel();
        if (!m_sharing.waitForFinished(10000))
            m_sharing.kill();
        m_sharing.waitForFinished();
    }
}

bool ReceivedShareStage::start(QSize shareSize, int fps, int othersPresent, QString *error)
{
    if (*error = mediaSkipReason(); !error->isEmpty())
        return false;
    const QUrl origin(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    const TestAccount sharer = registerUser(origin, u"Zeynep"_s);
    const TestAccount viewer = registerUser(origin, u"Mert"_s);
    const MediaTestRoom room = createMediaTestRoom(origin, sharer, u"Yayın"_s, u"Sahne"_s);
    room.admit(origin, viewer);
    m_sharerId = sharer.userId;
    // Fetches a token for one account in this room; the account must be a member first, hence
    // admit() before each use for anyone but the owner.
    const auto grantFor = [&](const TestAccount &account) {
        return callRest(origin, "POST", u"/livekit/token"_s, account.token,
                        QJsonObject{{u"channelId"_s, room.roomId}})
            .json.toObject();
    };
    const QJsonObject grant = grantFor(sharer);
    QStringList arguments = {
        QStringLiteral(ZARIMOK_PUBLISH_SHARE), grant.value(u"url"_s).toString(),
        grant.value(u"token"_s).toString(),    QString::number(shareSize.width()),
        QString::number(shareSize.height()),   QString::number(fps)};
    // The tokens of the others follow the five fixed arguments, so one process brings in the
    // sharer and everyone else.
    for (int i = 1; i <= othersPresent; ++i) {
        const TestAccount present = registerUser(origin, u"katilimci%1"_s.arg(i));
        room.admit(origin, present);
        arguments << grantFor(present).value(u"token"_s).toString();
    }
    m_sharing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sharing.start(u"node"_s, arguments);
    // The first full line of output is taken as the sign that the client is up; its content is not
    // read.
    if (!QTest::qWaitFor([&] { return m_sharing.canReadLine(); }, 60000)) {
        *error = u"the sharing client did not start"_s;
        return false;
    }

    m_api = std::make_unique<ApiClient>(origin);
    m_session = std::make_unique<VoiceSession>(m_api.get(), viewer.token);
    m_session->join(VoiceSessionInfo{room.roomId, u"Sahne"_s, u"Yayın"_s},
                    [](const VoiceSession::JoinResult &) {});
    // Everyone has a tile, the viewer and the sharer included: with othersPresent 3, five tiles
    // are expected. The sharer's tile must also carry a screen track, as a participant can appear
    // before the share does.
    const auto allThere = [&] {
        const auto &tiles = m_session->tiles();
        return tiles.size() == othersPresent + 2 &&
               std::any_of(tiles.begin(), tiles.end(), [&](const ParticipantTile &tile) {
                   return tile.id == m_sharerId && !tile.screenTrack.isNull();
               });
    };
    if (!QTest::qWaitFor(allThere, 30000)) {
        *error = u"the share did not arrive"_s;
        return false;
    }

    // A function-local static loads the fonts once per process, however many stages are started.
    static const bool fontsLoaded = loadThemeFonts();
    Q_UNUSED(fontsLoaded);
    m_view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.resize(1280, 800);
    // Has to precede setSource(), which creates the root object. The view holds a bare session
    // pointer; as m_view is declared after m_session, it is destroyed first.
    m_view.setInitialProperties({{u"voice"_s, QVariant::fromValue(m_session.get())}});
    m_view.setSource(QUrl(u"qrc:/qt/qml/Zarimok/Voice/stage/VoiceStage.qml"_s));
    if (m_view.status() != QQuickView::Ready) {
        *error = u"the stage did not load"_s;
        return false;
    }
    m_view.show();
    if (!QTest::qWaitForWindowExposed(&m_view)) {
        *error = u"the window was not shown"_s;
        return false;
    }
    // Long enough for the first key frame to be decoded and drawn.
    QTest::qWait(3000);
    return true;
}

} // namespace zarimok::test
