// The desktop portal path against a scripted stand-in for the portal on a private session
// bus. Covered: the D-Bus exchange (session, sources, the platform's picker, the PipeWire
// remote), cancel, refusal, the session closed by the portal, stop while the picker is
// open, and the factory's choice. Not covered here: frames from a real PipeWire stream
// (the stand-in hands out a socket that speaks no PipeWire), so started() and ended() of a
// running portal capture are not reached; the X11 tests cover the shared start and end.
#include "PlatformDisplayCaptureFactory.h"
#include "PortalDisplayCapture.h"
#include "PortalScreenCast.h"
#include "PortalStandIn.h"
#include "QueuedWork.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

QVariantMap optionsOf(const QDBusMessage &message)
{
    return qdbus_cast<QVariantMap>(message.arguments().last());
}

// value() yields an invalid variant for an index out of range, which becomes an empty path. A call
// with too few arguments therefore fails the comparison instead of crashing the test.
QString pathArgument(const QDBusMessage &message, int index)
{
    return qdbus_cast<QDBusObjectPath>(message.arguments().value(index)).path();
}

// A call from the program's connection to the portal, answered: what the portal sent before
// the answer has reached the program, and what the program sent before the call has reached
// the portal.
bool roundTripToThePortal()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.portal.ScreenCast"_s << u"version"_s;
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(get));
    QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
    return answered.wait(5000) && !watcher.isError();
}

// Whatever the stand-in has queued is sent, the program has taken it in and acted on it, and
// what it sent in answer has reached the stand-in: the later event after which a late answer
// can no longer be on its way.
bool exchangeHasSettled()
{
    return waitForQueuedWork() && roundTripToThePortal() && waitForQueuedWork() &&
           roundTripToThePortal();
}

} // namespace

class TestPortalDisplayCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("ZARIMOK_PRIVATE_BUS"))
            QSKIP("needs a private session bus (run through with-private-bus.sh)");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void exchangeFollowsThePortalInterface()
    {
        PortalStandIn portal({});
        QVERIFY(portal.isRegistered());
        PortalScreenCast cast(QDBusConnection::sessionBus());
        QSignalSpy ready(&cast, &PortalScreenCast::streamReady);
        cast.start();
        QVERIFY(ready.wait(5000));

        QCOMPARE(portal.callNames(),
                 (QStringList{u"Properties.Get"_s, u"ScreenCast.CreateSession"_s,
                              u"ScreenCast.SelectSources"_s, u"ScreenCast.Start"_s,
                              u"ScreenCast.OpenPipeWireRemote"_s}));
        // Every request carries a token of its own, so no answer is taken for another's.
        QSet<QString> tokens;
        for (const QString &member : {u"CreateSession"_s, u"SelectSources"_s, u"Start"_s})
            tokens.insert(optionsOf(portal.lastCall(member)).value(u"handle_token"_s).toString());
        QCOMPARE(tokens.size(), 3);
        QVERIFY(!tokens.contains(QString()));

        const QVariantMap sources = optionsOf(portal.lastCall(u"SelectSources"_s));
        QCOMPARE(pathArgument(portal.lastCall(u"SelectSources"_s), 0), portal.sessionPath());
        QCOMPARE(sources.value(u"types"_s).toUInt(), 3u); // monitor | window
        QCOMPARE(sources.value(u"multiple"_s).toBool(), false);
        QCOMPARE(sources.value(u"persist_mode"_s).toUInt(), 0u); // nothing remembered
        const QDBusMessage start = portal.lastCall(u"Start"_s);
        QCOMPARE(pathArgument(start, 0), portal.sessionPath());
        QCOMPARE(start.arguments().value(1).toString(), QString()); // no parent window
        QCOMPARE(pathArgument(portal.lastCall(u"OpenPipeWireRemote"_s), 0), portal.sessionPath());

        const QList<QVariant> answer = ready.first();
        QVERIFY(answer.at(0).value<QDBusUnixFileDescriptor>().isValid());
        QCOMPARE(answer.at(1).toUInt(), 42u);
        QCOMPARE(answer.at(2).toUInt(), 2u);
    }

    // The modes are bits and embedded is 2. Of 7 (1 + 2 + 4) and 2 that bit is set, so embedded is
    // asked for; of 1 it is not.
    void cursorIsEmbeddedWhereThePortalOffersIt_data()
    {
        QTest::addColumn<uint>("availableModes");
        QTest::addColumn<bool>("asksEmbedded");
        QTest::newRow("hidden, embedded, metadata") << 7u << true;
        QTest::newRow("embedded only") << 2u << true;
        QTest::newRow("hidden only") << 1u << false;
    }

    void cursorIsEmbeddedWhereThePortalOffersIt()
    {
        QFETCH(uint, availableModes);
        QFETCH(bool, asksEmbedded);
        PortalStandIn::Script script;
        script.cursorModes = availableModes;
        PortalStandIn portal(script);
        PortalScreenCast cast(QDBusConnection::sessionBus());
        QSignalSpy ready(&cast, &PortalScreenCast::streamReady);
        cast.start();
        QVERIFY(ready.wait(5000));
        const QVariantMap sources = optionsOf(portal.lastCall(u"SelectSources"_s));
        // Where embedded is not offered the key has to be absent altogether, since a portal may
        // refuse a cursor mode it did not announce.
        QCOMPARE(sources.contains(u"cursor_mode"_s), asksEmbedded);
        if (asksEmbedded)
            QCOMPARE(sources.value(u"cursor_mode"_s).toUInt(), 2u);
    }

    // A user who closes the picker is not an error: the capture must report cancelled() and
    // neither failed() nor started().
    void cancelledPickerCancelsTheCapture()
    {
        PortalStandIn::Script script;
        script.cancelStart = true;
        PortalStandIn portal(script);
        PortalDisplayCapture capture(QDBusConnection::sessionBus());
        QSignalSpy cancelled(&capture, &DisplayCapture::cancelled);
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        QSignalSpy started(&capture, &DisplayCapture::started);
        capture.start({QSize(1280, 720), 30, false});
        QVERIFY(cancelled.wait(5000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(started.count(), 0);
        // The call log would show a remote opened in spite of the cancel, even if no signal gave
        // it away.
        QVERIFY(!portal.callNames().contains(u"ScreenCast.OpenPipeWireRemote"_s));
        // The session is not left open behind the cancel.
        QTRY_VERIFY(portal.callNames().contains(u"Session.Close"_s));
    }

    void refusedSessionFailsTheCapture()
    {
        PortalStandIn::Script script;
        script.refuseCreateSession = true;
        PortalStandIn portal(script);
        PortalDisplayCapture capture(QDBusConnection::sessionBus());
        QSignalSpy cancelled(&capture, &DisplayCapture::cancelled);
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        capture.start({QSize(1280, 720), 30, false});
        QVERIFY(failed.wait(5000));
        // The reason given with the refusal has to reach the text of failed(), so the user can be
        // told why.
        QVERIFY(failed.first().first().toString().contains(u"not allowed"_s));
        QCOMPARE(cancelled.count(), 0);
        // A new start works once the refusal is over.
        QSignalSpy failedAgain(&capture, &DisplayCapture::failed);
        // The script still refuses, so this start fails too. The second failed() is the proof that
        // the first failure left the capture ready to start again rather than stuck in its old
        // attempt. The new spy starts at zero and cannot be satisfied by the first failure.
        capture.start({QSize(1280, 720), 30, false});
        QVERIFY(failedAgain.wait(5000));
    }

    void portalClosingTheSessionIsReported()
    {
        PortalStandIn portal({});
        PortalScreenCast cast(QDBusConnection::sessionBus());
        QSignalSpy ready(&cast, &PortalScreenCast::streamReady);
        QSignalSpy closed(&cast, &PortalScreenCast::closed);
        cast.start();
        QVERIFY(ready.wait(5000));
        // Closing comes after streamReady, when the exchange is complete, so closed() cannot be
        // mistaken for a failed request.
        portal.closeSession();
        QVERIFY(closed.wait(5000));
        QCOMPARE(closed.count(), 1);
    }

    // Without a running picture the portal's close is a failed start, never ended(). (Where
    // the PipeWire client cannot even connect to the stand-in's socket, the start fails
    // there first: either way once, and never as an end.)
    void sessionClosedBeforeThePictureRanFailsTheStart()
    {
        PortalStandIn portal({});
        PortalDisplayCapture capture(QDBusConnection::sessionBus());
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        QSignalSpy ended(&capture, &DisplayCapture::ended);
        capture.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(portal.callNames().contains(u"ScreenCast.OpenPipeWireRemote"_s),
                                 5000);
        portal.closeSession();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        QVERIFY(exchangeHasSettled());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(ended.count(), 0);
        QVERIFY(!capture.hasVideo());
    }

    void stopWhileThePickerIsOpenDismissesItAndIgnoresItsAnswer()
    {
        PortalStandIn::Script script;
        script.holdStart = true;
        PortalStandIn portal(script);
        PortalDisplayCapture capture(QDBusConnection::sessionBus());
        QSignalSpy cancelled(&capture, &DisplayCapture::cancelled);
        QSignalSpy failed(&capture, &DisplayCapture::failed);
        QSignalSpy started(&capture, &DisplayCapture::started);
        capture.start({QSize(1280, 720), 30, false});
        QTRY_VERIFY_WITH_TIMEOUT(portal.callNames().contains(u"ScreenCast.Start"_s), 5000);
        capture.stop();
        QTRY_VERIFY(portal.callNames().contains(u"Request.Close"_s));
        QTRY_VERIFY(portal.callNames().contains(u"Session.Close"_s));
        // The picker answers late: nothing may come of it.
        portal.answerStart();
        QVERIFY(exchangeHasSettled());
        QVERIFY(!portal.callNames().contains(u"ScreenCast.OpenPipeWireRemote"_s));
        QCOMPARE(cancelled.count() + failed.count() + started.count(), 0);
    }

    void factoryPicksWhatTheDesktopOffers_data()
    {
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("expected");
        QTest::newRow("portal on X11")
            << true << u"xcb"_s << int(PlatformDisplayCaptureFactory::Kind::Portal);
        QTest::newRow("portal on Wayland")
            << true << u"wayland"_s << int(PlatformDisplayCaptureFactory::Kind::Portal);
        QTest::newRow("X11 without portal")
            << false << u"xcb"_s << int(PlatformDisplayCaptureFactory::Kind::X11);
        QTest::newRow("Wayland without portal")
            << false << u"wayland"_s << int(PlatformDisplayCaptureFactory::Kind::None);
    }

    void factoryPicksWhatTheDesktopOffers()
    {
        QFETCH(bool, portalRuns);
        QFETCH(QString, platform);
        QFETCH(int, expected);
        // Held by pointer so that the rows without a portal never create one, while in the others
        // it lives until the end of the test.
        std::unique_ptr<PortalStandIn> portal;
        if (portalRuns)
            portal = std::make_unique<PortalStandIn>(PortalStandIn::Script{});
        PlatformDisplayCaptureFactory factory(QDBusConnection::sessionBus(), platform);
        // This has to turn true without a portal as well, and kind() is read only after it, when
        // the choice is settled.
        QTRY_VERIFY_WITH_TIMEOUT(factory.portalAnswered(), 5000);
        QCOMPARE(int(factory.kind()), expected);
        const std::unique_ptr<DisplayCapture> capture = factory.createCapture();
        // createCapture() returns null exactly when the kind is None, so callers have to check for
        // it.
        QCOMPARE(capture != nullptr, expected != int(PlatformDisplayCaptureFactory::Kind::None));
    }
};

QTEST_MAIN(TestPortalDisplayCapture)
#include "tst_portaldisplaycapture.moc"
