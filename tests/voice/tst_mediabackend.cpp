// Which media backend the clips get: FFmpeg when nobody chose, the user's choice otherwise.
// Registered twice, with and without QT_MEDIA_BACKEND set (ZARIMOK_EXPECTED_BACKEND says
// what must come out).
#include "cues/ClipPlayers.h"

#include <QTest>

class TestMediaBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backendIsChosenOnceTheApplicationExists()
    {
        zarimok::selectMediaBackend();
        QCOMPARE(qEnvironmentVariable("QT_MEDIA_BACKEND"),
                 qEnvironmentVariable("ZARIMOK_EXPECTED_BACKEND"));
    }
};

QTEST_GUILESS_MAIN(TestMediaBackend)
#include "tst_mediabackend.moc"
