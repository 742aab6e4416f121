// A window shared from X11 through the test media server: a window with a known pattern
// under Xvfb, picked in our own picker, captured, published, and drawn by a second
// participant on the SDK in its size and colours.
#include "PatternWindow.h"
#include "RestCall.h"
#include "SharePicker.h"
#include "ShareWatcher.h"
#include "ThemeFonts.h"
#include "ThreadScheduling.h"
#include "X11DisplayCapture.h"
#include "rest/ApiClient.h"
#include "session/VoiceSession.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically, and a static plugin is registered only when the
// program refers to it. Without these two lines the linker could drop them and the QML imports
// would fail at run time.
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;

namespace {

// The X11 capture, kept at hand so that the test can answer its picker.
class X11Captures : public DisplayCaptureFactory
{
public:
    // The caller owns the capture; the factory keeps only a pointer to look at. A second call
    // replaces that pointer, so the test reaches the newest capture.
    std::unique_ptr<DisplayCapture> createCapture() override
    {
        auto capture = std::make_unique<X11DisplayCapture>();
        last = capture.get();
        return capture;
    }
    // Becomes null by itself when the session destroys the capture, so a null check on it is
    // meaningful at any moment.
    QPointer<X11DisplayCapture> last;
};

// The pick index of the window with this title, -1 when the picker does not offer it.
int pickIndexOf(SharePicker *picker, const QString &title)
{
    ShareSourceModel *windows = picker->windows();
    for (int row = 0; row < windows->rowCount(); ++row) {
        // A row is only a place in the model. select() takes the number stored under
        // PickIndexRole, so that is what is returned, for the first row whose title matches
        // exactly.
        const QModelIndex index = windows->index(row);
        if (index.data(ShareSourceModel::TitleRole).toString() == title)
            return index.data(ShareSourceModel::PickIndexRole).toInt();
    }
    return -1;
}

} // namespace

class X11ShareEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sharedWindowIsDrawnByTheOtherParticipant();
};

// A QSKIP here skips the test functions as well, so a machine lacking the media server, the
// Zarimok server or an X display reports a skip and not a failure.
void X11ShareEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP"))
        QSKIP(qPrintable(QStringLiteral("no media server: ") +
                         qEnvironmentVariable("ZARIMOK_MEDIA_SKIP")));
    if (!qEnvironmentVariableIsSet("ZARIMOK_SERVER_ORIGIN"))
        QSKIP("zarimok-server was not started beside the media server");
    if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
        QSKIP("needs an X display (run through with-display.sh)");
    // Moves the standard paths to test locations before any session exists, so that a run leaves
    // the user's own settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    loadThemeFonts();
}

// The sharer is the real VoiceSession in this process, and the watcher joins the same room with
// the second account. Each step waits for the one before it: joined, picker open, window chosen,
// share on, picture received.
void X11ShareEndToEnd::sharedWindowIsDrawnByTheOtherParticipant()
{
    const QUrl origin(qEnvironmentVariable("ZARIMOK_SERVER_ORIGIN"));
    const TestAccount sharer = registerUser(origin, QStringLiteral("pencere"));
    const TestAccount other = registerUser(origin, QStringLiteral("bakan"));
    QVERIFY(sharer.isValid() && other.isValid());
    const auto community =
        callRest(origin, "POST", QStringLiteral("/channels"), sharer.token,
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Pencere")}});
    const QString communityId = community.json[QLatin1String("id")].toString();
    const auto room = callRest(
        origin, "POST", QStringLiteral("/channels/%1/sub-channels").arg(communityId), sharer.token,
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Sohbet")},
                    {QStringLiteral("kind"), QStringLiteral("VOICE")}});
    const QString roomId = room.json[QLatin1String("id")].toString();
    // The second account enters the community through this invite's code, before its watcher
    // starts on the voice room.
    const auto invite =
        callRest(origin, "POST", QStringLiteral("/channels/%1/invites").arg(communityId),
                 sharer.token, QJsonObject{});
    callRest(origin, "POST",
             QStringLiteral("/invites/%1/join").arg(invite.json[QLatin1String("code")].toString()),
             other.token, QJsonObject{});

    const QString title = QStringLiteral("Desen penceresi");
    // The size is used twice: the window is opened with it, and the watcher must later receive a
    // picture of 320 x 240.
    const QRect geometry(100, 80, 320, 240);
    PatternWindow pattern(title, geometry);
    QVERIFY(pattern.isOpen());
    ApiClient api(origin);
    auto captures = std::make_shared<X11Captures>();
    VoiceSession session(&api, sharer.token, defaultMediaRoomFactory(), captures);
    // Empty until the callback runs, which tells "no answer yet" from "answered with an error".
    // The wait ends on either, and the next check reports the error text.
    std::optional<VoiceSession::JoinResult> joined;
    session.join(VoiceSessionInfo{roomId, QStringLiteral("Sohbet"), QStringLiteral("Pencere")},
                 [&](const VoiceSession::JoinResult &result) { joined = result; });
    QTRY_VERIFY_WITH_TIMEOUT(joined.has_value(), 20000);
    QVERIFY2(!joined->error, qPrintable(joined->error.value_or(QString())));
    ShareWatcher watcher;
    QVERIFY(watcher.start(origin, other, roomId, sharer.userId, {}));

    session.toggleScreen(QStringLiteral("standard"));
    // Two things are awaited: the session asking the factory for a capture, then that capture
    // opening its picker. The first test also keeps the second from going through a null pointer.
    QTRY_VERIFY_WITH_TIMEOUT(captures->last && captures->last->picker(), 10000);
    SharePicker *picker = captures->last->picker();
    const int index = pickIndexOf(picker, title);
    QVERIFY2(index >= 0, "the picker does not offer the pattern window");
    picker->select(index);
    picker->accept();
    QTRY_VERIFY_WITH_TIMEOUT(session.screenOn(), 20000);

    const QColor quarters[] = {PatternWindow::topLeft, PatternWindow::topRight,
                               PatternWindow::bottomLeft, PatternWindow::bottomRight};
    QTRY_VERIFY2_WITH_TIMEOUT(watcher.showsQuarters(geometry.size(), quarters),
                              watcher.describe().constData(), 30000);
    // Looked at while the share is still running, since its threads may be gone once the session
    // has left.
    const QStringList realtime = realtimeThreads();
    QVERIFY2(realtime.isEmpty(),
             qPrintable(QStringLiteral("at realtime priority: ") + realtime.join(u',')));

    session.leave();
    QTRY_COMPARE(session.state(), VoiceSession::State::Idle);
}

QTEST_MAIN(X11ShareEndToEnd)
#include "tst_x11sharee2e.moc"
