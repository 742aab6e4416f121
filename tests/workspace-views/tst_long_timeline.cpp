// The timeline over a long room, drawn by its real QML: once an arrival has been followed,
// a list with nothing changing draws nothing.
#include "MessageListModel.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

// Messages of varied heights, as a real room has: every seventh one takes two lines.
QList<Message> roomOf(int count)
{
    QList<Message> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString content = u"Mesaj %1"_s.arg(i);
        if (i % 7 == 0)
            content += u"\nikinci satır"_s;
        messages.append(
            {u"m%1"_s.arg(i), u"room"_s, u"u1"_s, u"Ayşe"_s, content, u"2026-03-14T08:00:00Z"_s});
    }
    return messages;
}

} // namespace

class LongTimelineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settledListDrawsNoFramesAfterAnArrival();
};

void LongTimelineTest::settledListDrawsNoFramesAfterAnArrival()
{
    MessageListModel model;
    QuickHarness harness;
    QVERIFY(harness.showModuleFile(
        u"Workspace"_s, u"timeline/MessageList.qml"_s,
        {{u"scrollKey"_s, u"room"_s}, {u"messages"_s, QVariant::fromValue(&model)}}));
    QQuickItem *list = harness.root();
    model.replaceAll(roomOf(10000));
    QTRY_VERIFY(qAbs(list->property("distanceFromBottom").toReal()) < 1);
    // A reader scrolls up through the room, drawing as he goes, and comes back to the bottom.
    // Each step is laid out before the next, as it would be drawn on a screen.
    for (int step = 0; step < 300; ++step) {
        list->setProperty("contentY", list->property("contentY").toReal() - 45);
        QVERIFY(QQuickTest::qWaitForPolish(&harness.view()));
    }
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    list->setProperty("stick", true);
    QTRY_VERIFY(qAbs(list->property("distanceFromBottom").toReal()) < 1);

    // Its time cannot be read: an empty time stamp, otherwise drawn normally.
    model.appendUnique({u"new"_s, u"room"_s, u"u2"_s, u"Mehmet"_s, u"yeni"_s, QString()});
    QTRY_VERIFY(qAbs(list->property("distanceFromBottom").toReal()) < 1);
    // What the arrival itself draws comes to rest: 300 ms without a frame is the measure.
    QSignalSpy frames(&harness.view(), &QQuickWindow::frameSwapped);
    QTRY_VERIFY_WITH_TIMEOUT((frames.clear(), QTest::qWait(300), frames.isEmpty()), 5000);

    // A running animation, timer or a list that keeps laying itself out draws frame after frame.
    frames.clear();
    QTest::qWait(1000);
    QCOMPARE(frames.size(), 0);
}

QTEST_MAIN(LongTimelineTest)
#include "tst_long_timeline.moc"
