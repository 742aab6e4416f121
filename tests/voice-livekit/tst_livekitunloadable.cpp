// A SDK library that cannot be loaded fails the room with one plain line and leaves
// the rest of the program running.
#include "livekit/LiveKitMediaRoom.h"

#include <QTest>

using namespace zarimok;

class LiveKitUnloadableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brokenLibraryFailsTheRoomWithAPlainLine();
};

void LiveKitUnloadableTest::brokenLibraryFailsTheRoomWithAPlainLine()
{
    // The build put a file that is no library where this program looks first.
    zarimok::livekit::LiveKitMediaRoomFactory factory;
    QString error;
    QVERIFY(factory.createRoom(RoomOptions{}, &error) == nullptr);
    QCOMPARE(error, QStringLiteral("Ses bileşeni yüklenemedi"));
    // Asking again answers the same, without another attempt to map it.
    QString again;
    QVERIFY(factory.createRoom(RoomOptions{}, &again) == nullptr);
    QCOMPARE(again, error);
}

QTEST_GUILESS_MAIN(LiveKitUnloadableTest)
#include "tst_livekitunloadable.moc"
