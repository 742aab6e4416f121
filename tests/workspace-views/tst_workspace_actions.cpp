// The workspace's actions followed from the user's click or key to their end, with the real
// controller against a real zarimok-server: the question before a community is deleted, the
// controls each role is offered, the room brought back up to date when a conversation is
// left, and Escape closing what is open with the focus going back where it was.
#include "CommunitySeed.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

using Dialog = WorkspaceController::Dialog;

// Looks inside one item instead of the whole screen. Every room row has its own "roomButton" and
// "unreadCount", so the name alone would not tell which room is meant.
QQuickItem *descendant(QQuickItem *item, const QString &objectName)
{
    return WorkspaceScreen::descendant(item, objectName);
}

// The ids of the communities the service lists for the account.
QStringList communityIdsAtService(const QUrl &origin, const TestAccount &account)
{
    // The ids keep the service's order, which the delete test compares as well. A reply that is
    // not an array gives an empty list.
    QStringList ids;
    const QJsonArray channels =
        callRest(origin, "GET", u"/channels"_s, account.token).json.toArray();
    for (const QJsonValue &channel : channels)
        ids.append(channel.toObject().value("id"_L1).toString());
    return ids;
}

// The unread counter the service keeps for the account in one room; -1 when not listed.
int unreadAtService(const QUrl &origin, const TestAccount &account, const QString &communityId,
                    const QString &roomId)
{
    // The room is searched for in the community's detail. Because a room that is not found gives
    // -1 and not 0, a test waiting for "all read" cannot be satisfied by a missing room.
    const QJsonObject detail =
        callRest(origin, "GET", u"/channels/"_s + communityId, account.token).json.toObject();
    for (const QJsonValue &room : detail.value("rooms"_L1).toArray()) {
        if (room.toObject().value("id"_L1).toString() == roomId)
            return room.toObject().value("unreadCount"_L1).toInt();
    }
    return -1;
}

} // namespace

// One server runs for the whole class, and each test registers its own accounts and makes its own
// community on it. Nothing is removed between tests or data rows, so isolation rests on newUser()
// giving out a new name each time.
class WorkspaceActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void deleteQuestionDecidesTheCommunitysFate_data();
    void deleteQuestionDecidesTheCommunitysFate();
    void controlsFollowTheViewersRole_data();
    void controlsFollowTheViewersRole();
    void leavingAConversationForTheSameRoomShowsWhatArrived();
    void escapeClosesTheDialogAndFocusGoesBack_data();
    void escapeClosesTheDialogAndFocusGoesBack();
    void escapeClosesTheMemberPopover_data();
    void escapeClosesTheMemberPopover();

private:
    TestAccount newUser(const QString &name);
    std::unique_ptr<WorkspaceScreen> open(const TestAccount &account);

    ServerProcess m_server;
    // Counts over the whole run and is not reset between tests, since the accounts stay on the
    // server as well.
    int m_users = 0;
};

void WorkspaceActionsTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

TestAccount WorkspaceActionsTest::newUser(const QString &name)
{
    // The number makes the name unique: the first call with "sahip" registers "sahip1", a second
    // call with "üye" registers "üye2". Tests that search for a user on the screen must use the
    // username of the returned account, not the name they passed in.
    const TestAccount account = registerUser(m_server.origin(), name + QString::number(++m_users));
    // QVERIFY returns without a value and cannot be used in a function that returns one. The
    // warning leaves the cause in the log, and the caller gets the invalid account.
    if (!account.isValid())
        qWarning() << "the server refused to register" << name;
    return account;
}

std::unique_ptr<WorkspaceScreen> WorkspaceActionsTest::open(const TestAccount &account)
{
    // Returns null when the workspace does not finish loading, so each caller checks the pointer
    // before using it.
    auto screen = std::make_unique<WorkspaceScreen>(m_server.origin(), account);
    // The move is needed because the conditional expression would otherwise have to copy the
    // unique_ptr.
    return screen->showLoaded() ? std::move(screen) : nullptr;
}

void WorkspaceActionsTest::deleteQuestionDecidesTheCommunitysFate_data()
{
    // The object name of the button to click, except for "Escape", which stands for the key.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("Sil") << u"confirmDeleteButton"_s << true;
    QTest::newRow("Vazgeç") << u"keepChannelButton"_s << false;
    QTest::newRow("close button") << u"dialogCloseButton"_s << false;
    QTest::newRow("Escape") << u"Escape"_s << false;
}

void WorkspaceActionsTest::deleteQuestionDecidesTheCommunitysFate()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);

    const TestAccount owner = newUser(u"sahip"_s);
    // The first community is the one the screen selects when it opens, so the settings offer to
    // delete this one.
    const TestCommunity doomed =
        createCommunity(m_server.origin(), owner, u"Eski"_s, {u"TEXT:genel"_s});
    // The second community gives the screen something to move to after the deletion, and shows
    // that only the one asked about goes.
    const TestCommunity spare =
        createCommunity(m_server.origin(), owner, u"Yedek"_s, {u"TEXT:oda"_s});
    QVERIFY(doomed.isValid() && spare.isValid());
    auto screen = open(owner);
    QVERIFY(screen);
    QVERIFY(waitForCommunity(screen->workspace(), doomed.id));
    QTRY_COMPARE(screen->items(u"railEntryButton"_s).size(), 2);

    // The pointer is kept for the end of the test, where the focus must be back on this very
    // button.
    QQuickItem *settingsButton = screen->item(u"footerSettingsButton"_s);
    screen->click(settingsButton);
    QTRY_VERIFY(screen->harness().item(u"accountTab"_s));
    screen->click(screen->harness().item(u"accountTab"_s));
    QTRY_VERIFY(screen->harness().item(u"deleteChannelButton"_s));
    QCOMPARE(screen->harness().item(u"deleteChannelButton"_s)->property("text").toString(),
             u"Eski kanalını sil"_s);
    screen->click(screen->harness().item(u"deleteChannelButton"_s));

    // The settings gave way to the question; nothing is deleted before it is answered.
    QTRY_VERIFY(screen->harness().item(u"confirmDeleteButton"_s));
    // Checked without waiting: once the question is on the screen, the settings must already be
    // gone.
    QVERIFY(!screen->harness().item(u"settingsPanel"_s));
    QCOMPARE(screen->harness().item(u"dialogTitle"_s)->property("text").toString(),
             u"Bu üst kanal ve tüm odaları silinsin mi?"_s);
    QCOMPARE(screen->harness().item(u"confirmDeleteButton"_s)->property("text").toString(),
             u"Sil"_s);
    QCOMPARE(screen->harness().item(u"confirmDeleteButton"_s)->property("variant").toString(),
             u"danger"_s);
    QCOMPARE(screen->harness().item(u"keepChannelButton"_s)->property("text").toString(),
             u"Vazgeç"_s);
    // What a screen reader says for the question and its answers.
    QCOMPARE(QuickHarness::accessibleName(screen->harness().item(u"dialogTitle"_s)),
             u"Bu üst kanal ve tüm odaları silinsin mi?"_s);
    QCOMPARE(QuickHarness::accessibleName(screen->harness().item(u"confirmDeleteButton"_s)),
             u"Sil"_s);
    QCOMPARE(QuickHarness::accessibleName(screen->harness().item(u"keepChannelButton"_s)),
             u"Vazgeç"_s);
    // The close button is checked by its accessible name alone, the words a screen reader has for
    // it.
    QCOMPARE(QuickHarness::accessibleName(screen->harness().item(u"dialogCloseButton"_s)),
             u"Kapat"_s);
    // A stray Enter would keep the community.
    QVERIFY(screen->harness().item(u"keepChannelButton"_s)->hasActiveFocus());
    QCOMPARE(screen->workspace().busy(), false);

    // Made after busy() was seen to be false and before the answer is given, so it counts only the
    // changes that the answer causes.
    QSignalSpy busy(&screen->workspace(), &WorkspaceController::busyChanged);
    if (answer == u"Escape")
        QTest::keyClick(screen->window(), Qt::Key_Escape);
    else
        screen->click(screen->harness().item(answer));
    // Whatever the answer, the question closes and its text is emptied. What differs is the fate
    // of the community, checked below.
    QTRY_VERIFY(!screen->harness().item(u"confirmDeleteButton"_s));
    QCOMPARE(screen->workspace().deleteQuestion(), QString());

    if (deleted) {
        // The deletion travels to the service on its own time, so the service's list is asked
        // again until the id is gone. Only then are the rail and the selection checked.
        QTRY_VERIFY(!communityIdsAtService(m_server.origin(), owner).contains(doomed.id));
        QTRY_COMPARE(screen->items(u"railEntryButton"_s).size(), 1);
        // The detail that is loaded must be the remaining community's, not merely its id selected.
        QTRY_COMPARE(screen->workspace().channelDetailId(), spare.id);
        QCOMPARE(screen->workspace().error(), QString());
    } else {
        // Deleting always starts busy at once; no busy, no request.
        QCOMPARE(busy.count(), 0);
        // The exact list is compared, so both communities must still be there in the order they
        // were made.
        QCOMPARE(communityIdsAtService(m_server.origin(), owner),
                 (QStringList{doomed.id, spare.id}));
        QCOMPARE(screen->items(u"railEntryButton"_s).size(), 2);
        QCOMPARE(screen->workspace().selectedChannelId(), doomed.id);
    }
    // The keyboard goes on from the button that opened the settings.
    QTRY_VERIFY(settingsButton->hasActiveFocus());
}

void WorkspaceActionsTest::controlsFollowTheViewersRole_data()
{
    // The role is compared with myRole() as it stands, so these strings must match the ones the
    // service uses.
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("addsRooms");
    QTest::addColumn<bool>("deletesCommunity");

    // As the service allows: admins and the owner manage rooms, only the owner deletes the
    // community, every member may invite.
    QTest::newRow("owner") << u"owner"_s << true << true;
    QTest::newRow("admin") << u"admin"_s << true << false;
    QTest::newRow("member") << u"member"_s << false << false;
}

void WorkspaceActionsTest::controlsFollowTheViewersRole()
{
    QFETCH(QString, role);
    QFETCH(bool, addsRooms);
    QFETCH(bool, deletesCommunity);

    const TestAccount owner = newUser(u"sahip"_s);
    // One text and one voice room, as the test expects one add button for each of the two kinds.
    const TestCommunity community =
        createCommunity(m_server.origin(), owner, u"Ev"_s, {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
    QVERIFY(community.isValid());
    // The owner views his own community. Any other viewer registers and joins as a member first,
    // and an admin is then promoted by the owner, all before the screen opens.
    TestAccount viewer = owner;
    if (role != u"owner") {
        viewer = newUser(u"üye"_s);
        QVERIFY(joinCommunity(m_server.origin(), owner, viewer, community.id));
        if (role == u"admin")
            QVERIFY(setMemberRole(m_server.origin(), owner, community.id, viewer, u"admin"_s));
    }
    auto screen = open(viewer);
    QVERIFY(screen);
    QVERIFY(waitForCommunity(screen->workspace(), community.id));
    // The controls are worth checking only once the role is known; before that, missing buttons
    // would prove nothing about a member.
    QTRY_COMPARE(screen->workspace().myRole(), role);

    // The role's controls follow the role as the sidebar draws again.
    QTRY_COMPARE(screen->items(u"addRoomButton"_s).size(), addsRooms ? 2 : 0);
    // Inviting is open to all three roles, so this check has no condition.
    QVERIFY(screen->item(u"inviteButton"_s));
    if (addsRooms) {
        // What is offered works at the service.
        screen->click(screen->items(u"addRoomButton"_s).at(1));
        QTRY_VERIFY(screen->harness().item(u"nameField"_s));
        // The second add button belongs to the voice rooms, and the dialog must have taken over
        // that kind.
        QCOMPARE(screen->workspace().newRoomKind(), u"VOICE"_s);
        QuickHarness::type(screen->harness().item(u"nameField"_s), u"yeni oda"_s);
        // Return sends the form from the name field, with no click on a button.
        QTest::keyClick(screen->window(), Qt::Key_Return);
        QTRY_VERIFY(screen->roomRow(u"yeni oda"_s));
        QCOMPARE(screen->workspace().error(), QString());
    }

    screen->click(screen->item(u"footerSettingsButton"_s));
    QTRY_VERIFY(screen->harness().item(u"accountTab"_s));
    screen->click(screen->harness().item(u"accountTab"_s));
    // The logout button is there for every role tested. Waiting for it proves that the tab has
    // been drawn, so a missing delete button in the next check means it is not offered, not that
    // it is late.
    QTRY_VERIFY(screen->harness().item(u"logoutButton"_s));
    QCOMPARE(screen->harness().item(u"deleteChannelButton"_s) != nullptr, deletesCommunity);
}

// The reader has "genel" open, goes to a conversation, and comes back to "genel" after a message
// has arrived there. The return must load the new message, clear the counter on the screen and
// mark the room as read at the service.
void WorkspaceActionsTest::leavingAConversationForTheSameRoomShowsWhatArrived()
{
    const TestAccount reader = newUser(u"okur"_s);
    const TestAccount writer = newUser(u"yazar"_s);
    const TestCommunity community =
        createCommunity(m_server.origin(), reader, u"Ev"_s, {u"TEXT:genel"_s, u"TEXT:diğer"_s});
    QVERIFY(community.isValid());
    QVERIFY(joinCommunity(m_server.origin(), reader, writer, community.id));
    // The ids stand in the order the rooms were given to createCommunity(): 0 is "genel", 1 is
    // "diğer".
    const QString genel = community.roomIds.at(0);
    QVERIFY(!postMessage(m_server.origin(), writer, genel, u"önce"_s).isEmpty());

    auto screen = open(reader);
    QVERIFY(screen);
    QVERIFY(waitForCommunity(screen->workspace(), community.id));
    QTRY_COMPARE(contentsOf(screen->workspace().messages()), QStringList{u"önce"_s});
    // The next message has to reach the open screen as a live event, so the gateway connection
    // must stand before it is posted.
    QVERIFY(waitForGateway(screen->workspace()));

    screen->workspace().openDmWith(writer.userId);
    QTRY_VERIFY(screen->item(u"dmView"_s));
    // Posted only after the conversation is on the screen. Had the room still been showing, the
    // message could have been read on arrival and the counter would not have risen.
    QVERIFY(!postMessage(m_server.origin(), writer, genel, u"sonra"_s).isEmpty());
    QQuickItem *count = descendant(screen->roomRow(u"genel"_s), u"unreadCount"_s);
    // The counter item exists in the row even when there is nothing to count, so its visibility is
    // tested and not its presence. It shows 1 and not 2, as "önce" was read earlier.
    QTRY_VERIFY(count->isVisible());
    QCOMPARE(count->property("text").toString(), u"1"_s);

    screen->click(descendant(screen->roomRow(u"genel"_s), u"roomButton"_s));
    QTRY_VERIFY(screen->item(u"textRoomView"_s));
    QVERIFY(!screen->item(u"dmView"_s));
    // Both messages, once each and in order: the return neither loses the old one nor shows the
    // new one twice.
    QTRY_COMPARE(contentsOf(screen->workspace().messages()), (QStringList{u"önce"_s, u"sonra"_s}));
    QCOMPARE(unreadOf(screen->workspace(), genel), 0);
    // Read at the service too, so the counter does not come back with the next load.
    QTRY_COMPARE(unreadAtService(m_server.origin(), reader, community.id, genel), 0);
    // With another room selected, a hidden counter on "genel" cannot be owed to that room being
    // the open one.
    screen->click(descendant(screen->roomRow(u"diğer"_s), u"roomButton"_s));
    QTRY_COMPARE(screen->workspace().selectedRoomId(), community.roomIds.at(1));
    QVERIFY(!descendant(screen->roomRow(u"genel"_s), u"unreadCount"_s)->isVisible());
}

void WorkspaceActionsTest::escapeClosesTheDialogAndFocusGoesBack_data()
{
    // The columns are the button that opens the dialog, the state the controller must report, an
    // item found only while the dialog is shown, and whether the button is used by key or by
    // pointer.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<Dialog>("dialog");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("byKeyboard");

    QTest::newRow("join, from its field")
        << u"joinChannelButton"_s << Dialog::Join << u"joinCodeField"_s << false;
    QTest::newRow("create community")
        << u"createChannelButton"_s << Dialog::CreateChannel << u"nameField"_s << false;
    QTest::newRow("settings") << u"footerSettingsButton"_s << Dialog::Settings << u"settingsPanel"_s
                              << false;
    // The same button as in the row before, so the two rows differ only in how it is pressed and
    // in the focus ring expected at the end.
    QTest::newRow("settings, opened by keyboard")
        << u"footerSettingsButton"_s << Dialog::Settings << u"settingsPanel"_s << true;
    QTest::newRow("invite") << u"inviteButton"_s << Dialog::Invite << u"copyInviteButton"_s
                            << false;
}

void WorkspaceActionsTest::escapeClosesTheDialogAndFocusGoesBack()
{
    QFETCH(QString, opener);
    QFETCH(Dialog, dialog);
    QFETCH(QString, shown);
    QFETCH(bool, byKeyboard);

    const TestAccount user = newUser(u"klavye"_s);
    const TestCommunity community =
        createCommunity(m_server.origin(), user, u"Ev"_s, {u"TEXT:genel"_s});
    auto screen = open(user);
    QVERIFY(screen);
    QVERIFY(waitForCommunity(screen->workspace(), community.id));

    // Kept from before the dialog opens, because the focus must return to this same item.
    QQuickItem *button = screen->item(opener);
    QVERIFY(button);
    if (byKeyboard) {
        // Qt Quick Controls set visualFocus only when the focus came by a keyboard reason such as
        // Tab. Forcing the focus without that reason would leave the ring off, and the check at
        // the end would fail.
        button->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(button->property("visualFocus").toBool());
        QTest::keyClick(screen->window(), Qt::Key_Return);
    } else {
        screen->click(button);
    }
    // The controller's state is awaited first and the drawn item second, so a failure tells
    // whether the request or the drawing went wrong.
    QTRY_COMPARE(screen->workspace().dialog(), dialog);
    QTRY_VERIFY(screen->harness().item(shown));

    QTest::keyClick(screen->window(), Qt::Key_Escape);
    // The controller must close the dialog while the key press is being handled; only the
    // disappearance of the items is given time.
    QCOMPARE(screen->workspace().dialog(), Dialog::NoDialog);
    QTRY_VERIFY(!screen->harness().item(shown));
    QTRY_VERIFY(button->hasActiveFocus());
    // A keyboard user sees where the focus came back; a pointer user gets no ring.
    QCOMPARE(button->property("visualFocus").toBool(), byKeyboard);
}

void WorkspaceActionsTest::escapeClosesTheMemberPopover_data()
{
    // The popover is open in both rows. What varies is which item holds the focus when Escape is
    // pressed.
    QTest::addColumn<bool>("focusInComposer");

    QTest::newRow("focus on the member row") << false;
    QTest::newRow("focus in the composer") << true;
}

void WorkspaceActionsTest::escapeClosesTheMemberPopover()
{
    QFETCH(bool, focusInComposer);

    const TestAccount owner = newUser(u"sahip"_s);
    const TestAccount member = newUser(u"üye"_s);
    const TestCommunity community =
        createCommunity(m_server.origin(), owner, u"Ev"_s, {u"TEXT:genel"_s});
    // Joining before the screen opens puts the member in the first load, so the test does not
    // depend on a live event.
    QVERIFY(joinCommunity(m_server.origin(), owner, member, community.id));
    auto screen = open(owner);
    QVERIFY(screen);
    QVERIFY(waitForCommunity(screen->workspace(), community.id));
    // The owner and the member, one row each.
    QTRY_COMPARE(screen->items(u"memberRow"_s).size(), 2);

    QQuickItem *row = nullptr;
    for (QQuickItem *candidate : screen->items(u"memberRow"_s)) {
        // The name is a property of the row's parent, not of the row that is clicked. It is
        // compared with the registered username, which carries the number added by newUser().
        if (candidate->parentItem()->property("name").toString() == member.username)
            row = candidate;
    }
    QVERIFY(row);
    screen->click(row);
    // The click has to open the menu for this member's id, not just open some popover.
    QTRY_COMPARE(screen->workspace().memberMenuId(), member.userId);
    QTRY_VERIFY(screen->item(u"memberPopover"_s));
    QQuickItem *composer = screen->item(u"composerInput"_s);
    // Typing moves the focus out of the member row while the popover stays open. Escape must then
    // still close the popover, even though the key goes to the text field first.
    if (focusInComposer) {
        QuickHarness::type(composer, u"taslak"_s);
        QVERIFY(composer->hasActiveFocus());
    } else {
        QVERIFY(row->hasActiveFocus());
    }

    QTest::keyClick(screen->window(), Qt::Key_Escape);
    // The menu's id is emptied at once, while the popover itself may take a moment to go.
    QCOMPARE(screen->workspace().memberMenuId(), QString());
    QTRY_VERIFY(!screen->item(u"memberPopover"_s));
    // The focus stays where the user had it, and the draft keeps its text.
    QVERIFY((focusInComposer ? composer : row)->hasActiveFocus());
    // The controller's draft is read here, so the text must have survived there and not only in
    // the field.
    if (focusInComposer)
        QCOMPARE(screen->workspace().draft(), u"taslak"_s);
}

QTEST_MAIN(WorkspaceActionsTest)
#include "tst_workspace_actions.moc"
