// Talking through the test media server between real clients with real sound devices:
// push-to-talk on a key pressed by XTEST while another program's window has the keyboard,
// the voice-activity gate on a quiet and a loud tone, silencing one participant for oneself,
// and a level of 200 % measured at the speaker.
#include "MediaTestRoom.h"
#include "TestMainWithoutTeardown.h"
#include "VoiceTestClient.h"
#include "prefs/VoicePrefs.h"
#include "session/VoiceSession.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cmath>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;

namespace {

// A tone whose RMS level is `dbfs` (a sine's RMS is its peak over the square root of 2).
QByteArray toneAt(double frequency, double dbfs, double seconds)
{
    const int n = int(seconds * 48000);
    QByteArray bytes(n * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<int16_t *>(bytes.data());
    const double peak = std::sqrt(2.0) * std::pow(10.0, dbfs / 20) * 32767;
    for (int i = 0; i < n; ++i)
        out[i] = int16_t(std::lround(peak * std::sin(2 * M_PI * frequency * i / 48000.0)));
    return bytes;
}

// Another program holding the keyboard focus, which presses keys through XTEST.
class FocusedProgram
{
public:
    FocusedProgram()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        const Window window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 100, 100, 0, 0, 0);
        XMapRaised(m_display, window);
        XSync(m_display, False);
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    ~FocusedProgram()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    void key(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

} // namespace

class TalkEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString reason = mediaSkipReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QStandardPaths::setTestModeEnabled(true);
        VoiceTestRoom shared;
        openVoiceTestRoom(shared);
        if (QTest::currentTestFailed())
            return;
        m_origin = shared.origin;
        m_room = shared.room;
    }
    void init()
    {
        saveVoicePrefs({.inputMode = InputMode::VoiceActivity,
                        .pushToTalkKey = QString(),
                        .muted = QJsonObject()});
    }
    void cleanup()
    {
        m_voice.reset();
        for (auto &client : m_clients) {
            if (client->session->state() != VoiceSession::State::Idle)
                client->session->leave();
        }
        for (auto &client : m_clients)
            QTRY_COMPARE(client->session->state(), VoiceSession::State::Idle);
        m_clients.clear();
    }

    void pushToTalkSendsOnlyWhileTheKeyIsHeld()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display for the other program's window");
        // Every client of this process reads the same store: both talk by key.
        saveVoicePrefs(
            {.inputMode = InputMode::PushToTalk, .pushToTalkKey = QStringLiteral("Pause")});
        FocusedProgram other;
        QVERIFY(other.isOpen());
        Client &a = add(QStringLiteral("pinar"));
        Client &b = add(QStringLiteral("recep"));
        joinAll({&a, &b});
        QVERIFY(a.session->keys()->isGlobal());
        m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));

        // The key sends the microphone: before it nothing, then the tone.
        const double before = b.ear->seconds();
        QTRY_VERIFY_WITH_TIMEOUT(b.ear->seconds() > before + 1.5, 10000);
        QVERIFY2(b.silent(), b.heard().constData());
        other.key(XK_Pause, true);
        QTRY_VERIFY(a.session->speaking().contains(a.account.userId));
        QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);
        other.key(XK_Pause, false);
        QTRY_VERIFY2_WITH_TIMEOUT(b.silent(), b.heard().constData(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!a.session->speaking().contains(a.account.userId), 5000);
    }

    void voiceActivityPassesOnlyWhatIsLoudEnough()
    {
        Client &a = add(QStringLiteral("sevgi"));
        Client &b = add(QStringLiteral("tarik"));
        joinAll({&a, &b});
        // At the default sensitivity the gate opens at -44 dBFS.
        m_voice = std::make_unique<SinkPlayer>(a.talkSink(), toneAt(kTone, -55, 60));
        const double before = b.ear->seconds();
        QTRY_VERIFY_WITH_TIMEOUT(b.ear->seconds() > before + 2, 10000);
        QVERIFY2(b.silent(), b.heard().constData());
        m_voice = std::make_unique<SinkPlayer>(a.talkSink(), toneAt(kTone, -20, 60));
        QTRY_VERIFY2_WITH_TIMEOUT(b.hears(kTone), b.heard().constData(), 15000);
    }

    void silencedForMeSilencesOnlyThatParticipant()
    {
        Client &a = add(QStringLiteral("umut"));
        Client &b = add(QStringLiteral("vedat"));
        Client &c = add(QStringLiteral("yesim"));
        joinAll({&a, &b, &c});
        m_voice = std::make_unique<SinkPlayer>(a.talkSink(), sine(kTone, 60));
        SinkPlayer second(b.talkSink(), sine(kSecondTone, 60));
        const auto hearsBoth = [&] {
            return c.level(kTone) > kAudible && c.level(kSecondTone) > kAudible;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(hearsBoth(), c.heard().constData(), 15000);
        c.session->setMutedForMe(a.account.userId, true);
        QTRY_VERIFY2_WITH_TIMEOUT(c.level(kTone) < kGone && c.level(kSecondTone) > kAudible,
                                  c.heard().constData(), 15000);
        // b still hears a: the silence is c's alone.
        QVERIFY2(b.level(kTone) > kAudible, b.heard().constData());
        c.session->setMutedForMe(a.account.userId, false);
        QTRY_VERIFY2_WITH_TIMEOUT(hearsBoth(), c.heard().constData(), 15000);
    }

    // b plays a at 200 %, c at 100 %: the same stream at the same moment, so the sender's
    // gain control changes both alike.
    void twoHundredPercentDoublesTheLevel()
    {
        Client &a = add(QStringLiteral("zeki"));
        Client &b = add(QStringLiteral("ahu"));
        Client &c = add(QStringLiteral("bekir"));
        joinAll({&a, &b, &c});
        // Quiet enough that twice as loud is not clipped.
        m_voice = std::make_unique<SinkPlayer>(a.talkSink(), toneAt(kTone, -26, 60));
        QTRY_VERIFY2_WITH_TIMEOUT(b.level(kTone) > kAudible && c.level(kTone) > kAudible,
                                  c.heard().constData(), 15000);
        b.session->setUserVolume(a.account.userId, 2.0);
        const auto ratio = [&] { return b.level(kTone) / c.level(kTone); };
        QTRY_VERIFY2_WITH_TIMEOUT(
            std::abs(ratio() - 2.0) < 0.2,
            qPrintable(
                QStringLiteral("200 %: %1, 100 %: %2").arg(b.level(kTone)).arg(c.level(kTone))),
            10000);
    }

private:
    Client &add(const QString &name)
    {
        m_clients.push_back(makeVoiceClient(m_origin, m_room, name));
        return *m_clients.back();
    }
    void joinAll(std::initializer_list<Client *> clients)
    {
        for (Client *client : clients) {
            joinVoiceRoom(*client, m_room);
            if (QTest::currentTestFailed())
                return;
        }
        for (Client *client : clients)
            QTRY_COMPARE_WITH_TIMEOUT(client->session->tiles().size(), qsizetype(clients.size()),
                                      15000);
    }

    QUrl m_origin;
    MediaTestRoom m_room;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::unique_ptr<SinkPlayer> m_voice;
};

ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(TalkEndToEnd)
#include "tst_talke2e.moc"
