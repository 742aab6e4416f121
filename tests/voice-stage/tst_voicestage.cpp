/*
 * Drives the voice stage with clicks, keys and hovering, and checks what it shows and what reaches
 * the session and the room. One VoiceService is started for the whole run, while init builds a
 * fresh StageScene on it for each test and data row, and cleanup drops it. Tests set up
 * participants and shares through the scene, act on items found by object name, then poll for
 * results that may need the event loop. Several tables carry SceneScript functions, so one test
 * body can run different setups or actions. The last test works on pixels: it grabs the window and
 * looks for anything drawn outside the tiles.
 */
#include "QueuedWork.h"
#include "QuickHarness.h"
#include "StageScene.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <algorithm>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

using SceneScript = std::function<void(StageScene &)>;
// Lets a function be a column type in the test tables and be fetched back with QFETCH.
Q_DECLARE_METATYPE(SceneScript)

namespace {

// A null item counts as not shown. Opacity is checked as well because an item faded to 0 still
// reports isVisible() as true; only the item's own opacity is read, not that of its parents.
bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

// Looks the popup up as a QObject, since a Qt Quick popup is not itself an item. A name that is
// not found counts as closed.
bool popupOpen(StageScene &scene, const char *name)
{
    QObject *popup = scene.stage()->findChild<QObject *>(QLatin1StringView(name));
    return popup && popup->property("visible").toBool();
}

// Whether a tooltip draws anything: open, opaque, its text shown.
bool tooltipDrawn(QObject *tip)
{
    auto *text = tip->property("contentItem").value<QQuickItem *>();
    return tip->property("visible").toBool() && tip->property("opacity").toReal() > 0 && text &&
           text->isVisible();
}

// Whether the point lies on the rounded rectangle or its antialiased rim, which the software
// scene graph draws up to a pixel further out where it puts the rectangle on whole pixels.
bool onRoundedRect(const QRectF &rect, qreal radius, QPointF point)
{
    // Widening the rectangle and the radius by the same 2 px leaves the centres of the corner arcs
    // where they were.
    const QRectF rim = rect.adjusted(-2, -2, 2, 2);
    if (!rim.contains(point))
        return false;
    const qreal corner = radius + 2;
    // How far the point lies beyond the corner centres, or 0 between them. With a 100 x 100
    // rectangle at the origin and radius 12, the point (-1, 50) gives dx 13 and dy 0.
    const qreal dx =
        std::max({rim.left() + corner - point.x(), point.x() - (rim.right() - corner), 0.0});
    const qreal dy =
        std::max({rim.top() + corner - point.y(), point.y() - (rim.bottom() - corner), 0.0});
    // Along a straight edge one distance is 0, so only a corner can fail here: (-1, 50) gives 169
    // against 14 * 14 = 196 and is inside, while (-1, -1) gives 169 + 169 = 338 and is outside.
    return dx * dx + dy * dy <= corner * corner;
}

// Returns null if the button has no such tooltip. The lookup also changes the tooltip: its delay
// stays at 0 for the rest of the scene's life.
QObject *tooltipOf(QQuickItem *button)
{
    QObject *tip = button->findChild<QObject *>(u"stageButtonTip"_s);
    // Shown at once when asked for: what the tooltip would draw is there to see without
    // waiting out its delay.
    if (tip)
        tip->setProperty("delay", 0);
    return tip;
}

} // namespace

// The stage, driven as a user drives it, over a real voice session on a scripted room.
class TestVoiceStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the service starts, so that standard paths already point to the test
        // locations and not to the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }
    // Qt Test runs this before each data row too. Preferences are cleared before the scene is
    // built, so a level or a mute set by one row is not there for the next.
    void init()
    {
        clearStoredPrefs();
        m_scene = std::make_unique<StageScene>(m_service);
        QVERIFY(m_scene->start());
    }
    // Runs after a failed test as well, so the scene is gone before the next init clears the
    // preferences.
    void cleanup() { m_scene.reset(); }

    void speakingRingRules_data();
    void speakingRingRules();
    void volumePanelOnlyOnRemoteTiles_data();
    void volumePanelOnlyOnRemoteTiles();
    void sliderStepsReachSessionLevels();
    void silencingForMeFromThePanel();
    void viewerClosesEveryWay_data();
    void viewerClosesEveryWay();
    void viewerLinesForShareWithoutOwnSound_data();
    void viewerLinesForShareWithoutOwnSound();
    void doubleClickOpensViewerOnlyOnSharingTile();
    void shareButtonStopsRunningShareWithoutMenu();
    void memeMenuSendsClipId();
    void pressOutsideClosesBothMenus();
    void escapeClosesStageMenu_data();
    void escapeClosesStageMenu();
    void escapePutsVolumePanelAway();
    void noTooltipOverOpenMenu();
    void tileContentStaysInsideFrame_data();
    void tileContentStaysInsideFrame();

private:
    // Declared before m_scene, which is built on it, so it is also destroyed after it.
    VoiceService m_service;
    std::unique_ptr<StageScene> m_scene;
};

void TestVoiceStage::speakingRingRules_data()
{
    QTest::addColumn<SceneScript>("script");
    QTest::addColumn<bool>("speakingRing");
    QTest::addColumn<bool>("shareRing");

    QTest::newRow("speaking with the microphone on")
        << SceneScript([](StageScene &s) { s.addSpeaker(u"u1"_s, u"Ayşe"_s); }) << true << false;
    // The speaker is added first and muted afterwards; the test then still names u1 as speaking,
    // so the ring has to be held back by the microphone's state.
    QTest::newRow("microphone off never rings") << SceneScript([](StageScene &s) {
        s.addSpeaker(u"u1"_s, u"Ayşe"_s);
        s.room().setRemoteMuted(u"u1"_s, u"u1-mic"_s, true);
    }) << false << false;
    QTest::newRow("sharing tile shows only the share ring") << SceneScript([](StageScene &s) {
        s.addSpeaker(u"u1"_s, u"Ayşe"_s);
        s.addRemoteShare(u"u1"_s, false);
    }) << false << true;
}

void TestVoiceStage::speakingRingRules()
{
    QFETCH(SceneScript, script);
    QFETCH(bool, speakingRing);
    QFETCH(bool, shareRing);
    // The setup comes before the speaker change, so the tile is already muted or sharing when the
    // room reports u1 as speaking.
    script(*m_scene);

    m_scene->room().changeSpeakers({u"u1"_s});

    // Polled, since the ring may appear late. A row that expects no ring passes on the first look
    // that finds none.
    QTRY_COMPARE(shown(m_scene->tileItem(u"u1"_s, u"speakingRing"_s)), speakingRing);
    QCOMPARE(shown(m_scene->tileItem(u"u1"_s, u"shareRing"_s)), shareRing);
}

// The panel and the slider for the share's sound are separate columns: a share without sound keeps
// the panel for the voice but must not offer a second slider.
void TestVoiceStage::volumePanelOnlyOnRemoteTiles_data()
{
    QTest::addColumn<QString>("tileId");
    QTest::addColumn<SceneScript>("script");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("shareSlider");

    QTest::newRow("own tile has no panel")
        << u"me"_s << SceneScript([](StageScene &) {}) << false << false;
    QTest::newRow("remote voice only")
        << u"u1"_s << SceneScript([](StageScene &) {}) << true << false;
    QTest::newRow("remote share without sound")
        << u"u1"_s << SceneScript([](StageScene &s) { s.addRemoteShare(u"u1"_s, false); }) << true
        << false;
    QTest::newRow("remote share with sound")
        << u"u1"_s << SceneScript([](StageScene &s) { s.addRemoteShare(u"u1"_s, true); }) << true
        << true;
}

void TestVoiceStage::volumePanelOnlyOnRemoteTiles()
{
    QFETCH(QString, tileId);
    QFETCH(SceneScript, script);
    QFETCH(bool, panel);
    QFETCH(bool, shareSlider);
    // Joins in each row, before the script, which may give u1 a share.
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    script(*m_scene);
    QQuickItem *volumePanel = m_scene->tileItem(tileId, u"volumePanel"_s);
    // The panel item has to exist on the own tile too; there it must merely stay invisible.
    QVERIFY(volumePanel);
    QVERIFY(!shown(volumePanel));

    m_scene->hover(m_scene->item(u"tile-"_s + tileId));

    // Visibility tells whether the tile offers a panel at all; whether it has faded in is a matter
    // of opacity, which shown() adds further down.
    QCOMPARE(volumePanel->isVisible(), panel);
    QCOMPARE(m_scene->tileItem(tileId, u"shareVolumeSlider"_s)->isVisible(), shareSlider);
    // Synthetic hover does not reach a tile that shows video; the pictures show that case.
    if (!m_scene->tileItem(tileId, u"shareRing"_s)->isVisible())
        QTRY_COMPARE(shown(volumePanel), panel);
}

void TestVoiceStage::sliderStepsReachSessionLevels()
{
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    QQuickItem *slider = m_scene->tileItem(u"u1"_s, u"voiceVolumeSlider"_s)
                             ->findChild<QQuickItem *>(u"volumeSlider"_s);
    QVERIFY(slider);
    // Key events sent to the window go to the item with active focus.
    slider->forceActiveFocus();

    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&m_scene->view(), Qt::Key_Left);

    // Three steps of 0.01 take the level from 1 to 0.97. QCOMPARE compares doubles with a
    // tolerance, so rounding in the steps does no harm.
    QCOMPARE(m_scene->voice().volumes().value(u"u1"_s).toDouble(), 0.97);
    // The same level has to arrive at the room's audio and, below, in the percentage beside the
    // slider.
    QCOMPARE(m_scene->room().remote(u"u1"_s)->publication(u"u1-mic"_s)->audio->volume, 0.97);
    QQuickItem *percent = m_scene->tileItem(u"u1"_s, u"voiceVolumeSlider"_s)
                              ->findChild<QQuickItem *>(u"volumePercent"_s);
    QCOMPARE(percent->property("text").toString(), u"97%"_s);
}

// The panel's speaker buttons silence the voice and the share's sound apart, for this user
// only; the tile then shows a crossed speaker, and the same button lets it through again.
void TestVoiceStage::silencingForMeFromThePanel()
{
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->addRemoteShare(u"u1"_s, true);
    QQuickItem *badge = m_scene->tileItem(u"u1"_s, u"mutedForMeBadge"_s);
    QVERIFY(badge);
    QVERIFY(!badge->isVisible());
    // Both sliders hold a button of the same object name, so each search starts from its own
    // slider and not from the tile.
    QQuickItem *voiceButton = m_scene->tileItem(u"u1"_s, u"voiceVolumeSlider"_s)
                                  ->findChild<QQuickItem *>(u"muteForMeButton"_s);
    QQuickItem *shareButton = m_scene->tileItem(u"u1"_s, u"shareVolumeSlider"_s)
                                  ->findChild<QQuickItem *>(u"muteForMeButton"_s);
    QVERIFY(voiceButton && shareButton);
    QCOMPARE(QuickHarness::accessibleName(voiceButton), u"Konuşma: Benim için sustur"_s);

    // From the keyboard, as Tab would reach it.
    voiceButton->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&m_scene->view(), Qt::Key_Space);
    // A silenced voice is listed under the bare user id, a silenced share under the id with
    // "screen:" in front. The comparisons below also fix the order of the list.
    QCOMPARE(m_scene->voice().mutedForMe(), QStringList{u"u1"_s});
    // Silencing sets the playback volume of the microphone's audio to 0; the publication itself
    // stays in place.
    QCOMPARE(m_scene->room().remote(u"u1"_s)->publication(u"u1-mic"_s)->audio->volume, 0.0);
    QVERIFY(badge->isVisible());
    QCOMPARE(QuickHarness::accessibleName(voiceButton), u"Konuşma: Sesi aç"_s);

    shareButton->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&m_scene->view(), Qt::Key_Space);
    QCOMPARE(m_scene->voice().mutedForMe(), (QStringList{u"screen:u1"_s, u"u1"_s}));

    voiceButton->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&m_scene->view(), Qt::Key_Space);
    QCOMPARE(m_scene->voice().mutedForMe(), QStringList{u"screen:u1"_s});
    // Letting the voice through brings back the full level it had before.
    QCOMPARE(m_scene->room().remote(u"u1"_s)->publication(u"u1-mic"_s)->audio->volume, 1.0);
    // The badge goes although the share is still silenced, so it stands for the voice and not for
    // the share's sound.
    QVERIFY(!badge->isVisible());
}

// Each row is one way to close a viewer that is already open. The first four act on the viewer as
// a user would; the last two take the share or its owner out of the room beneath it.
void TestVoiceStage::viewerClosesEveryWay_data()
{
    QTest::addColumn<SceneScript>("close");

    QTest::newRow("double click on the picture")
        << SceneScript([](StageScene &s) { s.doubleClick(s.item(u"viewerPicture"_s)); });
    QTest::newRow("Escape") << SceneScript(
        [](StageScene &s) { QTest::keyClick(&s.view(), Qt::Key_Escape); });
    QTest::newRow("Küçült") << SceneScript(
        [](StageScene &s) { s.click(s.item(u"viewerMinimize"_s)); });
    QTest::newRow("Kapat") << SceneScript([](StageScene &s) { s.click(s.item(u"viewerClose"_s)); });
    QTest::newRow("share ends") << SceneScript(
        [](StageScene &s) { s.room().unsubscribe(u"u1"_s, u"u1-screen"_s); });
    QTest::newRow("participant leaves")
        << SceneScript([](StageScene &s) { s.room().removeRemote(u"u1"_s); });
}

void TestVoiceStage::viewerClosesEveryWay()
{
    QFETCH(SceneScript, close);
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->addRemoteShare(u"u1"_s, true);
    m_scene->click(m_scene->tileItem(u"u1"_s, u"expandButton"_s));
    // The viewer must be seen open first, or the check for its closing would pass without testing
    // anything.
    QTRY_VERIFY(popupOpen(*m_scene, "shareViewer"));

    close(*m_scene);

    QTRY_VERIFY(!popupOpen(*m_scene, "shareViewer"));
    // Closed for good: nothing reopens it on the next change of the room.
    m_scene->room().changeSpeakers({u"u1"_s});
    // In the last row the speaker change names a participant who has already left, and that must
    // not bring the viewer back either.
    QVERIFY(!popupOpen(*m_scene, "shareViewer"));
}

void TestVoiceStage::viewerLinesForShareWithoutOwnSound_data()
{
    QTest::addColumn<QString>("tileId");
    QTest::addColumn<bool>("voiceSlider");
    QTest::addColumn<bool>("shareSlider");
    QTest::addColumn<QString>("note");

    QTest::newRow("own share") << u"me"_s << false << false << u"Kendi yayınını izliyorsun"_s;
    QTest::newRow("remote share without sound")
        << u"u1"_s << true << false << u"Bu yayında ayrı bir ses kanalı yok"_s;
    // An empty note stands for no note line at all.
    QTest::newRow("remote share with sound") << u"u2"_s << true << true << QString();
}

void TestVoiceStage::viewerLinesForShareWithoutOwnSound()
{
    QFETCH(QString, tileId);
    QFETCH(bool, voiceSlider);
    QFETCH(bool, shareSlider);
    QFETCH(QString, note);
    // All three participants share in each row, so the viewer has to take its sliders and note
    // from the tile that was double-clicked and not from some other share.
    m_scene->room().local()->publishScreenShare(false);
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->addRemoteShare(u"u1"_s, false);
    m_scene->addSpeaker(u"u2"_s, u"Mert"_s);
    m_scene->addRemoteShare(u"u2"_s, true);

    m_scene->doubleClick(m_scene->item(u"tile-"_s + tileId));

    QTRY_VERIFY(popupOpen(*m_scene, "shareViewer"));
    QCOMPARE(m_scene->item(u"viewerVoiceVolume"_s)->isVisible(), voiceSlider);
    QCOMPARE(m_scene->item(u"viewerShareVolume"_s)->isVisible(), shareSlider);
    QQuickItem *noteLine = m_scene->item(u"viewerNote"_s);
    // A hidden line reads as empty text, which lets one comparison cover both the wording and the
    // absence of the note.
    QCOMPARE(noteLine->isVisible() ? noteLine->property("text").toString() : QString(), note);
}

void TestVoiceStage::doubleClickOpensViewerOnlyOnSharingTile()
{
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->doubleClick(m_scene->item(u"tile-u1"_s));
    // An opening the double click queued would have run by now.
    QVERIFY(waitForQueuedWork());
    QVERIFY(!popupOpen(*m_scene, "shareViewer"));

    // The same tile and the same gesture now open the viewer, which shows that the double click
    // above did not fail for want of reaching the tile.
    m_scene->addRemoteShare(u"u1"_s, false);
    m_scene->doubleClick(m_scene->item(u"tile-u1"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "shareViewer"));
}

void TestVoiceStage::shareButtonStopsRunningShareWithoutMenu()
{
    // Starts the share in the room directly, so the session has to learn of it from there before
    // the button is pressed.
    m_scene->room().local()->publishScreenShare(true);
    QVERIFY(m_scene->voice().screenOn());
    // Drops what the setup logged; the comparison below then covers the click alone and would also
    // catch a second request.
    m_scene->room().log.clear();

    m_scene->click(m_scene->item(u"shareButton"_s));

    QTRY_VERIFY(!m_scene->voice().screenOn());
    QCOMPARE(m_scene->room().log, QStringList{u"setScreenShareEnabled false"_s});
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));
}

void TestVoiceStage::memeMenuSendsClipId()
{
    // The signal is looked up by this text at run time, so its name and argument type have to
    // match the stage's signal exactly.
    QSignalSpy sent(m_scene->stage(), SIGNAL(memeRequested(QString)));
    m_scene->click(m_scene->item(u"memeButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "memeMenu"));

    // Menu entries are named "meme-" followed by the clip id, and the signal must carry the id
    // without that prefix.
    m_scene->click(m_scene->item(u"meme-zirvedek"_s));

    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), u"zirvedek"_s);
    QTRY_VERIFY(!popupOpen(*m_scene, "memeMenu"));
}

void TestVoiceStage::pressOutsideClosesBothMenus()
{
    m_scene->click(m_scene->item(u"shareButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "shareMenu"));

    // One press does two things here: it closes the share menu, being outside it, and still
    // reaches the button, which opens the other menu.
    m_scene->click(m_scene->item(u"memeButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "memeMenu"));
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));

    // The grid opens no menu of its own, so this press must leave both closed.
    m_scene->click(m_scene->item(u"stageGrid"_s));
    QTRY_VERIFY(!popupOpen(*m_scene, "memeMenu"));
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));
}

// Both menus are opened by mouse and by keyboard, because the way of opening must not change where
// the focus goes after Escape.
void TestVoiceStage::escapeClosesStageMenu_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("byKeyboard");

    QTest::newRow("meme menu opened by click") << u"memeButton"_s << u"memeMenu"_s << false;
    QTest::newRow("share menu opened by click") << u"shareButton"_s << u"shareMenu"_s << false;
    QTest::newRow("meme menu opened by keyboard") << u"memeButton"_s << u"memeMenu"_s << true;
    QTest::newRow("share menu opened by keyboard") << u"shareButton"_s << u"shareMenu"_s << true;
}

void TestVoiceStage::escapeClosesStageMenu()
{
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(bool, byKeyboard);
    // Without an active window there is no reliable active focus, on which both the keys and the
    // later activeFocusItem check depend.
    QVERIFY(QTest::qWaitForWindowActive(&m_scene->view()));
    QQuickItem *opener = m_scene->item(button);
    if (byKeyboard) {
        // Gives the button focus as Tab would, so that Return presses it.
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_scene->view(), Qt::Key_Return);
    } else {
        m_scene->click(opener);
    }
    QTRY_VERIFY(popupOpen(*m_scene, menu.toLatin1().constData()));

    QTest::keyClick(&m_scene->view(), Qt::Key_Escape);

    QTRY_VERIFY(!popupOpen(*m_scene, menu.toLatin1().constData()));
    // The keyboard goes on from the button that opened the menu.
    QTRY_COMPARE(m_scene->view().activeFocusItem(), opener);
    // And the menu opens again from there.
    QTest::keyClick(&m_scene->view(), Qt::Key_Return);
    // Return goes to whatever has focus, so this fails if the focus was not handed back, in the
    // rows opened by click as well.
    QTRY_VERIFY(popupOpen(*m_scene, menu.toLatin1().constData()));
}

void TestVoiceStage::escapePutsVolumePanelAway()
{
    QVERIFY(QTest::qWaitForWindowActive(&m_scene->view()));
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    QQuickItem *panel = m_scene->tileItem(u"u1"_s, u"volumePanel"_s);
    // Starting on another tile makes the next move a real entry into u1's tile, which is what
    // brings the panel up.
    m_scene->hover(m_scene->item(u"tile-me"_s));
    m_scene->hover(m_scene->item(u"tile-u1"_s));
    // The panel fades, so the test waits for the end values 1 and 0 instead of checking
    // visibility.
    QTRY_COMPARE(panel->opacity(), 1.0);

    // The pointer does not move here: the panel has to go away while its tile is still hovered.
    QTest::keyClick(&m_scene->view(), Qt::Key_Escape);
    QTRY_COMPARE(panel->opacity(), 0.0);

    // Away for this visit only: the pointer leaves the tile and comes back.
    m_scene->hover(m_scene->item(u"tile-me"_s));
    m_scene->hover(m_scene->item(u"tile-u1"_s));
    QTRY_COMPARE(panel->opacity(), 1.0);
}

void TestVoiceStage::noTooltipOverOpenMenu()
{
    QSignalSpy sent(m_scene->stage(), SIGNAL(memeRequested(QString)));
    QQuickItem *memeButton = m_scene->item(u"memeButton"_s);
    QQuickItem *shareButton = m_scene->item(u"shareButton"_s);
    QObject *memeTip = tooltipOf(memeButton);
    QObject *shareTip = tooltipOf(shareButton);
    QVERIFY(memeTip && shareTip);
    // Parks the pointer away from both buttons before the menu is opened.
    m_scene->hover(m_scene->item(u"stageGrid"_s));

    // The pointer stays on the button that opened the menu, where its tooltip would cover
    // the entries.
    m_scene->click(memeButton);
    QTRY_VERIFY(popupOpen(*m_scene, "memeMenu"));
    m_scene->hover(memeButton);
    // With the delay at 0, a tooltip that was allowed to open would not still be waiting for its
    // time.
    QVERIFY(!tooltipDrawn(memeTip));
    // The other button must hold its tooltip back too, although it did not open the menu.
    m_scene->hover(shareButton);
    QVERIFY(!tooltipDrawn(shareTip));
    m_scene->hover(memeButton);
    QVERIFY(!tooltipDrawn(memeTip));

    // Nor does the held-back tooltip catch the click meant for the entry beneath it.
    m_scene->click(m_scene->item(u"meme-saat2"_s));
    // Exactly one request, so the click reached the entry and was neither swallowed nor sent
    // twice.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), u"saat2"_s);
    QTRY_VERIFY(!popupOpen(*m_scene, "memeMenu"));

    // With the menu closed, tooltips show again.
    m_scene->hover(shareButton);
    // Shows that the tooltip does work under these conditions, which gives the checks for its
    // absence their meaning.
    QTRY_VERIFY(tooltipDrawn(shareTip));
}

void TestVoiceStage::tileContentStaysInsideFrame_data()
{
    QTest::addColumn<int>("participants");
    QTest::addColumn<QSize>("window");

    // The stage alone in a window, and the stage as the workspace gives it room: the main
    // column, beside the rail (72 px), the sidebar (240 px) and from 1024 px on the member
    // list (240 px), under the 48 px header.
    QTest::newRow("13 participants, stage of 1280 x 800") << 13 << QSize(1280, 800);
    QTest::newRow("17 participants, stage of 1280 x 800") << 17 << QSize(1280, 800);
    QTest::newRow("10 participants, stage of 900 x 600") << 10 << QSize(900, 600);
    // The workspace leaves 1280 - 72 - 240 - 240 = 728 px of width and 800 - 48 = 752 px of
    // height.
    QTest::newRow("13 participants in a 1280 x 800 window") << 13 << QSize(728, 752);
    QTest::newRow("17 participants in a 1280 x 800 window") << 17 << QSize(728, 752);
    // Below 1024 px there is no member list, so the width is 900 - 72 - 240 = 588 px; the height
    // is 600 - 48 = 552 px.
    QTest::newRow("10 participants in a 900 x 600 window") << 10 << QSize(588, 552);
}

void TestVoiceStage::tileContentStaysInsideFrame()
{
    QFETCH(int, participants);
    QFETCH(QSize, window);
    // Replaces the scene from init, which has no chosen window size. The new scene is built before
    // the old one is destroyed, so both exist on m_service for a moment.
    m_scene = std::make_unique<StageScene>(m_service, window);
    QVERIFY(m_scene->start());
    // Names long enough to run out of their tile but for its elision.
    for (int i = 1; i < participants; ++i)
        m_scene->addSpeaker(u"u%1"_s.arg(i), u"Katılımcı %1 Uzunsoyadlıoğulları"_s.arg(i));
    // Away from the tiles first, then on one: its level panel shows, shadow and all.
    QTest::mouseMove(&m_scene->view(), QPoint(2, window.height() - 2));
    // The loop above starts at 1 because the user's own tile counts as a participant: 13 means u1
    // to u12 and "me".
    QQuickItem *grid = m_scene->item(u"stageGrid"_s);
    // Refilled on each poll below, so it ends up holding the tiles of the poll that found the
    // expected number.
    QList<QQuickItem *> tiles;
    QTRY_COMPARE((tiles =
                      [&] {
                          QList<QQuickItem *> found;
                          for (QQuickItem *child : grid->childItems()) {
                              // The grid may have other children or hidden ones, so tiles are
                              // picked by name and visibility.
                              if (child->objectName().startsWith(u"tile-"_s) && child->isVisible())
                                  found.append(child);
                          }
                          return found;
                      }())
                     .size(),
                 participants);
    // Layouts settle in the polish step; tile positions read before it could differ from those in
    // the grabbed picture.
    QVERIFY(QQuickTest::qWaitForPolish(&m_scene->view()));
    m_scene->hover(m_scene->item(u"tile-u1"_s));
    // Waits for the full fade, so the picture contains the panel at its strongest.
    QTRY_COMPARE(m_scene->tileItem(u"u1"_s, u"volumePanel"_s)->opacity(), 1.0);

    const QImage picture = m_scene->view().grabWindow();
    // The picture is in device pixels and the items are in window units. At a ratio of 2, a 1280
    // px wide window gives a 2560 px picture, and x = 10 is read at 20.
    const qreal scale = picture.width() / qreal(window.width());
    // The grid's background, its padding included, shows nothing but tiles on the stage
    // colour; except at its foot, where the control bar's shadow reaches 16 px up.
    const QRectF area = grid->parentItem()->mapRectToScene(
        QRectF(0, 0, grid->parentItem()->width(), grid->parentItem()->height() - 16));
    // In scene coordinates, like the area, so both can be compared with the same points.
    QList<QRectF> frames;
    for (QQuickItem *tile : std::as_const(tiles))
        frames.append(tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height())));
    const QColor stage(0x1e, 0x1f, 0x22);
    for (int y = int(area.top()); y < int(area.bottom()); ++y) {
        for (int x = int(area.left()); x < int(area.right()); ++x) {
            // A pixel is judged by its middle, not by its top left corner.
            const QPointF centre(x + 0.5, y + 0.5);
            // Tiles have rounded corners of 12 px, so the stage colour is expected in the cut-off
            // corners just beyond the 2 px rim.
            if (std::any_of(frames.cbegin(), frames.cend(),
                            [&](const QRectF &frame) { return onRoundedRect(frame, 12, centre); }))
                continue;
            const QColor seen = picture.pixelColor(QPoint(int(x * scale), int(y * scale)));
            // The largest difference in a single channel decides: #212225 is 3 away from the stage
            // colour and passes, #222326 is 4 away and fails.
            const int difference = std::max({std::abs(seen.red() - stage.red()),
                                             std::abs(seen.green() - stage.green()),
                                             std::abs(seen.blue() - stage.blue())});
            // Stops at the first stray pixel; its colour and place help to tell which item ran out
            // of its tile.
            QVERIFY2(
                difference <= 3,
                qPrintable(
                    u"%1 drawn at %2,%3, outside every tile"_s.arg(seen.name()).arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestVoiceStage)
#include "tst_voicestage.moc"
