// The time stamp and conversation name rules of the timeline. Runs with TZ=Europe/Istanbul
// (UTC+3 all year), so instants written with an offset have a known local time.
#include "DmPeerName.h"
#include "MessageTime.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;

namespace {

// Noon of a fixed local day, the "now" of every row.
QDateTime now()
{
    // A QDateTime given no zone is in local time, so under the test's zone this is 09:00 UTC.
    return QDateTime(QDate(2026, 3, 14), QTime(12, 0));
}

} // namespace

class TimelineTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void messageTimeNamesTodayOrTheDate_data();
    void messageTimeNamesTodayOrTheDate();
    void todayIsTheRealToday();
    void conversationWithOneselfIsSen_data();
    void conversationWithOneselfIsSen();
};

// Proves that the time zone setting took effect: 3 * 3600 is 10800 seconds. When initTestCase
// fails, QTest runs none of the test functions, so a wrong zone is reported here once and not as a
// string of puzzling row failures.
void TimelineTextTest::initTestCase()
{
    QCOMPARE(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).offsetFromUtc(), 3 * 3600);
}

// A stamp without an offset is taken as local time, one with "Z" or an offset is converted first:
// 06:05 UTC is shown as 09:05.
void TimelineTextTest::messageTimeNamesTodayOrTheDate_data()
{
    QTest::addColumn<QString>("createdAt");
    QTest::addColumn<QString>("shown");

    QTest::newRow("today in local time") << u"2026-03-14T09:05:00"_s << u"Bugün 09:05"_s;
    QTest::newRow("today from UTC") << u"2026-03-14T06:05:00.000Z"_s << u"Bugün 09:05"_s;
    QTest::newRow("midnight starts today") << u"2026-03-14T00:00:00"_s << u"Bugün 00:00"_s;
    // The calendar day decides, not whether the moment has passed: this is almost twelve hours
    // after "now" and still today. Seconds are dropped, not rounded, or 23:59:59 would show as
    // midnight.
    QTest::newRow("later today") << u"2026-03-14T23:59:59"_s << u"Bugün 23:59"_s;
    QTest::newRow("yesterday late") << u"2026-03-13T23:59:00"_s << u"13.03.2026 23:59"_s;
    QTest::newRow("new year's eve") << u"2025-12-31T23:59:00"_s << u"31.12.2025 23:59"_s;
    // 21:30 UTC on the 13th is 00:30 on the 14th here: the local day decides.
    QTest::newRow("UTC yesterday is local today") << u"2026-03-13T21:30:00Z"_s << u"Bugün 00:30"_s;
    // 21:59 at +01:00 is 20:59 UTC and so 23:59 here. The reader's clock is shown, not the
    // writer's.
    QTest::newRow("offset of the writer")
        << u"2025-12-31T21:59:00+01:00"_s << u"31.12.2025 23:59"_s;
    QTest::newRow("24 hour clock") << u"2025-07-01T15:07:00"_s << u"01.07.2025 15:07"_s;
    QTest::newRow("a future day") << u"2026-03-15T08:00:00"_s << u"15.03.2026 08:00"_s;
    QTest::newRow("not a date") << u"dün akşam"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    // Well formed, but February has no 30th. It gives an empty string like any unreadable stamp
    // and does not roll over into March.
    QTest::newRow("impossible date") << u"2026-02-30T10:00:00Z"_s << QString();
}

void TimelineTextTest::messageTimeNamesTodayOrTheDate()
{
    QFETCH(QString, createdAt);
    QFETCH(QString, shown);
    QCOMPARE(formatMessageTime(createdAt, now()), shown);
}

// Leaves out the second argument, so the function must take the current time by itself.
void TimelineTextTest::todayIsTheRealToday()
{
    const QDateTime justNow = QDateTime::currentDateTime();
    // Written in UTC, so the right hour comes out only if the stamp is converted back to local
    // time.
    const QString written = justNow.toUTC().toString(Qt::ISODateWithMs);
    QCOMPARE(formatMessageTime(written), u"Bugün "_s + justNow.toString(u"HH:mm"_s));
}

// The user id decides who is oneself, not the name: a peer who is also called "Ayşe" but has
// another id keeps that name, and "U1" is not "u1".
void TimelineTextTest::conversationWithOneselfIsSen_data()
{
    QTest::addColumn<QString>("peerId");
    QTest::addColumn<QString>("peerUsername");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("shown");

    QTest::newRow("another user") << u"u2"_s << u"Zeynep"_s << u"u1"_s << u"Zeynep"_s;
    QTest::newRow("oneself") << u"u1"_s << u"Ayşe"_s << u"u1"_s << u"Sen"_s;
    QTest::newRow("peer named like the user") << u"u2"_s << u"Ayşe"_s << u"u1"_s << u"Ayşe"_s;
    QTest::newRow("ids compare exactly") << u"U1"_s << u"Ali"_s << u"u1"_s << u"Ali"_s;
}

void TimelineTextTest::conversationWithOneselfIsSen()
{
    QFETCH(QString, peerId);
    QFETCH(QString, peerUsername);
    QFETCH(QString, userId);
    QFETCH(QString, shown);
    QCOMPARE(dmPeerName(DmConversation{u"dm1"_s, peerId, peerUsername}, userId), shown);
}

// These rules work on strings and dates alone, so a core application is enough and the test needs
// no display.
QTEST_GUILESS_MAIN(TimelineTextTest)
#include "tst_timeline_text.moc"
