#include "QueuedWork.h"
#include "StageScene.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

using SceneScript = std::function<void(StageScene &)>;
Q_DECLARE_METATYPE(SceneScript)

namespace {

bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

bool popupOpen(StageScene &scene, const char *name)
{
    QObject *popup = scene.stage()->findChild<QObject *>(QLatin1StringView(name));
    return popup && popup->property("visible").toBool();
}

} // namespace

// The stage, driven as a user drives it, over a real voice session on a scripted room.
class TestVoiceStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }
    void init()
    {
        clearStoredPrefs();
        m_scene = std::make_unique<StageScene>(m_service);
        QVERIFY(m_scene->start());
    }
    void cleanup() { m_scene.reset(); }

    void speakingRingRules_data();
    void speakingRingRules();
    void volumePanelOnlyOnRemoteTiles_data();
    void volumePanelOnlyOnRemoteTiles();
    void sliderStepsReachSessionLevels();
    void viewerClosesEveryWay_data();
    void viewerClosesEveryWay();
    void viewerLinesForShareWithoutOwnSound_data();
    void viewerLinesForShareWithoutOwnSound();
    void doubleClickOpensViewerOnlyOnSharingTile();
    void shareButtonStopsRunningShareWithoutMenu();
    void memeMenuSendsClipId();
    void pressOutsideClosesBothMenus();

private:
    VoiceService m_service;
    std::unique_ptr<StageScene> m_scene;
};

void TestVoiceStage::speakingRingRules_data()
{
    QTest::addColumn<SceneScript>("script");
    QTest::addColumn<bool>("speakingRing");
    QTest::addColumn<bool>("shareRing");

    QTest::newRow("speaking with the microphone on") << SceneScript([](StageScene &s) {
        s.addSpeaker(u"u1"_s, u"Ayşe"_s);
    }) << true << false;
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
    script(*m_scene);

    m_scene->room().changeSpeakers({u"u1"_s});

    QTRY_COMPARE(shown(m_scene->tileItem(u"u1"_s, u"speakingRing"_s)), speakingRing);
    QCOMPARE(shown(m_scene->tileItem(u"u1"_s, u"shareRing"_s)), shareRing);
}

void TestVoiceStage::volumePanelOnlyOnRemoteTiles_data()
{
    QTest::addColumn<QString>("tileId");
    QTest::addColumn<SceneScript>("script");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<bool>("shareSlider");

    QTest::newRow("own tile has no panel") << u"me"_s
        << SceneScript([](StageScene &) {}) << false << false;
    QTest::newRow("remote voice only") << u"u1"_s
        << SceneScript([](StageScene &) {}) << true << false;
    QTest::newRow("remote share without sound") << u"u1"_s
        << SceneScript([](StageScene &s) { s.addRemoteShare(u"u1"_s, false); }) << true << false;
    QTest::newRow("remote share with sound") << u"u1"_s
        << SceneScript([](StageScene &s) { s.addRemoteShare(u"u1"_s, true); }) << true << true;
}

void TestVoiceStage::volumePanelOnlyOnRemoteTiles()
{
    QFETCH(QString, tileId);
    QFETCH(SceneScript, script);
    QFETCH(bool, panel);
    QFETCH(bool, shareSlider);
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    script(*m_scene);
    QQuickItem *volumePanel = m_scene->tileItem(tileId, u"volumePanel"_s);
    QVERIFY(volumePanel);
    QVERIFY(!shown(volumePanel));

    m_scene->hover(m_scene->item(u"tile-"_s + tileId));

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
    slider->forceActiveFocus();

    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&m_scene->view(), Qt::Key_Left);

    QCOMPARE(m_scene->voice().volumes().value(u"u1"_s).toDouble(), 0.97);
    QCOMPARE(m_scene->room().remote(u"u1"_s)->publication(u"u1-mic"_s)->audio->volume, 0.97);
    QQuickItem *percent = m_scene->tileItem(u"u1"_s, u"voiceVolumeSlider"_s)
                              ->findChild<QQuickItem *>(u"volumePercent"_s);
    QCOMPARE(percent->property("text").toString(), u"97%"_s);
}

void TestVoiceStage::viewerClosesEveryWay_data()
{
    QTest::addColumn<SceneScript>("close");

    QTest::newRow("double click on the picture") << SceneScript([](StageScene &s) {
        s.doubleClick(s.item(u"viewerPicture"_s));
    });
    QTest::newRow("Escape") << SceneScript([](StageScene &s) {
        QTest::keyClick(&s.view(), Qt::Key_Escape);
    });
    QTest::newRow("Küçült") << SceneScript([](StageScene &s) { s.click(s.item(u"viewerMinimize"_s)); });
    QTest::newRow("Kapat") << SceneScript([](StageScene &s) { s.click(s.item(u"viewerClose"_s)); });
    QTest::newRow("share ends") << SceneScript([](StageScene &s) {
        s.room().unsubscribe(u"u1"_s, u"u1-screen"_s);
    });
    QTest::newRow("participant leaves") << SceneScript([](StageScene &s) {
        s.room().removeRemote(u"u1"_s);
    });
}

void TestVoiceStage::viewerClosesEveryWay()
{
    QFETCH(SceneScript, close);
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->addRemoteShare(u"u1"_s, true);
    m_scene->click(m_scene->tileItem(u"u1"_s, u"expandButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "shareViewer"));

    close(*m_scene);

    QTRY_VERIFY(!popupOpen(*m_scene, "shareViewer"));
    // Closed for good: nothing reopens it on the next change of the room.
    m_scene->room().changeSpeakers({u"u1"_s});
    QVERIFY(!popupOpen(*m_scene, "shareViewer"));
}

void TestVoiceStage::viewerLinesForShareWithoutOwnSound_data()
{
    QTest::addColumn<QString>("tileId");
    QTest::addColumn<bool>("voiceSlider");
    QTest::addColumn<bool>("shareSlider");
    QTest::addColumn<QString>("note");

    QTest::newRow("own share") << u"me"_s << false << false << u"Kendi yayınını izliyorsun"_s;
    QTest::newRow("remote share without sound") << u"u1"_s << true << false
                                                << u"Bu yayında ayrı bir ses kanalı yok"_s;
    QTest::newRow("remote share with sound") << u"u2"_s << true << true << QString();
}

void TestVoiceStage::viewerLinesForShareWithoutOwnSound()
{
    QFETCH(QString, tileId);
    QFETCH(bool, voiceSlider);
    QFETCH(bool, shareSlider);
    QFETCH(QString, note);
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
    QCOMPARE(noteLine->isVisible() ? noteLine->property("text").toString() : QString(), note);
}

void TestVoiceStage::doubleClickOpensViewerOnlyOnSharingTile()
{
    m_scene->addSpeaker(u"u1"_s, u"Ayşe"_s);
    m_scene->doubleClick(m_scene->item(u"tile-u1"_s));
    // An opening the double click queued would have run by now.
    QVERIFY(waitForQueuedWork());
    QVERIFY(!popupOpen(*m_scene, "shareViewer"));

    m_scene->addRemoteShare(u"u1"_s, false);
    m_scene->doubleClick(m_scene->item(u"tile-u1"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "shareViewer"));
}

void TestVoiceStage::shareButtonStopsRunningShareWithoutMenu()
{
    m_scene->room().local()->publishScreenShare(true);
    QVERIFY(m_scene->voice().screenOn());
    m_scene->room().log.clear();

    m_scene->click(m_scene->item(u"shareButton"_s));

    QTRY_VERIFY(!m_scene->voice().screenOn());
    QCOMPARE(m_scene->room().log, QStringList{u"setScreenShareEnabled false"_s});
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));
}

void TestVoiceStage::memeMenuSendsClipId()
{
    QSignalSpy sent(m_scene->stage(), SIGNAL(memeRequested(QString)));
    m_scene->click(m_scene->item(u"memeButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "memeMenu"));

    m_scene->click(m_scene->item(u"meme-zirvedek"_s));

    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), u"zirvedek"_s);
    QTRY_VERIFY(!popupOpen(*m_scene, "memeMenu"));
}

void TestVoiceStage::pressOutsideClosesBothMenus()
{
    m_scene->click(m_scene->item(u"shareButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "shareMenu"));

    m_scene->click(m_scene->item(u"memeButton"_s));
    QTRY_VERIFY(popupOpen(*m_scene, "memeMenu"));
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));

    m_scene->click(m_scene->item(u"stageGrid"_s));
    QTRY_VERIFY(!popupOpen(*m_scene, "memeMenu"));
    QVERIFY(!popupOpen(*m_scene, "shareMenu"));
}

QTEST_MAIN(TestVoiceStage)
#include "tst_voicestage.moc"
