// Talk keys on X11 through XInput2's raw events, while another program's window has the
// keyboard: keys pressed by XTEST as a keyboard would, heard by us and still delivered to
// the focused window.
#include "keys/TalkKeys.h"
#include "keys/X11KeyWatcher.h"
#include "prefs/VoicePrefs.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace zarimok;
using namespace Qt::Literals::StringLiterals;

namespace {

// Another program: its own display connection and a window that holds the keyboard focus.
class OtherProgram
{
public:
    OtherProgram()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 200, 0, 0, 0);
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | ExposureMask);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    ~OtherProgram()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }
    bool hasFocus() const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focused, &revert);
        return focused == m_window;
    }

    // Presses and lets go as a keyboard does, through XTEST.
    void press(KeySym keysym) { fake(keysym, True); }
    void release(KeySym keysym) { fake(keysym, False); }

    // The key events that reached this window so far.
    int keyEventsReceived()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                ++m_keyEvents;
        }
        return m_keyEvents;
    }

private:
    void fake(KeySym keysym, Bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, CurrentTime);
        XSync(m_display, False);
    }

    Display *m_display;
    Window m_window = 0;
    int m_keyEvents = 0;
};

std::unique_ptr<TalkKeys> keysOnX11()
{
    return std::make_unique<TalkKeys>(
        nullptr, []() -> std::unique_ptr<GlobalKeySource> { return X11KeyWatcher::open(); });
}

} // namespace

class TestX11TalkKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X display (with-display.sh)");
    }
    void init()
    {
        saveVoicePrefs({.inputMode = InputMode::PushToTalk,
                        .pushToTalkKey = u"Pause"_s,
                        .muteKey = u"Ctrl+F9"_s,
                        .deafenKey = u"F10"_s});
    }

    void talkKeyHeardWhileAnotherWindowHasFocus()
    {
        OtherProgram other;
        QVERIFY(other.isOpen());
        QTRY_VERIFY(other.hasFocus());
        auto keys = keysOnX11();
        QVERIFY(keys->isGlobal());
        QSignalSpy held(keys.get(), &TalkKeys::talkKeyHeldChanged);

        other.press(XK_Pause);
        QTRY_COMPARE(held.count(), 1);
        QCOMPARE(held.at(0).at(0).toBool(), true);
        other.release(XK_Pause);
        QTRY_COMPARE(held.count(), 2);
        QCOMPARE(held.at(1).at(0).toBool(), false);
        // Nothing was grabbed: the focused window got the press and the release too.
        QTRY_COMPARE(other.keyEventsReceived(), 2);
    }

    void togglesNeedTheirModifiers()
    {
        OtherProgram other;
        QVERIFY(other.isOpen());
        auto keys = keysOnX11();
        QSignalSpy muted(keys.get(), &TalkKeys::muteToggled);
        QSignalSpy deafened(keys.get(), &TalkKeys::deafenToggled);

        other.press(XK_F9);
        other.release(XK_F9);
        other.press(XK_Control_L);
        other.press(XK_F9);
        other.release(XK_F9);
        other.release(XK_Control_L);
        // The deafen key comes last: once it is heard, everything before it has been.
        other.press(XK_F10);
        other.release(XK_F10);
        QTRY_COMPARE(deafened.count(), 1);
        QCOMPARE(muted.count(), 1);
    }

    void clearedKeyIsNoLongerHeard()
    {
        OtherProgram other;
        QVERIFY(other.isOpen());
        auto keys = keysOnX11();
        saveVoicePrefs({.pushToTalkKey = QString()});
        keys->reload();
        QSignalSpy held(keys.get(), &TalkKeys::talkKeyHeldChanged);
        QSignalSpy deafened(keys.get(), &TalkKeys::deafenToggled);
        other.press(XK_Pause);
        other.release(XK_Pause);
        other.press(XK_F10);
        other.release(XK_F10);
        QTRY_COMPARE(deafened.count(), 1);
        QCOMPARE(held.count(), 0);
    }
};

QTEST_MAIN(TestX11TalkKeys)
#include "tst_x11talkkeys.moc"
