#include "AssetKeys.h"
#include "AssetTable.h"
#include "cues/CueState.h"
#include "cues/Cues.h"
#include "cues/MemeClips.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;

class TestClips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(QStringLiteral("clips play only with an output device; no sound "
                                            "server: ") +
                             qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        for (const MemeClip &clip : memeClips()) {
            if (!AssetTable::read(clip.src))
                QSKIP("the packaged clips are not in the asset table yet");
        }
    }

    void memeClipsAreListedInMenuOrder()
    {
        QStringList ids, keys;
        for (const MemeClip &clip : memeClips()) {
            ids << clip.id;
            keys << clip.src;
            QCOMPARE(clip.name, clip.id);
        }
        QCOMPARE(ids, (QStringList{QStringLiteral("karakopek"), QStringLiteral("zirvedek"),
                                   QStringLiteral("saat2")}));
        QCOMPARE(keys, (QStringList{kKarakopekClipAsset.toString(), kZirvedekClipAsset.toString(),
                                    kSaat2ClipAsset.toString()}));
    }

    void secondMemeStopsTheFirst()
    {
        playMemeClip(QStringLiteral("karakopek"));
        QPointer<QMediaPlayer> first = currentMemePlayer();
        QVERIFY(first);
        QTRY_VERIFY(first->position() > 200);

        playMemeClip(QStringLiteral("zirvedek"));
        QVERIFY(first);
        QCOMPARE(first->playbackState(), QMediaPlayer::StoppedState);
        QMediaPlayer *second = currentMemePlayer();
        QVERIFY(second && second != first);
        QCOMPARE(second->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY(second->position() > 200);
        QCOMPARE(first->playbackState(), QMediaPlayer::StoppedState);

        // The same clip again starts over from its beginning.
        QSignalSpy positions(second, &QMediaPlayer::positionChanged);
        playMemeClip(QStringLiteral("zirvedek"));
        QCOMPARE(currentMemePlayer(), second);
        QTRY_VERIFY(std::any_of(positions.cbegin(), positions.cend(), [](const QList<QVariant> &a) {
            return a.at(0).toLongLong() < 150;
        }));
        QCOMPARE(second->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY(second->position() > 200);
        second->stop();
    }

    void unknownMemeLeavesThePlayingClipAlone_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << QStringLiteral("kedi");
        QTest::newRow("empty") << QString();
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
        QTRY_VERIFY(playing->position() > 200);
        const qint64 before = playing->position();

        playMemeClip(id);
        QCOMPARE(currentMemePlayer(), playing);
        QCOMPARE(playing->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY(playing->position() > before + 100); // went on, not from the start
        playing->stop();
    }

    void joinCueRestartsItsClip()
    {
        playJoinCue();
        QMediaPlayer *player = joinClipPlayer();
        QVERIFY(player);
        QTRY_VERIFY(player->position() >= 300);
        QSignalSpy positions(player, &QMediaPlayer::positionChanged);

        playJoinCue();
        QCOMPARE(joinClipPlayer(), player); // loaded once, reused
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY(std::any_of(positions.cbegin(), positions.cend(), [](const QList<QVariant> &a) {
            return a.at(0).toLongLong() < 150;
        }));
        // And it plays on from there.
        QTRY_VERIFY(player->position() >= 300);
    }
};

QTEST_MAIN(TestClips)
#include "tst_clips.moc"
