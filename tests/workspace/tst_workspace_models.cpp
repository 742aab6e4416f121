// The workspace's list models change by rows, so that views keep their items and scroll
// position: these tests read the exact signals a change produces.
#include "ChannelListModel.h"
#include "ListGroupsModel.h"
#include "MessageListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

// "id" or "id=content": a message whose content is the id unless given.
QList<Message> messagesFrom(const QString &ids)
{
    QList<Message> messages;
    // Empty parts are skipped, so an empty text gives an empty list and not one message without an
    // id.
    for (const QString &item : ids.split(u' ', Qt::SkipEmptyParts)) {
        const QString id = item.section(u'=', 0, 0);
        // "b=yeni" gives id b with content yeni, and a bare "b" gives b for both. The other fields
        // are the same in every message, so two records with one id can differ only in content.
        const QString content = item.contains(u'=') ? item.section(u'=', 1) : id;
        messages.append(Message{id, u"room"_s, u"author"_s, u"Ayşe"_s, content, u"t"_s});
    }
    return messages;
}

// The reverse of messagesFrom(): content is written only where it differs from the id. A test can
// thus compare the model with the very text it was filled from.
QString describe(const MessageListModel &model)
{
    QStringList items;
    for (const Message &message : model.rows())
        items.append(message.id == message.content ? message.id
                                                   : message.id + u'=' + message.content);
    return items.join(u' ');
}

// Every change signal of a model, in order, as short text.
class ChangeLog : public QObject
{
public:
    // Made after the model's first fill, so that it holds only the signals of the change under
    // test. The lists are flat, so the parent index is ignored.
    explicit ChangeLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // Both numbers are inclusive and count rows as they are when the signal comes:
                    // "insert 2-3" means two new rows, now at 2 and 3.
                    entries.append(u"insert %1-%2"_s.arg(first).arg(last));
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    entries.append(u"remove %1-%2"_s.arg(first).arg(last));
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    entries.append(u"change %1-%2"_s.arg(from.row()).arg(to.row()));
                });
        // A reset carries no rows. Views lose their items and scroll position with it, so the
        // tests expect it only where the listed rows cannot be kept in order.
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { entries.append(u"reset"_s); });
    }

    QStringList entries;
};

} // namespace

// Most tests follow one pattern: fill a model, attach a ChangeLog, change the model once, then
// compare the signals, the rows and the lookup by id. Qt Test runs a slot once for each row that
// the slot of the same name ending in _data adds.
class WorkspaceModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAllChangesOnlyWhatDiffers_data();
    void replaceAllChangesOnlyWhatDiffers();
    void repeatedIdsKeepTheirFirstRow_data();
    void repeatedIdsKeepTheirFirstRow();
    void burstAppendIsOneInsertion_data();
    void burstAppendIsOneInsertion();
    void appendSkipsListedIds();
    void listsOnlyShownStayAsTheyWere();
    void countFollowsRows();
    void memberGroupsFollowBothLists();
    void railLetterIgnoresLocale_data();
    void railLetterIgnoresLocale();
};

void WorkspaceModelsTest::replaceAllChangesOnlyWhatDiffers_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same list sends nothing") << u"a b c"_s << u"a b c"_s << QStringList{};
    QTest::newRow("new rows at the end are one insertion")
        << u"a b"_s << u"a b c d"_s << QStringList{u"insert 2-3"_s};
    QTest::newRow("new rows in the middle are inserted in place")
        << u"a d"_s << u"a b c d"_s << QStringList{u"insert 1-2"_s};
    // Row 4 (e) goes first and then rows 1-2 (b and c). Working from the end keeps the numbers of
    // earlier rows valid while later ones disappear.
    QTest::newRow("gone rows are removed in runs from the end")
        << u"a b c d e"_s << u"a d"_s << QStringList{u"remove 4-4"_s, u"remove 1-2"_s};
    QTest::newRow("a changed record is one change")
        << u"a b c"_s << u"a b=yeni c"_s << QStringList{u"change 1-1"_s};
    // The order of the signals is part of the expectation. Removing b leaves "a c", then a changes
    // at row 0, and d is inserted at row 2, a number that is right only after the removal.
    QTest::newRow("removal, insertion and change together")
        << u"a b c"_s << u"a=x c d"_s
        << QStringList{u"remove 1-1"_s, u"change 0-0"_s, u"insert 2-2"_s};
    // An empty list shares no id with the new one either, yet this must be an insertion and not a
    // reset. The next case asks the same in the other direction.
    QTest::newRow("from empty is one insertion")
        << u""_s << u"a b"_s << QStringList{u"insert 0-1"_s};
    QTest::newRow("to empty is one removal") << u"a b"_s << u""_s << QStringList{u"remove 0-1"_s};
    QTest::newRow("a list sharing nothing resets")
        << u"a b"_s << u"c d"_s << QStringList{u"reset"_s};
    // All three ids stay, but not in their old order. The model does not report moves; it resets.
    QTest::newRow("a reordered list resets") << u"a b c"_s << u"c a b"_s << QStringList{u"reset"_s};
}

void WorkspaceModelsTest::replaceAllChangesOnlyWhatDiffers()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, expected);

    MessageListModel model;
    model.replaceAll(messagesFrom(before));
    ChangeLog log(&model);
    model.replaceAll(messagesFrom(after));
    QCOMPARE(log.entries, expected);
    QCOMPARE(describe(model), messagesFrom(after).isEmpty() ? QString() : after);
    // The lookup by id must agree with the rows after every kind of change. When b is removed from
    // "a b c", for example, c must be found at 1 and no longer at 2.
    for (qsizetype row = 0; row < model.rows().size(); ++row)
        QCOMPARE(model.indexOf(model.at(row).id), row);
}

void WorkspaceModelsTest::repeatedIdsKeepTheirFirstRow_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");

    // The first a and the first b win, so b keeps "ilk" and both copies are dropped. Three rows
    // are left, inserted together as 0-2.
    QTest::newRow("into an empty list") << u""_s << u"a b=ilk a=kopya b=kopya c"_s << u"a b=ilk c"_s
                                        << QStringList{u"insert 0-2"_s};
    // The repeated b has other content, but it must not be taken for a newer version of the listed
    // row: no change signal is expected.
    QTest::newRow("a repeat of a listed row changes nothing")
        << u"a b"_s << u"a b b=kopya"_s << u"a b"_s << QStringList{};
    QTest::newRow("a repeat beside a new row inserts the new row once")
        << u"a"_s << u"a c c=kopya"_s << u"a c"_s << QStringList{u"insert 1-1"_s};
    // Without the repeat the new list is "b a", which is the old one in another order, hence a
    // single reset.
    QTest::newRow("a reordered list with a repeat resets once")
        << u"a b"_s << u"b a b"_s << u"b a"_s << QStringList{u"reset"_s};
}

void WorkspaceModelsTest::repeatedIdsKeepTheirFirstRow()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);

    MessageListModel model;
    model.replaceAll(messagesFrom(before));
    ChangeLog log(&model);
    model.replaceAll(messagesFrom(after));
    QCOMPARE(log.entries, expected);
    QCOMPARE(describe(model), shown);
    for (qsizetype row = 0; row < model.rows().size(); ++row)
        QCOMPARE(model.indexOf(model.at(row).id), row);
}

void WorkspaceModelsTest::burstAppendIsOneInsertion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("burst");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("new rows at the end")
        << u"a"_s << u"b c d"_s << u"a b c d"_s << QStringList{u"insert 1-3"_s};
    // Of the four messages a is listed already and the second c repeats the first, so c and d
    // arrive as one insertion at 2-3. The listed a keeps its content, since appending never
    // updates a row.
    QTest::newRow("listed ids and repeats in the burst are left out")
        << u"a b"_s << u"c a=kopya d c=kopya"_s << u"a b c d"_s << QStringList{u"insert 2-3"_s};
    QTest::newRow("a burst of listed ids changes nothing")
        << u"a b"_s << u"b=kopya a"_s << u"a b"_s << QStringList{};
    QTest::newRow("into an empty list")
        << u""_s << u"x y"_s << u"x y"_s << QStringList{u"insert 0-1"_s};
}

void WorkspaceModelsTest::burstAppendIsOneInsertion()
{
    QFETCH(QString, before);
    QFETCH(QString, burst);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);

    MessageListModel model;
    model.replaceAll(messagesFrom(before));
    ChangeLog log(&model);
    // The result is the number of rows really added, not the size of the burst: for "a b" becoming
    // "a b c d" it is 2, though the burst had four messages.
    QCOMPARE(model.appendUniqueRows(messagesFrom(burst)),
             qsizetype(shown.split(u' ', Qt::SkipEmptyParts).size() -
                       before.split(u' ', Qt::SkipEmptyParts).size()));
    QCOMPARE(log.entries, expected);
    QCOMPARE(describe(model), shown);
    for (qsizetype row = 0; row < model.rows().size(); ++row)
        QCOMPARE(model.indexOf(model.at(row).id), row);
    // Later single arrivals still see the burst's ids.
    QVERIFY(!model.appendUnique(model.rows().constLast()));
}

void WorkspaceModelsTest::listsOnlyShownStayAsTheyWere()
{
    // Rows are taken over only from a list handed over; one merely shown is left whole, its
    // repeats included.
    const QList<Message> page = messagesFrom(u"a b=ilk a=kopya"_s);
    const QList<Message> burst = messagesFrom(u"c a=kopya d c=kopya"_s);
    MessageListModel model;
    model.replaceAll(page);
    QCOMPARE(model.appendUniqueRows(burst), qsizetype(2));
    QCOMPARE(describe(model), u"a b=ilk c d"_s);
    // Compared with lists built anew and not with copies taken earlier. Copies of a QList share
    // their data until one is modified, so an expectation made here depends on nothing the model
    // has touched.
    QCOMPARE(page, messagesFrom(u"a b=ilk a=kopya"_s));
    QCOMPARE(burst, messagesFrom(u"c a=kopya d c=kopya"_s));
}

void WorkspaceModelsTest::appendSkipsListedIds()
{
    MessageListModel model;
    model.replaceAll(messagesFrom(u"a b"_s));
    ChangeLog log(&model);
    QVERIFY(model.appendUnique(messagesFrom(u"c"_s).first()));
    // The id alone decides. Other content under a listed id is refused as well, and no signal is
    // sent for it.
    QVERIFY(!model.appendUnique(messagesFrom(u"a=kopya"_s).first()));
    QCOMPARE(log.entries, QStringList{u"insert 2-2"_s});
    QCOMPARE(describe(model), u"a b c"_s);
    // Removing a moves b to 0 and c to 1. The model must still know c, at its new row, or the next
    // append would list it twice.
    model.removeAt(0);
    QVERIFY(!model.appendUnique(messagesFrom(u"c"_s).first()));
    QCOMPARE(model.indexOf(u"c"_s), 1);
}

void WorkspaceModelsTest::countFollowsRows()
{
    MessageListModel model;
    QSignalSpy count(&model, &ListModelBase::countChanged);
    model.replaceAll(messagesFrom(u"a b"_s));
    model.appendUnique(messagesFrom(u"c"_s).first());
    // Replacing "a b c" by "x" goes through a reset, and the count must be announced on that path
    // too. The three calls take it from 0 to 2, to 3 and to 1, one signal each.
    model.replaceAll(messagesFrom(u"x"_s));
    QCOMPARE(model.property("count").toInt(), 1);
    QCOMPARE(count.size(), 3);
}

void WorkspaceModelsTest::memberGroupsFollowBothLists()
{
    // Rows for both lists are made in the same way. The plus or minus that describeGroups() writes
    // can therefore come only from the list a row stands in, not from the row itself.
    const auto rows = [](const QString &ids) {
        QList<MemberRow> members;
        for (const QString &id : ids.split(u' ', Qt::SkipEmptyParts))
            members.append({{id, id.toUpper(), u"member"_s}, false});
        return members;
    };
    const auto describeGroups = [](const MemberGroupsModel &groups) {
        QStringList items;
        for (int row = 0; row < groups.rowCount(); ++row) {
            const QModelIndex at = groups.index(row, 0);
            items.append(at.data(MemberListModel::UserIdRole).toString() +
                         (at.data(MemberGroupsModel::OnlineRole).toBool() ? u"+"_s : u"-"_s));
        }
        return items.join(u' ');
    };
    MemberListModel online;
    MemberListModel offline;
    online.replaceAll(rows(u"a b"_s));
    offline.replaceAll(rows(u"c"_s));
    MemberGroupsModel groups;
    // Set in either order, the online group comes first.
    groups.setSecond(&offline);
    groups.setFirst(&online);
    QCOMPARE(describeGroups(groups), u"a+ b+ c-"_s);
    // Views reach a role by its name, so the name is checked as well as the value.
    QCOMPARE(groups.roleNames().value(MemberGroupsModel::OnlineRole), QByteArray("online"));

    ChangeLog log(&groups);
    // The offline list reports its new row as 1, but the two online rows stand before it, so the
    // joined model must report 3. Removing a from the online list needs no shift and stays at 0.
    offline.replaceAll(rows(u"c d"_s));
    online.replaceAll(rows(u"b"_s));
    // The extra parentheses are needed: QCOMPARE is a macro, and the comma inside the braces would
    // otherwise split its arguments.
    QCOMPARE(log.entries, (QStringList{u"insert 3-3"_s, u"remove 0-0"_s}));
    QCOMPARE(describeGroups(groups), u"b+ c- d-"_s);
}

void WorkspaceModelsTest::railLetterIgnoresLocale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");

    QTest::newRow("dotted i gives I without a dot") << u"istanbul"_s << u"I"_s;
    QTest::newRow("dotless ı gives I") << u"ışık"_s << u"I"_s;
    QTest::newRow("ş gives Ş") << u"şehir"_s << u"Ş"_s;
    QTest::newRow("a digit stays") << u"7 kişi"_s << u"7"_s;
    // In UTF-16 this letter takes two code units. Taking only the first QChar would give half a
    // surrogate pair, which is not a character.
    QTest::newRow("a letter outside the BMP stays whole") << u"𝔸lfa"_s << u"𝔸"_s;
    QTest::newRow("an empty name gives nothing") << QString() << QString();
}

void WorkspaceModelsTest::railLetterIgnoresLocale()
{
    QFETCH(QString, name);
    QFETCH(QString, letter);
    // Turkish rules turn i into İ, so an upper-casing that follows the default locale would fail
    // the "istanbul" case. The default holds for the whole process and stays set after this test.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(ChannelListModel::letterOf(name), letter);
}

QTEST_MAIN(WorkspaceModelsTest)
#include "tst_workspace_models.moc"
