// Messages far over the service's limit, as only a hostile or foreign service sends them,
// drawn by the real timeline: cut at 4,000 characters, and the window keeps running while
// they appear.
#include "MessageListModel.h"
#include "QuickHarness.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

// The longest wait between two ticks of a 10 ms timer while `work` runs and the window draws
// its result, until `done` holds.
template <typename Work, typename Done> qint64 longestStall(Work work, Done done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    work();
    const bool finished = QTest::qWaitFor(done, 20'000);
    // Ticks go on after it is drawn too: the stall, if any, is measured whole.
    QTest::qWait(100);
    const qint64 now = clock.elapsed();
    return finished ? std::max(longest, now - last) : -1;
}

// The shown message text whose screen reader name starts with `prefix`, searched through the
// visual tree (the list's items have no QObject parent).
QQuickItem *contentNamed(QQuickItem *item, const QString &prefix)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == u"messageContent" && child->isVisible() &&
            QuickHarness::accessibleName(child).startsWith(prefix))
            return child;
        if (QQuickItem *found = contentNamed(child, prefix))
            return found;
    }
    return nullptr;
}

} // namespace

class LongMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hugeMessagesShowCutAndLeaveTheWindowRunning_data();
    void hugeMessagesShowCutAndLeaveTheWindowRunning();
};

void LongMessageTest::hugeMessagesShowCutAndLeaveTheWindowRunning_data()
{
    QTest::addColumn<QString>("content");
    // 50 MB of text in words and lines, as a flood would come.
    QString flood = u"kelime "_s.repeated(50'000'000 / 7);
    for (qsizetype at = 70; at < flood.size(); at += 700)
        flood[at] = u'\n';
    QTest::newRow("50 MB message") << flood;
    QTest::newRow("1 MB line without a break") << QString(1 << 20, u'x');
    QTest::newRow("1 MB line of links") << u"https://ornek.com/a "_s.repeated((1 << 20) / 20);
}

void LongMessageTest::hugeMessagesShowCutAndLeaveTheWindowRunning()
{
    QFETCH(QString, content);
    MessageListModel model;
    QuickHarness harness;
    QVERIFY(harness.showModuleFile(
        u"Workspace"_s, u"timeline/MessageList.qml"_s,
        {{u"scrollKey"_s, u"room"_s}, {u"messages"_s, QVariant::fromValue(&model)}}));
    model.appendUnique({u"m1"_s, u"room"_s, u"u1"_s, u"Ayşe"_s, u"önce"_s, QString()});
    QTRY_VERIFY(contentNamed(harness.root(), u"Ayşe: "_s));

    QQuickItem *shown = nullptr;
    const qint64 stall = longestStall(
        [&] {
            model.appendUnique({u"m2"_s, u"room"_s, u"u2"_s, u"Mehmet"_s, content, QString()});
        },
        [&] {
            shown = contentNamed(harness.root(), u"Mehmet: "_s);
            return shown != nullptr;
        });
    QVERIFY2(stall >= 0, "the message was never shown");
    qInfo("longest stall while it appeared: %lld ms", stall);
    // A frame is 16 ms; the timer, the event loop and a loaded test machine add their share.
    QVERIFY2(stall < 250, qPrintable(u"the window stood still for %1 ms"_s.arg(stall)));

    // What a reader gets: the first 4,000 characters and "…".
    const QString name = QuickHarness::accessibleName(shown);
    QCOMPARE(name, u"Mehmet: "_s + content.left(4000) + u'…');
    QVERIFY(shown->property("length").toInt() <= 4001);
}

QTEST_MAIN(LongMessageTest)
#include "tst_long_message.moc"
