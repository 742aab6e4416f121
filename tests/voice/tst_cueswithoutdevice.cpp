/*
 * Calls the tone, clip and speaker test cues in turn on a machine with no output device, and
 * checks that the shared output stays null and no speaker test output remains open.
 */
#include "QueuedWork.h"
#include "cues/ClipPlayers.h"
#include "cues/SharedAudioOutput.h"
#include "cues/SpeakerTest.h"
#include "cues/ToneCues.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>

using namespace zarimok;

// Run with no reachable sound server: every cue returns quietly.
class TestCuesWithoutDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCueIsQuietWithoutAnOutput()
    {
        if (!QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("this machine has a sound output; the test needs none");
        primeAudioOutput();
        QCOMPARE(sharedAudioOutput(), nullptr);
        playJoinCue();
        playLeaveCue();
        playMicCue(true);
        playMicCue(false);
        playDeafenCue(true);
        playDeafenCue(false);
        playSpeakerTest();
        playSpeakerTest("some-device");
        playMemeClip(QStringLiteral("karakopek"));
        playMemeClip(QStringLiteral("saat2"));
        // An unknown id must be as harmless here as a listed one.
        playMemeClip(QStringLiteral("kedi"));
        // Queued work finishes before the last checks, so an output opened late by a cue would
        // still show up in them.
        QVERIFY(zarimok::test::waitForQueuedWork());
        QCOMPARE(sharedAudioOutput(), nullptr);
        QCOMPARE(openSpeakerTestOutputs(), 0);
    }
};

QTEST_MAIN(TestCuesWithoutDevice)
#include "tst_cueswithoutdevice.moc"
