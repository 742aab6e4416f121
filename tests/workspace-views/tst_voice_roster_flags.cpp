// What a voice roster entry shows: the live tile against the gateway's report, and who is
// drawn as speaking.
#include "VoiceFlags.h"

#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;

namespace {

// A tile list as the voice session exposes it: roles "id", "micOn" and "deafened".
class Tiles : public QStandardItemModel
{
public:
    // Numbering starts just above Qt::UserRole, so these roles cannot collide with Qt's own, such
    // as Qt::DisplayRole.
    enum { IdRole = Qt::UserRole + 1, MicOnRole, DeafenedRole };

    // Rows keep the order of the calls, and ids are not checked for duplicates. The model takes
    // ownership of the item in appendRow, so nothing here deletes it.
    void add(const QString &id, bool micOn, bool deafened)
    {
        auto *item = new QStandardItem;
        item->setData(id, IdRole);
        item->setData(micOn, MicOnRole);
        item->setData(deafened, DeafenedRole);
        appendRow(item);
    }

    QHash<int, QByteArray> roleNames() const override
    {
        // This replaces the standard names such as "display" instead of adding to them. A reader
        // that holds a plain model pointer can find a role number by its name without knowing the
        // enum.
        return {{IdRole, "id"}, {MicOnRole, "micOn"}, {DeafenedRole, "deafened"}};
    }
};

} // namespace

// The data table keeps its cells as QVariant, so a RosterFlags column needs a metatype. The
// declaration has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(RosterFlags)

class VoiceRosterFlagsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void liveTileWinsAndMutedNeverSpeaks_data();
    void liveTileWinsAndMutedNeverSpeaks();
};

void VoiceRosterFlagsTest::liveTileWinsAndMutedNeverSpeaks_data()
{
    QTest::addColumn<bool>("inSession"); // the user's voice session is in room "r1"
    QTest::addColumn<bool>("hasTile");   // u1 has a live tile
    QTest::addColumn<bool>("tileMicOn");
    QTest::addColumn<bool>("tileDeafened");
    QTest::addColumn<QString>("sessionRoom");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<bool>("reportedMicOn");
    QTest::addColumn<bool>("reportedDeafened");
    // The braces in the rows below read micOn, deafened, speaking.
    QTest::addColumn<RosterFlags>("shown");

    const QStringList u1 = {u"u1"_s};
    QTest::newRow("no session: the report stands")
        << false << false << false << false << QString() << u1 << false << true
        << RosterFlags{false, true, false};
    // Tile and report disagree about the microphone here, so flags taken from the report would
    // fail the row.
    QTest::newRow("tile mutes a reported open microphone")
        << true << true << false << false << u"r1"_s << QStringList() << true << false
        << RosterFlags{false, false, false};
    QTest::newRow("tile opens what the report muted and deafened")
        << true << true << true << false << u"r1"_s << QStringList() << false << true
        << RosterFlags{true, false, false};
    QTest::newRow("tile deafens") << true << true << true << true << u"r1"_s << QStringList()
                                  << true << false << RosterFlags{true, true, false};
    // This row and the next differ in the tile's microphone alone: open gives speaking, muted does
    // not, with u1 listed as a speaker in both.
    QTest::newRow("speaker with open microphone speaks")
        << true << true << true << false << u"r1"_s << u1 << true << false
        << RosterFlags{true, false, true};
    QTest::newRow("listed speaker with muted tile never speaks")
        << true << true << false << false << u"r1"_s << u1 << true << false
        << RosterFlags{false, false, false};
    // u1 is listed and reported with an open microphone, yet the session's room is r2 and the
    // entry asked about is in r1. Speakers of one room must not light up entries of another.
    QTest::newRow("session in another room") << true << false << false << false << u"r2"_s << u1
                                             << true << false << RosterFlags{true, false, false};
    QTest::newRow("not among the speakers")
        << true << true << true << false << u"r1"_s << QStringList{u"u2"_s} << true << false
        << RosterFlags{true, false, false};
    QTest::newRow("no tile: the reported muted microphone never speaks")
        << true << false << false << false << u"r1"_s << u1 << false << false
        << RosterFlags{false, false, false};
}

void VoiceRosterFlagsTest::liveTileWinsAndMutedNeverSpeaks()
{
    QFETCH(bool, inSession);
    QFETCH(bool, hasTile);
    QFETCH(bool, tileMicOn);
    QFETCH(bool, tileDeafened);
    QFETCH(QString, sessionRoom);
    QFETCH(QStringList, speakers);
    QFETCH(bool, reportedMicOn);
    QFETCH(bool, reportedDeafened);
    QFETCH(RosterFlags, shown);

    Tiles tiles;
    tiles.add(u"u9"_s, true, true); // somebody else's tile is never read for u1
    // Without this row the list still holds u9, whose flags are both on. A lookup that took the
    // first tile instead of matching the id would report u1 as deafened.
    if (hasTile)
        tiles.add(u"u1"_s, tileMicOn, tileDeafened);
    // No session is passed as a null tile list, so that row also covers the null case.
    const RosterFlags flags = rosterFlags(inSession ? &tiles : nullptr, speakers, sessionRoom,
                                          u"r1"_s, u"u1"_s, reportedMicOn, reportedDeafened);
    // The flags are compared one at a time so that a failure names the one that is wrong.
    QCOMPARE(flags.micOn, shown.micOn);
    QCOMPARE(flags.deafened, shown.deafened);
    QCOMPARE(flags.speaking, shown.speaking);
}

// An item model and plain values need no window, so a core application is enough.
QTEST_GUILESS_MAIN(VoiceRosterFlagsTest)
#include "tst_voice_roster_flags.moc"
