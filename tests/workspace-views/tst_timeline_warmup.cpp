// The timeline makes and draws one message out of sight once its window has shown its first
// frame, so that the first room opened pays only what every later one pays. The warm-up must
// neither hold up that first frame nor leave anything behind.
#include "MessageListModel.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

QList<Message> roomMessages(int count)
{
    QList<Message> messages;
    for (int i = 0; i < count; ++i)
        messages.append({u"m%1"_s.arg(i), u"room"_s, u"u1"_s, u"Ayşe"_s, u"mesaj %1"_s.arg(i),
                         u"2026-03-14T08:00:00Z"_s});
    return messages;
}

void collectVisible(QQuickItem *under, const QString &objectName, QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = under->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == objectName && child->isVisible())
            found.append(child);
        collectVisible(child, objectName, found);
    }
}

QStringList shownContents(QQuickItem *list)
{
    QList<QQuickItem *> found;
    collectVisible(list, u"messageContent"_s, found);
    QStringList texts;
    for (QQuickItem *item : std::as_const(found))
        texts.append(item->property("text").toString());
    return texts;
}

// What the warm-up had done as each frame of the window was announced. Connected before the
// view exists, so each frame is logged before the warm-up hears of it.
struct FrameLog
{
    explicit FrameLog(QuickHarness &harness)
    {
        QObject::connect(
            &harness.view(), &QQuickWindow::frameSwapped, &harness.view(),
            [this, &harness] {
                QQuickItem *warmer = harness.item(u"timelineWarmUp"_s);
                auto *instance =
                    warmer ? warmer->property("instance").value<QQuickItem *>() : nullptr;
                made.append(instance);
                reachable.append(instance && instance->isEnabled());
                warmedUp.append(warmer && warmer->property("warmedUp").toBool());
            },
            Qt::QueuedConnection);
    }

    QList<bool> made;
    // Whether keys or the pointer could reach the message made.
    QList<bool> reachable;
    QList<bool> warmedUp;
};

bool showTimeline(QuickHarness &harness, MessageListModel &model)
{
    return harness.showModuleFile(
        u"Workspace"_s, u"timeline/MessageList.qml"_s,
        {{u"scrollKey"_s, u"room"_s}, {u"messages"_s, QVariant::fromValue(&model)}});
}

} // namespace

class TimelineWarmUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warmsUpAfterTheFirstFrameAndLeavesNothing();
    void skipsWhenMessagesCameFirst();
};

void TimelineWarmUpTest::warmsUpAfterTheFirstFrameAndLeavesNothing()
{
    MessageListModel model;
    QuickHarness harness;
    FrameLog log(harness);
    QVERIFY(showTimeline(harness, model));
    QQuickItem *warmer = harness.item(u"timelineWarmUp"_s);
    QVERIFY(warmer);
    QTRY_VERIFY(warmer->property("warmedUp").toBool());

    // The first frame went out before any of it; a later one showed the message made.
    QVERIFY(!log.made.isEmpty());
    QCOMPARE(log.made.first(), false);
    QCOMPARE(log.warmedUp.first(), false);
    QVERIFY2(log.made.contains(true), "no frame was drawn with the warm-up message");
    QVERIFY(!log.reachable.contains(true));
    // Nothing of it stays on screen.
    QVERIFY(!warmer->property("instance").value<QObject *>());
    QVERIFY(shownContents(harness.root()).isEmpty());

    // A room opened now shows its own messages only.
    model.replaceAll(roomMessages(3));
    QTRY_COMPARE(shownContents(harness.root()),
                 (QStringList{u"mesaj 0"_s, u"mesaj 1"_s, u"mesaj 2"_s}));
}

void TimelineWarmUpTest::skipsWhenMessagesCameFirst()
{
    MessageListModel model;
    model.replaceAll(roomMessages(2));
    QuickHarness harness;
    FrameLog log(harness);
    QVERIFY(showTimeline(harness, model));
    QQuickItem *warmer = harness.item(u"timelineWarmUp"_s);
    QVERIFY(warmer);
    QTRY_VERIFY(warmer->property("warmedUp").toBool());
    // The real messages did the warming: no frame showed a message of its own.
    QVERIFY(!log.made.isEmpty());
    QVERIFY(!log.made.contains(true));
    QCOMPARE(shownContents(harness.root()), (QStringList{u"mesaj 0"_s, u"mesaj 1"_s}));
}

QTEST_MAIN(TimelineWarmUpTest)
#include "tst_timeline_warmup.moc"
