/*
 * Starts the packaged clips through the cue functions and judges from each player's position and
 * state which one is playing. The playback tests fetch the player from currentMemePlayer() or
 * joinClipPlayer() after a cue, then poll until its position has moved well past the start before
 * triggering the next one. The players live on the clip thread, so they are read and stopped
 * through the helpers of ClipPlayerState.h, not directly.
 */
#include "AssetKeys.h"
#include "AssetTable.h"
#include "ClipPlayerState.h"
#include "cues/ClipPlayers.h"
#include "cues/MemeClips.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;

class TestClips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so no test waits for a position that
        // cannot advance.
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(QStringLiteral("clips play only with an output device; no sound "
                                            "server: ") +
                             qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        // The clips are packaged: one missing from the asset table is a packaging fault.
        for (const MemeClip &clip : memeClips())
            QVERIFY2(AssetTable::read(clip.src),
                     qPrintable(clip.src + QStringLiteral(" is not packaged")));
    }

    void memeClipsAreListedInMenuOrder()
    {
        QStringList ids, keys;
        for (const MemeClip &clip : memeClips()) {
            ids << clip.id;
            keys << clip.src;
            QCOMPARE(clip.name, clip.id);
        }
        // Comparing whole lists checks order and count too: a clip moved, added or dropped fails
        // here.
        QCOMPARE(ids, (QStringList{QStringLiteral("karakopek"), QStringLiteral("zirvedek"),
                                   QStringLiteral("saat2")}));
        QCOMPARE(keys, (QStringList{kKarakopekClipAsset.toString(), kZirvedekClipAsset.toString(),
                                    kSaat2ClipAsset.toString()}));
    }

    void secondMemeStopsTheFirst()
    {
        playMemeClip(QStringLiteral("karakopek"));
        // QPointer goes null if the player is deleted, so checking it again after the second clip
        // starts shows that the first was stopped but kept.
        QPointer<QMediaPlayer> first = currentMemePlayer();
        QVERIFY(first);
        QTRY_VERIFY(positionOf(first) > 200);

        playMemeClip(QStringLiteral("zirvedek"));
        QMediaPlayer *second = currentMemePlayer();
        QVERIFY(first);
        QVERIFY(second && second != first);
        QCOMPARE(stateOf(first), QMediaPlayer::StoppedState);
        QCOMPARE(stateOf(second), QMediaPlayer::PlayingState);
        QTRY_VERIFY(positionOf(second) > 200);
        // Checked again once the second clip has run past 200 ms, so a first clip that resumed
        // late is caught.
        QCOMPARE(stateOf(first), QMediaPlayer::StoppedState);

        // The same clip again starts over from its beginning.
        playMemeClip(QStringLiteral("zirvedek"));
        QCOMPARE(currentMemePlayer(), second);
        // The position was above 200 ms just before, so a reading under 150 means the clip was
        // rewound, not merely left playing.
        QVERIFY2(positionOf(second) < 150, QByteArray::number(positionOf(second)).constData());
        QCOMPARE(stateOf(second), QMediaPlayer::PlayingState);
        QTRY_VERIFY(positionOf(second) > 200);
        stopPlayer(second);
    }

    void unknownMemeLeavesThePlayingClipAlone_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << QStringLiteral("kedi");
        QTest::newRow("empty") << QString();
        // This row and the next are near misses of "saat2": ids match exactly, with no case
        // folding or trimming.
        QTest::newRow("other case") << QStringLiteral("SAAT2");
        QTest::newRow("padded") << QStringLiteral(" saat2");
        QTest::newRow("a clip's key") << kSaat2ClipAsset.toString();
    }
    void unknownMemeLeavesThePlayingClipAlone()
    {
        QFETCH(QString, id);
        playMemeClip(QStringLiteral("saat2"));
        QMediaPlayer *playing = currentMemePlayer();
        QVERIFY(playing);
        QTRY_VERIFY(positionOf(playing) > 200);
        const qint64 before = positionOf(playing);

        playMemeClip(id);
        QCOMPARE(currentMemePlayer(), playing);
        QCOMPARE(stateOf(playing), QMediaPlayer::PlayingState);
        QTRY_VERIFY(positionOf(playing) > before + 100); // went on, not from the start
        stopPlayer(playing);
    }

    void joinCueRestartsItsClip()
    {
        playJoinCue();
        QMediaPlayer *player = joinClipPlayer();
        QVERIFY(player);
        // Waiting for 300 ms keeps the reading under 150 after the second cue from being mistaken
        // for a slow first start.
        QTRY_VERIFY(positionOf(player) >= 300);

        playJoinCue();
        QCOMPARE(joinClipPlayer(), player); // loaded once, reused
        QVERIFY2(positionOf(player) < 150, QByteArray::number(positionOf(player)).constData());
        QCOMPARE(stateOf(player), QMediaPlayer::PlayingState);
        // And it plays on from there.
        QTRY_VERIFY(positionOf(player) >= 300);
    }
};

QTEST_MAIN(TestClips)
#include "tst_clips.moc"
