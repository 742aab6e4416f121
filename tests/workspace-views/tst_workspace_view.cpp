// The workspace screen driven through its real QML, with the real controller against a real
// zarimok-server on loopback.
#include "CommunitySeed.h"
#include "FakeMedia.h"
#include "QueuedWork.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"
#include "session/VoiceSession.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

using Dialog = WorkspaceController::Dialog;

// What the main area should show for each state of the workspace.
enum class Scenario { Loading, NoCommunities, TextRoom, NoRoomSelected, VoiceHint, DirectChat };

// How far from the bottom a timeline is.
qreal distanceFromBottom(QQuickItem *timeline)
{
    // The value is looked up by name at run time. An item without such a property gives an invalid
    // QVariant, which converts to 0 and reads as "at the bottom", so the name has to match the
    // QML.
    return timeline->property("distanceFromBottom").toReal();
}

// The item named `objectName` inside `item`, visible or not.
QQuickItem *descendant(QQuickItem *item, const QString &objectName)
{
    // Searches the visual tree depth first and returns the first match: a child is compared, then
    // its whole subtree, before its next sibling. `item` itself is not compared. Null means
    // nothing below it has that name, so callers check before use.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = descendant(child, objectName))
            return found;
    }
    return nullptr;
}

// The Accessible.name a view gave the item (its attached object is its child).
QString accessibleName(QQuickItem *item)
{
    // Walks the QObject children, not childItems(), because the attached object is no visual item.
    // It is told apart by class name, so no private Qt header is needed. An item without one gives
    // an empty name.
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    }
    return {};
}

} // namespace

// Makes the enum known to the meta-type system, through which addColumn and QFETCH pass it. The
// macro has to stand at global scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(Scenario)

class WorkspaceViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others; if it fails, no test function runs.
    void initTestCase();

    // Qt Test pairs slots by name: the one ending in _data fills a table, then its partner runs
    // once for each row. Renaming one of a pair means renaming the other.
    void mainAreaShowsOneViewPerState_data();
    void mainAreaShowsOneViewPerState();
    void railLetterIgnoresLocaleWhileSectionTitlesUseTurkishCapitals();
    void unreadBadgeReadsCountOr99Plus_data();
    void unreadBadgeReadsCountOr99Plus();
    void openDmLeavesNoRoomActiveAndShowsItsCount();
    void deleteButtonNeedsManageRightAndTwoRooms_data();
    void deleteButtonNeedsManageRightAndTwoRooms();
    void createButtonDoesNothingWithTwoOwnedCommunities();
    void enterOnWhiteSpaceDraftSendsNothing();
    void shiftEnterKeepsTheLineBreakInTheSentMessage();
    void messageShowsMarkupAsTypedCharacters();
    void timelineFollowsOnlyReadersNearTheBottom_data();
    void timelineFollowsOnlyReadersNearTheBottom();
    void newRoomStartsAtTheBottom();
    void arrivingMessageKeepsTheOtherItems();
    void voiceControlsRestOutsideAVoiceSession();
    void footerAndSettingsReachTheLiveVoiceSession();
    void tabReachesRailRoomsComposerAndFooter();

private:
    // Registers an account called `name` plus a running number, so tests may ask for the same name
    // twice. A refusal is only a warning here, and the caller gets the invalid account.
    TestAccount newUser(const QString &name);
    // A screen for `account`, shown, with its community list loaded.
    std::unique_ptr<WorkspaceScreen> open(const TestAccount &account, QSize size = {1280, 800});
    // A community of `owner` with the given text rooms and one voice room "Sohbet".
    QString communityWithRooms(const TestAccount &owner, const QString &name,
                               const QStringList &textRooms, QStringList *roomIds = nullptr);

    // One server serves the whole run, and what a test writes stays there for the later ones.
    // Tests keep apart by registering their own users and making their own communities.
    ServerProcess m_server;
    // Accounts asked for so far; it only grows, which keeps the numbered names distinct.
    int m_users = 0;
};

void WorkspaceViewTest::initTestCase()
{
    // The settings dialog stores voice preferences: in the test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

TestAccount WorkspaceViewTest::newUser(const QString &name)
{
    // The counter rises before use, so the first account gets 1. In a full run the two "yazar"
    // accounts of the badge test come out as yazar10 and yazar11.
    const TestAccount account = registerUser(m_server.origin(), name + QString::number(++m_users));
    if (!account.isValid())
        qWarning() << "the server refused to register" << name;
    return account;
}

std::unique_ptr<WorkspaceScreen> WorkspaceViewTest::open(const TestAccount &account, QSize size)
{
    // Null stands for two failures, a window that did not show and a community list not loaded
    // within 10 seconds, so each caller verifies the pointer first. Only the list is waited for:
    // rooms, rights and messages come later, and tests wait for those themselves.
    auto screen = std::make_unique<WorkspaceScreen>(m_server.origin(), account, size);
    if (!screen->show())
        return nullptr;
    if (!QTest::qWaitFor([&] { return screen->workspace().channelsLoaded(); }, 10000))
        return nullptr;
    return screen;
}

QString WorkspaceViewTest::communityWithRooms(const TestAccount &owner, const QString &name,
                                              const QStringList &textRooms, QStringList *roomIds)
{
    // Each room is written as "KIND:name". For {"genel"} the list becomes "TEXT:genel",
    // "VOICE:Sohbet", and the ids come back in that order: index 0 is genel, and the voice room is
    // always last.
    QStringList rooms;
    for (const QString &room : textRooms)
        rooms.append(u"TEXT:"_s + room);
    rooms.append(u"VOICE:Sohbet"_s);
    const TestCommunity community = createCommunity(m_server.origin(), owner, name, rooms);
    if (roomIds)
        *roomIds = community.roomIds;
    return community.id;
}

void WorkspaceViewTest::mainAreaShowsOneViewPerState_data()
{
    // `shown` is the objectName of the one view expected in the main area, `headerTitle` the text
    // above it.
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("headerTitle");

    QTest::newRow("list not loaded yet") << Scenario::Loading << u"loadingLine"_s << u"Zarimok"_s;
    QTest::newRow("no communities")
        << Scenario::NoCommunities << u"emptyWorkspace"_s << u"Zarimok"_s;
    QTest::newRow("text room") << Scenario::TextRoom << u"textRoomView"_s << u"genel"_s;
    QTest::newRow("community without rooms")
        << Scenario::NoRoomSelected << u"textRoomView"_s << u"Zarimok"_s;
    QTest::newRow("voice room not joined")
        << Scenario::VoiceHint << u"voiceRoomHintView"_s << u"Sohbet"_s;
    // This title is a placeholder: the test replaces it with the registered username, which
    // carries a number.
    QTest::newRow("direct conversation") << Scenario::DirectChat << u"dmView"_s << u"Deniz"_s;
}

void WorkspaceViewTest::mainAreaShowsOneViewPerState()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, shown);
    QFETCH(QString, headerTitle);

    // The full set the main area picks from. A view missing here would go unnoticed when it shows
    // beside the right one. voiceStage is the expected view of no row, so it must be absent in all
    // of them.
    const QStringList views = {u"loadingLine"_s,       u"emptyWorkspace"_s, u"textRoomView"_s,
                               u"voiceRoomHintView"_s, u"dmView"_s,         u"voiceStage"_s};
    const TestAccount user = newUser(u"ayse"_s);
    std::unique_ptr<WorkspaceScreen> screen;
    // A service that takes the request and never answers keeps the list loading.
    QTcpServer silent;

    switch (scenario) {
    case Scenario::Loading: {
        // Without a port argument the system picks a free one, which goes into the origin below.
        // open() would not do here: it waits for the loaded list, gives up after 10 seconds and
        // returns null.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QUrl origin(u"http://127.0.0.1:%1"_s.arg(silent.serverPort()));
        screen = std::make_unique<WorkspaceScreen>(origin, user);
        QVERIFY(screen->show());
        break;
    }
    case Scenario::NoCommunities:
        screen = open(user);
        break;
    case Scenario::TextRoom:
        communityWithRooms(user, u"Ev"_s, {u"genel"_s});
        screen = open(user);
        QVERIFY(screen);
        // The text room view also stands while the community loads: wait for its room.
        QTRY_VERIFY(screen->workspace().hasSelectedRoom());
        break;
    case Scenario::NoRoomSelected:
        // A community with no rooms at all, not even the voice room that communityWithRooms would
        // add.
        createCommunity(m_server.origin(), user, u"Boş"_s, {});
        screen = open(user);
        QVERIFY(screen);
        // The same view stands while the community loads, so only the arrived detail proves that
        // there really is no room to select.
        QTRY_VERIFY(screen->workspace().hasChannelDetail());
        break;
    case Scenario::VoiceHint: {
        QStringList rooms;
        communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &rooms);
        screen = open(user);
        QVERIFY(screen);
        QTRY_VERIFY(screen->roomRow(u"Sohbet"_s));
        // Clicking a voice room only selects it: the hint view is expected, and voiceStage has to
        // stay away.
        screen->click(descendant(screen->roomRow(u"Sohbet"_s), u"roomButton"_s));
        break;
    }
    case Scenario::DirectChat: {
        const TestAccount peer = newUser(u"Deniz"_s);
        // The peer joins before the screen opens, and the conversation is opened only after the
        // community detail has arrived.
        const QString channelId = communityWithRooms(user, u"Ev"_s, {u"genel"_s});
        QVERIFY(joinCommunity(m_server.origin(), user, peer, channelId));
        screen = open(user);
        QVERIFY(screen);
        QTRY_VERIFY(screen->workspace().hasChannelDetail());
        screen->workspace().openDmWith(peer.userId);
        QTRY_VERIFY(screen->workspace().hasActiveDm());
        // newUser adds a number to "Deniz", so the title to expect is known only now. It is also
        // used for the composer placeholder further down.
        headerTitle = peer.username;
        break;
    }
    }
    // Covers the branches that did not check the pointer themselves, such as the one without
    // communities.
    QVERIFY(screen);

    // Only the expected view is waited for. The others are checked once, right after, so two views
    // standing together at that moment fail the test.
    QTRY_VERIFY2(screen->item(shown), qPrintable(shown));
    for (const QString &other : views) {
        if (other != shown)
            QVERIFY2(!screen->item(other), qPrintable(other + u" is shown as well"_s));
    }
    QCOMPARE(screen->item(u"mainHeaderTitle"_s)->property("text").toString(), headerTitle);

    // With no room to name, the view falls back to the word "oda" in its heading, and the composer
    // is locked with a hint to pick a room first.
    if (scenario == Scenario::NoRoomSelected) {
        QCOMPARE(screen->item(u"welcomeHeading"_s)->property("text").toString(),
                 u"Welcome to #oda!"_s);
        QCOMPARE(screen->item(u"composerPlaceholder"_s)->property("text").toString(),
                 u"Önce bir oda seç"_s);
        QVERIFY(!screen->item(u"composerInput"_s)->isEnabled());
    }
    if (scenario == Scenario::DirectChat) {
        QCOMPARE(screen->item(u"composerPlaceholder"_s)->property("text").toString(),
                 u"Message @"_s + headerTitle);
    }
}

void WorkspaceViewTest::railLetterIgnoresLocaleWhileSectionTitlesUseTurkishCapitals()
{
    const TestAccount user = newUser(u"ilker"_s);
    // The two names begin with the dotless ı and the dotted i. Capitals made without a locale turn
    // both into a plain I; Turkish rules would turn the second into İ. As both letters must be
    // equal, the order of the communities does not matter.
    communityWithRooms(user, u"ılık"_s, {u"genel"_s});
    createCommunity(m_server.origin(), user, u"istasyon"_s, {});
    auto screen = open(user);
    QVERIFY(screen);

    QTRY_COMPARE(screen->items(u"railLetter"_s).size(), 2);
    QCOMPARE(screen->items(u"railLetter"_s).at(0)->property("text").toString(), u"I"_s);
    QCOMPARE(screen->items(u"railLetter"_s).at(1)->property("text").toString(), u"I"_s);
    QTRY_VERIFY(screen->item(u"sectionTitle"_s));
    const QList<QQuickItem *> titles = screen->items(u"sectionTitle"_s);
    QCOMPARE(titles.size(), 2);
    // Here the Turkish rule has to apply: the i of "Metin" becomes İ. A plain upper-casing would
    // give "METIN" and fail.
    QCOMPARE(titles.at(0)->property("text").toString(), u"METİN KANALLARI"_s);
    QCOMPARE(titles.at(1)->property("text").toString(), u"SES KANALLARI"_s);
}

void WorkspaceViewTest::unreadBadgeReadsCountOr99Plus_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("badge"); // empty: no badge

    QTest::newRow("nothing unread") << u"sessiz"_s << QString();
    QTest::newRow("99 reads 99") << u"dolu"_s << u"99"_s;
    QTest::newRow("100 reads 99+") << u"taşan"_s << u"99+"_s;
    // Five messages are posted to this room, yet no badge is expected, because it is the room the
    // screen opens with.
    QTest::newRow("open room") << u"genel"_s << QString();
    QTest::newRow("voice room") << u"Sohbet"_s << QString();
}

void WorkspaceViewTest::unreadBadgeReadsCountOr99Plus()
{
    QFETCH(QString, room);
    QFETCH(QString, badge);

    // One community for every row: the posting is the slow part.
    static TestAccount reader;
    // Static because the function runs anew for each row: the first row fills the account and the
    // ids, and later rows skip the block. The counts last from row to row because each fresh
    // screen opens genel only, so nobody reads dolu or taşan.
    static QMap<QString, QString> roomIds;
    if (!reader.isValid()) {
        reader = newUser(u"okur"_s);
        // The service takes a burst of 150 messages per account: two writers share the posting.
        const TestAccount writer = newUser(u"yazar"_s);
        const TestAccount second = newUser(u"yazar"_s);
        QStringList ids;
        const QString channelId = communityWithRooms(
            reader, u"Kalabalık"_s, {u"genel"_s, u"sessiz"_s, u"dolu"_s, u"taşan"_s}, &ids);
        QVERIFY(joinCommunity(m_server.origin(), reader, writer, channelId));
        QVERIFY(joinCommunity(m_server.origin(), reader, second, channelId));
        // The same order in which communityWithRooms returns the ids, with its voice room last; a
        // name out of place would be tied to another room's id.
        const QStringList names = {u"genel"_s, u"sessiz"_s, u"dolu"_s, u"taşan"_s, u"Sohbet"_s};
        for (int i = 0; i < names.size(); ++i)
            roomIds.insert(names.at(i), ids.at(i));
        // The first writer posts 5 + 99 = 104 messages and the second 100, each below the burst of
        // 150. One account alone would need 204.
        QVERIFY(postMessages(m_server.origin(), writer, roomIds.value(u"genel"_s), 5));
        QVERIFY(postMessages(m_server.origin(), writer, roomIds.value(u"dolu"_s), 99));
        QVERIFY(postMessages(m_server.origin(), second, roomIds.value(u"taşan"_s), 100));
    }

    auto screen = open(reader);
    QVERIFY(screen);
    QTRY_VERIFY(screen->roomRow(room));
    // The badges are read only once genel is the selected room, so that its own row is judged as
    // the open one.
    QTRY_COMPARE(screen->workspace().selectedRoomId(), roomIds.value(u"genel"_s));
    QQuickItem *row = screen->roomRow(room);
    QQuickItem *count = descendant(row, u"unreadCount"_s);
    // The count item exists in rows without a badge too, so its presence proves nothing; only its
    // visibility tells whether a badge shows.
    QVERIFY(count);
    if (badge.isEmpty()) {
        QVERIFY(!count->isVisible());
    } else {
        QVERIFY(count->isVisible());
        QCOMPARE(count->property("text").toString(), badge);
    }
}

void WorkspaceViewTest::openDmLeavesNoRoomActiveAndShowsItsCount()
{
    const TestAccount user = newUser(u"ece"_s);
    const TestAccount peer = newUser(u"mert"_s);
    QStringList ids;
    const QString channelId = communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    QVERIFY(joinCommunity(m_server.origin(), user, peer, channelId));
    auto screen = open(user);
    QVERIFY(screen);
    // The community's first text room is selected on opening, without a click.
    QTRY_COMPARE(screen->workspace().selectedRoomId(), ids.at(0));
    // The lazy room list may make the row again as the rooms change: each look finds it anew.
    const auto genelRow = [&] { return screen->roomRow(u"genel"_s); };
    QTRY_VERIFY(genelRow() && genelRow()->property("active").toBool());

    screen->workspace().openDmWith(peer.userId);
    QTRY_VERIFY(screen->item(u"dmView"_s));
    QTRY_VERIFY(genelRow() && !genelRow()->property("active").toBool());
    // A message for the selected room while the conversation is open counts as unread.
    QVERIFY(!postMessage(m_server.origin(), peer, ids.at(0), u"orada mısın"_s).isEmpty());
    // Gives null while the row is absent, so QTRY_VERIFY simply tries again; descendant() itself
    // cannot take a null item.
    const auto count = [&] {
        QQuickItem *row = genelRow();
        return row ? descendant(row, u"unreadCount"_s) : nullptr;
    };
    QTRY_VERIFY(count() && count()->isVisible());
    QCOMPARE(count()->property("text").toString(), u"1"_s);
}

void WorkspaceViewTest::deleteButtonNeedsManageRightAndTwoRooms_data()
{
    // The right to manage and the number of rooms vary by row; `offered` says whether hovering
    // should bring up the button.
    QTest::addColumn<QString>("viewerRole"); // "owner", "admin" or "member"
    QTest::addColumn<bool>("secondRoom");
    QTest::addColumn<bool>("offered");

    // A voice room counts towards the two: one text and one voice room are enough to make the text
    // room deletable.
    QTest::newRow("owner, text and voice room") << u"owner"_s << true << true;
    QTest::newRow("owner, last room") << u"owner"_s << false << false;
    QTest::newRow("admin") << u"admin"_s << true << true;
    QTest::newRow("plain member") << u"member"_s << true << false;
}

void WorkspaceViewTest::deleteButtonNeedsManageRightAndTwoRooms()
{
    QFETCH(QString, viewerRole);
    QFETCH(bool, secondRoom);
    QFETCH(bool, offered);

    const TestAccount owner = newUser(u"sahip"_s);
    // The community starts empty and its rooms are added singly, so the "last room" row really has
    // one room. communityWithRooms would always add a voice room.
    const QString channelId = createCommunity(m_server.origin(), owner, u"Ev"_s, {}).id;
    createRoom(m_server.origin(), owner, channelId, u"TEXT"_s, u"genel"_s);
    if (secondRoom)
        createRoom(m_server.origin(), owner, channelId, u"VOICE"_s, u"Sohbet"_s);
    TestAccount viewer = owner;
    // Anyone but the owner joins as a plain member first; the admin is then promoted by the owner,
    // so the promotion has to follow the join.
    if (viewerRole != u"owner") {
        viewer = newUser(u"üye"_s);
        QVERIFY(joinCommunity(m_server.origin(), owner, viewer, channelId));
        if (viewerRole == u"admin")
            QVERIFY(setMemberRole(m_server.origin(), owner, channelId, viewer, u"admin"_s));
    }

    auto screen = open(viewer);
    QVERIFY(screen);
    QTRY_VERIFY(screen->roomRow(u"genel"_s));
    // The room count and the right both have to arrive before the hover. Otherwise a button
    // missing only because data was late would pass in the rows where none is offered.
    QTRY_COMPARE(screen->workspace().roomCount(), secondRoom ? 2 : 1);
    QTRY_COMPARE(screen->workspace().canManage(), viewerRole != u"member");
    QQuickItem *row = screen->roomRow(u"genel"_s);
    // Hidden until the pointer is over the row.
    screen->parkPointer();
    // Starting from a row known not to be hovered, the later change of pointerOver can only come
    // from the hover below.
    QVERIFY(!row->property("pointerOver").toBool());
    QVERIFY(!screen->item(u"deleteRoomButton"_s));
    screen->hover(row);
    // The row's own hover look comes with the same move as the button would.
    QTRY_VERIFY(row->property("pointerOver").toBool());
    QCOMPARE(screen->item(u"deleteRoomButton"_s) != nullptr, offered);
    if (!offered)
        return;
    screen->click(screen->item(u"deleteRoomButton"_s));
    // No question asked: the room goes.
    QTRY_VERIFY(!screen->roomRow(u"genel"_s));
    // Of two rooms one is left, so the click removed genel alone and the voice room stayed.
    QTRY_COMPARE(screen->workspace().roomCount(), 1);
}

void WorkspaceViewTest::createButtonDoesNothingWithTwoOwnedCommunities()
{
    const TestAccount user = newUser(u"kurucu"_s);
    // Two owned communities are the point at which canCreateChannel() turns false.
    createCommunity(m_server.origin(), user, u"Bir"_s, {});
    createCommunity(m_server.origin(), user, u"İki"_s, {});
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->workspace().canCreateChannel());

    QQuickItem *create = screen->item(u"createChannelButton"_s);
    QVERIFY(create);
    QVERIFY(!create->isEnabled());
    QCOMPARE(create->opacity(), 0.4);
    // The click goes to a disabled button and must leave the dialog closed.
    screen->click(create);
    QCOMPARE(screen->workspace().dialog(), Dialog::NoDialog);

    // Joining stays possible at the limit. It also shows that a click does open a dialog here, so
    // the check above did not pass merely because clicks went nowhere.
    screen->click(screen->item(u"joinChannelButton"_s));
    QTRY_COMPARE(screen->workspace().dialog(), Dialog::Join);
}

void WorkspaceViewTest::enterOnWhiteSpaceDraftSendsNothing()
{
    const TestAccount user = newUser(u"bosluk"_s);
    QStringList ids;
    communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    auto screen = open(user);
    QVERIFY(screen);
    // The composer is locked until a room is selected, so typing has to wait until it is enabled.
    QTRY_VERIFY(screen->item(u"composerInput"_s) && screen->item(u"composerInput"_s)->isEnabled());
    QQuickItem *input = screen->item(u"composerInput"_s);

    QuickHarness::type(input, u"   "_s);
    QTest::keyClick(screen->window(), Qt::Key_Return);
    // Enter neither sends nor clears: the three spaces stay as typed, both in the input and in the
    // controller's draft.
    QCOMPARE(input->property("text").toString(), u"   "_s);
    QCOMPARE(screen->workspace().draft(), u"   "_s);

    // A real message afterwards proves the blank one never went out.
    screen->workspace().setRoomDraft(QString());
    // The draft was emptied through the controller first; otherwise the new word would be typed
    // onto the three spaces left there.
    QuickHarness::type(input, u"son"_s);
    QTest::keyClick(screen->window(), Qt::Key_Return);
    // The whole stored list is compared, not just its last entry: had the blank message gone out,
    // the list would hold two.
    QTRY_COMPARE(storedContents(m_server.origin(), user, ids.at(0)), QStringList{u"son"_s});
    QTRY_COMPARE(input->property("text").toString(), QString());
}

void WorkspaceViewTest::shiftEnterKeepsTheLineBreakInTheSentMessage()
{
    const TestAccount user = newUser(u"satir"_s);
    QStringList ids;
    communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_VERIFY(screen->item(u"composerInput"_s) && screen->item(u"composerInput"_s)->isEnabled());
    QQuickItem *input = screen->item(u"composerInput"_s);

    QuickHarness::type(input, u"bir"_s);
    QTest::keyClick(screen->window(), Qt::Key_Return, Qt::ShiftModifier);
    QuickHarness::type(input, u"iki"_s);
    // Checked before sending: Shift+Enter put a line break into the draft and did not send the
    // first word alone.
    QCOMPARE(screen->workspace().draft(), u"bir\niki"_s);
    QTest::keyClick(screen->window(), Qt::Key_Return);

    QTRY_COMPARE(storedContents(m_server.origin(), user, ids.at(0)), QStringList{u"bir\niki"_s});
    QTRY_VERIFY(screen->item(u"messageContent"_s));
    QQuickItem *shown = screen->item(u"messageContent"_s);
    QCOMPARE(shown->property("text").toString(), u"bir\niki"_s);
    // Both words are far too short to wrap at this window width, so the second line can only come
    // from the typed break.
    QCOMPARE(shown->property("lineCount").toInt(), 2);
}

void WorkspaceViewTest::messageShowsMarkupAsTypedCharacters()
{
    const TestAccount user = newUser(u"html"_s);
    QStringList ids;
    communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    // Each part would change if read as markup: the tags would vanish, &amp; would shrink to one
    // character, the image would replace its tag and the four spaces would collapse into one.
    const QString markup = u"<b>kalın</b> &amp; <img src=\"x\">    dört boşluk"_s;
    QVERIFY(!postMessage(m_server.origin(), user, ids.at(0), markup).isEmpty());
    auto screen = open(user);
    QVERIFY(screen);

    QTRY_VERIFY(screen->item(u"messageContent"_s));
    QQuickItem *shown = screen->item(u"messageContent"_s);
    // The length counts the characters of the displayed document. "<b>kalın</b>" counts 12 as
    // typed but would count 5 as bold text.
    QCOMPARE(shown->property("text").toString(), markup);
    // Every character is drawn: markup would leave far fewer.
    QCOMPARE(shown->property("length").toInt(), markup.size());
}

void WorkspaceViewTest::timelineFollowsOnlyReadersNearTheBottom_data()
{
    QTest::addColumn<int>("scrolledUp");
    QTest::addColumn<bool>("follows");

    QTest::newRow("at the bottom") << 0 << true;
    // This row and the next pin the edge from both sides: 95 is still near the bottom, 96 no
    // longer is.
    QTest::newRow("95 px up follows") << 95 << true;
    QTest::newRow("96 px up stays") << 96 << false;
    QTest::newRow("far up stays") << 600 << false;
}

void WorkspaceViewTest::timelineFollowsOnlyReadersNearTheBottom()
{
    QFETCH(int, scrolledUp);
    QFETCH(bool, follows);

    const TestAccount user = newUser(u"okuyan"_s);
    const TestAccount writer = newUser(u"yazan"_s);
    QStringList ids;
    const QString channelId = communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    QVERIFY(joinCommunity(m_server.origin(), user, writer, channelId));
    // Forty messages give the timeline enough content to scroll; the last row goes 600 px up.
    QVERIFY(postMessages(m_server.origin(), writer, ids.at(0), 40));
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_COMPARE(screen->workspace().messages()->rowCount(), 40);
    QQuickItem *timeline = screen->item(u"roomTimeline"_s);
    QTRY_VERIFY(qAbs(distanceFromBottom(timeline)) < 1);
    // The list lays itself out again once it has drawn the bottom; the reader scrolls after.
    QVERIFY(QQuickTest::qWaitForPolish(timeline->window()));
    QTRY_VERIFY(!timeline->property("contentChanging").toBool());
    // Asked a second time because the layout in between may have moved the view off the bottom it
    // had reached.
    QTRY_VERIFY(qAbs(distanceFromBottom(timeline)) < 1);

    // The very bottom, not "within a pixel of it": the rule's edge is exact.
    const qreal bottom = timeline->property("contentY").toReal() + distanceFromBottom(timeline);
    // For example, with contentY at 2000 and 0.5 px still to go, the bottom is 2000.5. The 95 px
    // row then sets 1905.5 and stands exactly 95 away; counting from 2000 would leave it at 95.5.
    timeline->setProperty("contentY", bottom - scrolledUp);
    QCOMPARE(distanceFromBottom(timeline), qreal(scrolledUp));

    QVERIFY(!postMessage(m_server.origin(), writer, ids.at(0), u"yeni"_s).isEmpty());
    QTRY_COMPARE(screen->workspace().messages()->rowCount(), 41);
    if (follows) {
        QTRY_VERIFY(qAbs(distanceFromBottom(timeline)) < 1);
    } else {
        // A wrong follow would be queued for the next turn: let everything queued run.
        QVERIFY(waitForQueuedWork());
        // The position is compared, not the distance: the new message makes the content longer, so
        // the distance grows even when the view stays put.
        QCOMPARE(timeline->property("contentY").toReal(), bottom - scrolledUp);
    }
}

void WorkspaceViewTest::newRoomStartsAtTheBottom()
{
    const TestAccount user = newUser(u"gezen"_s);
    QStringList ids;
    communityWithRooms(user, u"Ev"_s, {u"genel"_s, u"ikinci"_s}, &ids);
    QVERIFY(postMessages(m_server.origin(), user, ids.at(0), 40));
    QVERIFY(postMessages(m_server.origin(), user, ids.at(1), 40));
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_COMPARE(screen->workspace().messages()->rowCount(), 40);
    QQuickItem *timeline = screen->item(u"roomTimeline"_s);
    QTRY_VERIFY(qAbs(distanceFromBottom(timeline)) < 1);
    // Goes 500 px up, well past the 96 px within which a timeline follows. Ending at the bottom
    // must therefore come from the change of room.
    timeline->setProperty("contentY", timeline->property("contentY").toReal() - 500);

    screen->workspace().selectRoom(ids.at(1));
    // Both rooms hold 40 messages, so this count may already be true for the old room. The room id
    // read from the first row below tells when the new room's messages are in.
    QTRY_COMPARE(screen->workspace().messages()->rowCount(), 40);
    QTRY_COMPARE(screen->workspace()
                     .messages()
                     ->data(screen->workspace().messages()->index(0, 0), Qt::UserRole + 2)
                     .toString(),
                 ids.at(1));
    // The timeline is looked up again rather than reused, so the check holds even if the change of
    // room made a new item.
    QTRY_VERIFY(qAbs(distanceFromBottom(screen->item(u"roomTimeline"_s))) < 1);
}

void WorkspaceViewTest::arrivingMessageKeepsTheOtherItems()
{
    const TestAccount user = newUser(u"izleyen"_s);
    const TestAccount writer = newUser(u"gönderen"_s);
    QStringList ids;
    const QString channelId = communityWithRooms(user, u"Ev"_s, {u"genel"_s}, &ids);
    QVERIFY(joinCommunity(m_server.origin(), user, writer, channelId));
    QVERIFY(postMessages(m_server.origin(), writer, ids.at(0), 5));
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_COMPARE(screen->items(u"messageContent"_s).size(), 5);
    const QList<QQuickItem *> before = screen->items(u"messageContent"_s);
    // The texts are copied now because an item may be gone after the next message; the failure
    // report can then name it without touching it.
    QStringList texts;
    for (QQuickItem *item : before)
        texts.append(item->property("text").toString());

    QVERIFY(!postMessage(m_server.origin(), writer, ids.at(0), u"altıncı"_s).isEmpty());
    QTRY_COMPARE(screen->items(u"messageContent"_s).size(), 6);
    const QList<QQuickItem *> after = screen->items(u"messageContent"_s);
    for (int i = 0; i < before.size(); ++i) {
        // Compares pointers, so an equal-looking replacement fails. This has to come before the
        // text check: a pointer no longer in the list may belong to a deleted item and must not be
        // read.
        QVERIFY2(after.contains(before.at(i)),
                 qPrintable(u"message "_s + texts.at(i) + u" was drawn anew"_s));
        // The item must also still show its own message, which catches one that was kept but
        // reused for another.
        QCOMPARE(before.at(i)->property("text").toString(), texts.at(i));
    }
}

void WorkspaceViewTest::footerAndSettingsReachTheLiveVoiceSession()
{
    const TestAccount user = newUser(u"konuşan"_s);
    const TestCommunity home =
        createCommunity(m_server.origin(), user, u"Ev"_s, {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
    QVERIFY(home.isValid());
    // The media server is not reachable from here: a scripted room stands in, and no cue sounds.
    WorkspaceController::Options options;
    // The test keeps its share of the factory, so it can read the log of the last room made while
    // the screen is using it.
    auto rooms = std::make_shared<FakeRoomFactory>();
    options.mediaRooms = rooms;
    options.cues = {[] {}, [] {}, [] {}, [](bool) {}, [](bool) {}, [](const QString &) {}};
    // Built directly because open() takes no options. For that reason the wait for the community
    // is done by hand below.
    WorkspaceScreen screen(m_server.origin(), user, {1280, 800}, options);
    QVERIFY(screen.show());
    QVERIFY(waitForCommunity(screen.workspace(), home.id));
    // Index 1 is the voice room, second in the list given to createCommunity.
    screen.workspace().joinVoiceRoom(home.roomIds.at(1));
    QTRY_VERIFY(screen.workspace().voice()->session());

    QQuickItem *mic = screen.item(u"footerMicButton"_s);
    QTRY_VERIFY(mic->isEnabled());
    screen.click(mic);
    // The title names what the next click would do, so "Mikrofonu aç" (turn on) means the
    // microphone is now off. The same state is then checked in the controller and in the media
    // room's log, to show that the click went all the way through.
    QTRY_COMPARE(mic->property("title").toString(), u"Mikrofonu aç"_s);
    QVERIFY(!screen.workspace().voice()->micOn());
    QVERIFY(rooms->last()->log.contains(u"setMicrophoneEnabled false"_s));

    QQuickItem *deafen = screen.item(u"footerDeafenButton"_s);
    screen.click(deafen);
    QTRY_COMPARE(deafen->property("title").toString(), u"Kulaklığı aç"_s);
    QVERIFY(screen.workspace().voice()->deafened());

    // A microphone choice in the settings reaches the running microphone.
    screen.click(screen.item(u"footerSettingsButton"_s));
    // The dialog lives on the window's overlay, outside the workspace view.
    QTRY_VERIFY(screen.harness().item(u"noiseSuppressionBox"_s));
    QQuickItem *noiseSuppression = screen.harness().item(u"noiseSuppressionBox"_s);
    // The box may start either way, so its state is read before the click and the opposite is
    // expected in the log: a checked box must lead to noise=false.
    const bool suppressing = noiseSuppression->property("checked").toBool();
    screen.click(noiseSuppression);
    QTRY_VERIFY(rooms->last()->log.contains(u"applyConstraints noise="_s +
                                            (suppressing ? u"false"_s : u"true"_s)));
}

void WorkspaceViewTest::voiceControlsRestOutsideAVoiceSession()
{
    const TestAccount user = newUser(u"sessiz"_s);
    communityWithRooms(user, u"Ev"_s, {u"genel"_s});
    auto screen = open(user);
    QVERIFY(screen);

    QVERIFY(!screen->item(u"voiceBar"_s));
    QQuickItem *mic = screen->item(u"footerMicButton"_s);
    QQuickItem *deafen = screen->item(u"footerDeafenButton"_s);
    QVERIFY(!mic->isEnabled());
    QVERIFY(!deafen->isEnabled());
    // At rest both titles offer to turn off, as if microphone and sound were on. The clicks below
    // hit disabled buttons and must not flip them.
    QCOMPARE(mic->property("title").toString(), u"Mikrofonu kapat"_s);
    QCOMPARE(deafen->property("title").toString(), u"Kulaklığı kapat"_s);
    screen->click(mic);
    screen->click(deafen);
    QCOMPARE(mic->property("title").toString(), u"Mikrofonu kapat"_s);
    QCOMPARE(deafen->property("title").toString(), u"Kulaklığı kapat"_s);

    QCOMPARE(screen->item(u"footerUserName"_s)->property("text").toString(), user.username);
    // Unlike the two voice buttons, the settings button works without a session.
    screen->click(screen->item(u"footerSettingsButton"_s));
    QTRY_COMPARE(screen->workspace().dialog(), Dialog::Settings);
}

void WorkspaceViewTest::tabReachesRailRoomsComposerAndFooter()
{
    const TestAccount user = newUser(u"klavye"_s);
    communityWithRooms(user, u"Ev"_s, {u"genel"_s});
    auto screen = open(user);
    QVERIFY(screen);
    QTRY_VERIFY(screen->item(u"composerInput"_s) && screen->item(u"composerInput"_s)->isEnabled());
    // The room list makes its rows when it next lays itself out.
    QTRY_VERIFY(screen->roomRow(u"genel"_s));

    QStringList reached;
    QList<QQuickItem *> seen;
    // Tabs until an item comes round a second time, which closes the circle; 30 presses bound the
    // loop if that does not happen. Losing focus altogether fails the test at once.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(screen->window(), Qt::Key_Tab);
        QQuickItem *focused = screen->window()->activeFocusItem();
        QVERIFY(focused);
        if (seen.contains(focused))
            break;
        seen.append(focused);
        reached.append(focused->objectName());
        // Every control a keyboard reaches tells a screen reader what it is.
        QVERIFY2(!accessibleName(focused).isEmpty(), qPrintable(focused->objectName()));
    }
    // These have to appear in this order, but other controls may stand between them. Positions
    // count from the first Tab press, wherever the focus was before it.
    const QStringList expected = {u"railEntryButton"_s, u"roomButton"_s, u"footerSettingsButton"_s,
                                  u"footerLogoutButton"_s, u"composerInput"_s};
    // Starts below the first index, so an entry at 0 passes. Positions 0, 3, 5, 6, 8 pass as they
    // keep rising; with the composer at 2 instead of 8, 2 > 6 fails and the message lists the
    // order found.
    int last = -1;
    for (const QString &name : expected) {
        const int at = reached.indexOf(name);
        QVERIFY2(at >= 0, qPrintable(name + u" is not reached: "_s + reached.join(u", ")));
        QVERIFY2(at > last, qPrintable(u"out of order: "_s + reached.join(u", ")));
        last = at;
    }
}

// Creates the application and runs the slots. The moc file is included after it because a class
// with Q_OBJECT declared in a .cpp needs its generated code in the same file.
QTEST_MAIN(WorkspaceViewTest)
#include "tst_workspace_view.moc"
