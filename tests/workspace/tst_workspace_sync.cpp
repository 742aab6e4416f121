// The workspace of signed-in users against a real zarimok-server: what one user does reaches
// the others' workspaces exactly as it should, and operations leave the state they promise.
#include "ApiClient.h"
#include "GatewayClient.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

using Dialog = WorkspaceController::Dialog;

using MainArea = WorkspaceController::MainArea;

// One user at the program: a service client and a workspace over it.
struct Seat
{
    TestAccount account;
    // The workspace holds a raw pointer to this client. Members are destroyed in reverse order, so
    // the client must stay declared before the workspace to outlive it.
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;
    // The first presence change is the READY snapshot: from then on the service delivers this
    // user's events.
    std::unique_ptr<QSignalSpy> presence;

    // Needed before a test relies on pushes: a message posted before READY might show up only
    // through a fetched page, or not at all.
    bool waitUntilReady()
    {
        // The order of the two waits matters: selectedChannelId() is read only once READY has
        // come, when the && goes on to its right side.
        return QTest::qWaitFor([this] { return !presence->isEmpty(); }, 10'000) &&
               waitForCommunity(*workspace, workspace->selectedChannelId());
    }
};

} // namespace

// Each test drives one or two workspaces made by seat() and posts as other users over REST. Where
// a test must show that something did not happen, it sends a later, visible message and waits for
// that one first. Tests about late or failing replies put a ServiceRelay between workspace and
// service and hold, release or fail a chosen request.
class WorkspaceSyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void othersMessageShowsOnceInOpenRoomAndCountsInOthers();
    void ownMessageNeverCounts();
    void messageOfAnotherCommunityLeavesNoTrace();
    void roomMessageWhileDirectChatIsOpenCounts();
    void directMessageReachesOnlyTheOpenConversation();
    void sentDraftAppearsOnlyWithTheEcho();
    void blankDraftIsNotSent();
    void newRoomIsSelectedAndReachesOthers();
    void deletedRoomMovesSelectionToFirstRemaining();
    void canCreateChannelCountsOnlyOwnedCommunities();
    void failedStepKeepsTheStepsBefore();
    void channelDeletionAsksFirst();
    void lateMessagesOfEarlierRoomAreDropped();
    void pushThatOvertakesTheRoomsPageIsKept();
    void lateDetailOfEarlierCommunityIsDropped();
    void lateDetailAfterAnEditIsDropped_data();
    void lateDetailAfterAnEditIsDropped();
    void olderCommunityListIsDropped();
    void replyForClosedWorkspaceIsHarmless_data();
    void replyForClosedWorkspaceIsHarmless();

private:
    TestAccount newAccount(const QString &name);
    std::unique_ptr<Seat> seat(const TestAccount &account, const QUrl &origin = {});

    ServerProcess m_server;
    QUrl m_origin;
    // Grows over the whole run, because the one server process keeps the accounts of earlier
    // tests.
    int m_counter = 0;
    // Alice owns the community "Ekip" with the rooms genel, sohbet and ses (voice); Bob is a
    // member.
    TestAccount m_alice;
    TestAccount m_bob;
    // The ids in roomIds follow the order of creation: 0 is genel, 1 is sohbet, 2 is ses.
    TestCommunity m_team;
};

void WorkspaceSyncTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_origin = m_server.origin();
}

// Runs before every test and every data row, so rooms deleted or messages posted by one test do
// not show in the next.
void WorkspaceSyncTest::init()
{
    m_alice = newAccount(u"alice"_s);
    m_bob = newAccount(u"bob"_s);
    m_team = createCommunity(m_origin, m_alice, u"Ekip"_s,
                             {u"TEXT:genel"_s, u"TEXT:sohbet"_s, u"VOICE:ses"_s});
    QVERIFY(m_team.isValid());
    QVERIFY(joinCommunity(m_origin, m_alice, m_bob, m_team.id));
}

TestAccount WorkspaceSyncTest::newAccount(const QString &name)
{
    // The counter is shared by all names: the first init() makes alice1 and bob2, the second
    // alice3 and bob4, unless a test in between adds an account of its own.
    const TestAccount account = registerUser(m_origin, u"%1%2"_s.arg(name).arg(++m_counter));
    // QVERIFY returns from the function it stands in without a value, which does not compile in
    // one that returns an account; hence the lambda. A failure is recorded, but this function
    // still goes on and returns the account.
    [&] { QVERIFY(account.isValid()); }();
    return account;
}

// The default origin is an empty, invalid QUrl and means the real server. Tests that need to delay
// or fail replies pass the origin of their relay instead.
std::unique_ptr<Seat> WorkspaceSyncTest::seat(const TestAccount &account, const QUrl &origin)
{
    auto seat = std::make_unique<Seat>();
    seat->account = account;
    seat->api = std::make_unique<ApiClient>(origin.isValid() ? origin : m_origin);
    WorkspaceController::Options options;
    // The user has the window in front: arrivals in the open room count as read.
    options.windowActive = [] { return true; };
    seat->workspace = std::make_unique<WorkspaceController>(userOf(account), account.token,
                                                            seat->api.get(), std::move(options));
    // The spy is attached without waiting in between, so that the first presence change is not
    // missed; waitUntilReady() looks only at whether the spy has recorded something.
    seat->presence =
        std::make_unique<QSignalSpy>(seat->workspace.get(), &WorkspaceController::presenceChanged);
    return seat;
}

void WorkspaceSyncTest::othersMessageShowsOnceInOpenRoomAndCountsInOthers()
{
    const QString genel = m_team.roomIds.at(0);
    const QString sohbet = m_team.roomIds.at(1);
    auto alice = seat(m_alice);
    auto bob = seat(m_bob);
    for (Seat *s : {alice.get(), bob.get()}) {
        // Both must be past READY before Bob writes. Otherwise Alice could get the message with
        // the room's page, and the counts of inserts and resets would mean nothing.
        QVERIFY(s->waitUntilReady());
        QCOMPARE(s->workspace->channelDetailId(), m_team.id);
        QCOMPARE(s->workspace->selectedRoomId(), genel);
    }

    QSignalSpy inserted(alice->workspace->messages(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(alice->workspace->messages(), &QAbstractItemModel::modelReset);
    bob->workspace->setRoomDraft(u"selam"_s);
    bob->workspace->sendRoomMessage();
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"selam"_s});
    // One insert and no reset: the pushed message was appended once and the list was not loaded
    // again.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);

    bob->workspace->selectRoom(sohbet);
    bob->workspace->setRoomDraft(u"burada mısın"_s);
    bob->workspace->sendRoomMessage();
    QTRY_COMPARE(unreadOf(*alice->workspace, sohbet), 1);
    QCOMPARE(contentsOf(alice->workspace->messages()), QStringList{u"selam"_s});
    QCOMPARE(unreadOf(*alice->workspace, genel), 0);

    // Alice had "genel" open, so the service counts it read (her marks are spaced a second
    // apart, so this one may come late); "sohbet" she has not seen.
    const auto serviceCounts = [&] {
        // Asks the service and not the workspace, to see what was really marked as read.
        // QTRY_COMPARE evaluates the call again on each poll, so every try is a new request.
        const QJsonArray rooms =
            callRest(m_origin, "GET", u"/channels/"_s + m_team.id, m_alice.token)
                .json.toObject()
                .value("rooms"_L1)
                .toArray();
        QHash<QString, int> counts;
        for (const QJsonValue &room : rooms)
            counts.insert(room["id"_L1].toString(), room["unreadCount"_L1].toInt());
        return counts;
    };
    QTRY_COMPARE(serviceCounts().value(genel), 0);
    QCOMPARE(serviceCounts().value(sohbet), 1);
}

void WorkspaceSyncTest::ownMessageNeverCounts()
{
    const QString genel = m_team.roomIds.at(0);
    const QString sohbet = m_team.roomIds.at(1);
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);

    // Her own message to a room she has not open (from another device), then Bob's message to
    // the open room: once that one shows, the first has been handled too.
    QVERIFY(!postMessage(m_origin, m_alice, sohbet, u"kendi mesajım"_s).isEmpty());
    QVERIFY(!postMessage(m_origin, m_bob, genel, u"sonra"_s).isEmpty());
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"sonra"_s});
    QCOMPARE(unreadOf(*alice->workspace, sohbet), 0);
}

void WorkspaceSyncTest::messageOfAnotherCommunityLeavesNoTrace()
{
    const TestCommunity other = createCommunity(m_origin, m_bob, u"Başka"_s, {u"TEXT:oda"_s});
    QVERIFY(other.isValid());
    QVERIFY(joinCommunity(m_origin, m_bob, m_alice, other.id));
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);
    // Watches the unread badges of the rooms on show. The message to genel raises none, as that
    // room is open in an active window, so a change here could only come from the other community.
    QSignalSpy textRoomsChanged(alice->workspace->textRooms(), &QAbstractItemModel::dataChanged);

    QVERIFY(!postMessage(m_origin, m_bob, other.roomIds.at(0), u"öteki"_s).isEmpty());
    QVERIFY(!postMessage(m_origin, m_bob, m_team.roomIds.at(0), u"beri"_s).isEmpty());
    // Posted second, this message proves on arrival that the one to the other community has been
    // dealt with.
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"beri"_s});
    QCOMPARE(textRoomsChanged.size(), 0);
    // The expected value is -1 and not 0: the room is not among the rooms this workspace lists,
    // which differs from a listed room with nothing unread.
    QCOMPARE(unreadOf(*alice->workspace, other.roomIds.at(0)), -1);
}

void WorkspaceSyncTest::roomMessageWhileDirectChatIsOpenCounts()
{
    const QString genel = m_team.roomIds.at(0);
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);
    // Genel stays the selected room but is no longer on screen. The same message that counted as
    // read in the first test must now count as unread.
    alice->workspace->openDmWith(m_bob.userId);
    QTRY_VERIFY(alice->workspace->hasActiveDm());
    QCOMPARE(alice->workspace->mainArea(), MainArea::DirectChat);

    QVERIFY(!postMessage(m_origin, m_bob, genel, u"duydun mu"_s).isEmpty());
    QTRY_COMPARE(unreadOf(*alice->workspace, genel), 1);
    // The hidden room's list is not filled either; the message shows only as a count.
    QCOMPARE(alice->workspace->messages()->rowCount(), 0);
}

void WorkspaceSyncTest::directMessageReachesOnlyTheOpenConversation()
{
    const TestAccount carol = newAccount(u"carol"_s);
    QVERIFY(joinCommunity(m_origin, m_alice, carol, m_team.id));
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);
    alice->workspace->openDmWith(m_bob.userId);
    QTRY_VERIFY(alice->workspace->hasActiveDm());
    QCOMPARE(alice->workspace->activeDmPeerId(), m_bob.userId);

    const QString withCarol = openConversation(m_origin, carol, m_alice.userId);
    QVERIFY(!withCarol.isEmpty());
    // Carol's message goes first, so that Bob's, once visible, shows that hers was handled and
    // kept out of the open conversation.
    QVERIFY(!postDirectMessage(m_origin, carol, withCarol, u"carol yazdı"_s).isEmpty());
    QVERIFY(!postDirectMessage(m_origin, m_bob, alice->workspace->activeDmId(), u"bob yazdı"_s)
                 .isEmpty());
    QTRY_COMPARE(contentsOf(alice->workspace->dmMessages()), QStringList{u"bob yazdı"_s});
    QCOMPARE(alice->workspace->messages()->rowCount(), 0);

    // The user's own DM goes through the gateway and shows with its echo.
    alice->workspace->setDmDraft(u"cevap"_s);
    alice->workspace->sendDmMessage();
    // Checked without waiting: the draft is cleared on sending, not when the echo arrives.
    QCOMPARE(alice->workspace->dmDraft(), QString());
    QTRY_COMPARE(contentsOf(alice->workspace->dmMessages()),
                 (QStringList{u"bob yazdı"_s, u"cevap"_s}));
}

void WorkspaceSyncTest::sentDraftAppearsOnlyWithTheEcho()
{
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);

    // Spaces at both ends and a line break: the text must come back exactly as typed, not trimmed.
    const QString typed = u"  iki\nsatır  "_s;
    alice->workspace->setRoomDraft(typed);
    alice->workspace->sendRoomMessage();
    // These three checks run before the event loop turns again, so the echo cannot have arrived
    // yet. The draft is gone, the list is still empty, and a sent message does not make the
    // workspace busy.
    QCOMPARE(alice->workspace->draft(), QString());
    QCOMPARE(alice->workspace->messages()->rowCount(), 0);
    QVERIFY(!alice->workspace->busy());
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{typed});

    // The echo was the only copy: a later message follows it directly.
    QVERIFY(!postMessage(m_origin, m_bob, m_team.roomIds.at(0), u"sonraki"_s).isEmpty());
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), (QStringList{typed, u"sonraki"_s}));
}

void WorkspaceSyncTest::blankDraftIsNotSent()
{
    auto alice = seat(m_alice);
    QVERIFY(alice->waitUntilReady());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);

    alice->workspace->setRoomDraft(u" \n\t "_s);
    alice->workspace->sendRoomMessage();
    // A refused draft is kept as it was, whitespace included, unlike a sent one, which is cleared.
    QCOMPARE(alice->workspace->draft(), u" \n\t "_s);
    alice->workspace->setRoomDraft(u"gerçek"_s);
    alice->workspace->sendRoomMessage();
    // The real message is the only entry, which shows that the blank one before it did not go out.
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"gerçek"_s});
}

void WorkspaceSyncTest::newRoomIsSelectedAndReachesOthers()
{
    auto alice = seat(m_alice);
    auto bob = seat(m_bob);
    for (Seat *s : {alice.get(), bob.get()}) {
        QVERIFY(s->waitUntilReady());
        QCOMPARE(s->workspace->channelDetailId(), m_team.id);
    }

    // The second argument presets the kind of the new room, so the test has only the name to fill
    // in.
    alice->workspace->openDialog(Dialog::CreateRoom, u"VOICE"_s);
    QCOMPARE(alice->workspace->dialog(), Dialog::CreateRoom);
    QCOMPARE(alice->workspace->newRoomKind(), u"VOICE"_s);
    alice->workspace->setNameDraft(u"toplantı"_s);
    alice->workspace->submitCreateRoom();
    QTRY_COMPARE(alice->workspace->voiceRooms()->rowCount(), 2);
    // The new row can appear before the operation has ended, so the selection, dialog and draft
    // are checked only after busy is over.
    QTRY_VERIFY(!alice->workspace->busy());
    // Row 0 is ses, which init() created; the new room follows it.
    const QString created = alice->workspace->voiceRooms()->at(1).id;
    QCOMPARE(alice->workspace->selectedRoomId(), created);
    // Selecting a voice room does not join it, so the main area shows the hint.
    QCOMPARE(alice->workspace->mainArea(), MainArea::VoiceHint);
    QCOMPARE(alice->workspace->dialog(), Dialog::NoDialog);
    QCOMPARE(alice->workspace->nameDraft(), QString());

    // Her own ROOM_CREATE echo did not add the room twice; Bob got it once.
    QTRY_COMPARE(idsOf(bob->workspace->voiceRooms()), (QStringList{m_team.roomIds.at(2), created}));
    // This message comes after the echo of the room's creation, so once it is counted a double
    // entry would be visible. It counts as unread because Alice now has the voice room selected,
    // not genel.
    QVERIFY(!postMessage(m_origin, m_bob, m_team.roomIds.at(0), u"işaret"_s).isEmpty());
    QTRY_COMPARE(unreadOf(*alice->workspace, m_team.roomIds.at(0)), 1);
    QCOMPARE(idsOf(alice->workspace->voiceRooms()), (QStringList{m_team.roomIds.at(2), created}));
    // A room that someone else creates must not move Bob's selection.
    QCOMPARE(bob->workspace->selectedRoomId(), m_team.roomIds.at(0));
}

void WorkspaceSyncTest::deletedRoomMovesSelectionToFirstRemaining()
{
    const QString genel = m_team.roomIds.at(0);
    const QString sohbet = m_team.roomIds.at(1);
    const QString ses = m_team.roomIds.at(2);
    auto alice = seat(m_alice);
    auto bob = seat(m_bob);
    for (Seat *s : {alice.get(), bob.get()}) {
        QVERIFY(s->waitUntilReady());
        QCOMPARE(s->workspace->channelDetailId(), m_team.id);
    }
    QVERIFY(!bob->workspace->canManage());
    // Bob is a member and not the owner. The call must start nothing, which is why busy is checked
    // at once.
    bob->workspace->removeRoom(sohbet);
    QVERIFY(!bob->workspace->busy());

    // Both have the doomed room open, so the test covers the user who deletes it as well as the
    // one who only hears of it.
    bob->workspace->selectRoom(sohbet);
    alice->workspace->selectRoom(sohbet);
    alice->workspace->removeRoom(sohbet);
    QTRY_COMPARE(idsOf(alice->workspace->textRooms()), QStringList{genel});
    QTRY_VERIFY(!alice->workspace->busy());
    QCOMPARE(alice->workspace->selectedRoomId(), genel);
    QTRY_COMPARE(idsOf(bob->workspace->textRooms()), QStringList{genel});
    QCOMPARE(bob->workspace->selectedRoomId(), genel);

    // The last rooms go: nothing is selected and the text room view stands empty.
    alice->workspace->removeRoom(genel);
    QTRY_VERIFY(!alice->workspace->busy());
    alice->workspace->removeRoom(ses);
    QTRY_VERIFY(!alice->workspace->busy());
    // An error from either of the two deletions would still stand here.
    QCOMPARE(alice->workspace->error(), QString());
    QTRY_COMPARE(bob->workspace->roomCount(), 0);
    for (Seat *s : {alice.get(), bob.get()}) {
        QCOMPARE(s->workspace->selectedRoomId(), QString());
        // The community itself is still selected, so the area is an empty text room and not the
        // Welcome page that follows the loss of the last community.
        QCOMPARE(s->workspace->mainArea(), MainArea::TextRoom);
        QCOMPARE(s->workspace->messages()->rowCount(), 0);
    }
}

void WorkspaceSyncTest::canCreateChannelCountsOnlyOwnedCommunities()
{
    const TestCommunity second = createCommunity(m_origin, m_alice, u"İkinci"_s, {});
    QVERIFY(second.isValid());
    QVERIFY(joinCommunity(m_origin, m_alice, m_bob, second.id));
    QVERIFY(createCommunity(m_origin, m_bob, u"Bobun"_s, {}).isValid());

    auto alice = seat(m_alice);
    auto bob = seat(m_bob);
    // Only the community lists matter here, so there is no wait for READY.
    QTRY_VERIFY(alice->workspace->channelsLoaded() && bob->workspace->channelsLoaded());
    QCOMPARE(alice->workspace->railEntries()->rowCount(), 2);
    // Alice owns Ekip and İkinci, and with two of her own she may not create another. Bob sees
    // three communities but owns only Bobun, so he still may.
    QCOMPARE(alice->workspace->ownedCount(), 2);
    QVERIFY(!alice->workspace->canCreateChannel());
    QCOMPARE(bob->workspace->railEntries()->rowCount(), 3);
    QCOMPARE(bob->workspace->ownedCount(), 1);
    QVERIFY(bob->workspace->canCreateChannel());
}

void WorkspaceSyncTest::failedStepKeepsTheStepsBefore()
{
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    auto alice = seat(m_alice, relay.origin());
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));

    alice->workspace->openDialog(Dialog::CreateChannel);
    alice->workspace->setNameDraft(u"Yeni"_s);
    // Armed after the first list has loaded, so it hits the list fetched after the creation. The
    // trailing " HTTP" keeps the text from matching requests for a single community, whose path
    // goes on after /channels.
    relay.failNext(u"GET /channels HTTP"_s, u"Liste alınamadı"_s);
    QSignalSpy busy(alice->workspace.get(), &WorkspaceController::busyChanged);
    alice->workspace->submitCreateChannel();
    QVERIFY(alice->workspace->busy());
    QTRY_VERIFY(!alice->workspace->busy());
    // Busy changes twice, on and off: the failing second step neither leaves it on nor starts it
    // again.
    QCOMPARE(busy.size(), 2);

    QCOMPARE(alice->workspace->error(), u"Liste alınamadı"_s);
    QCOMPARE(alice->workspace->dialog(), Dialog::NoDialog);
    QCOMPARE(alice->workspace->nameDraft(), QString());
    const QJsonArray onService =
        callRest(m_origin, "GET", u"/channels"_s, m_alice.token).json.toArray();
    // Ekip and Yeni: the creation was kept although the step after it failed.
    QCOMPARE(onService.size(), 2);
    // The list the workspace shows is the one from before.
    QCOMPARE(alice->workspace->railEntries()->rowCount(), 1);
}

void WorkspaceSyncTest::channelDeletionAsksFirst()
{
    auto alice = seat(m_alice);
    auto bob = seat(m_bob);
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));
    QVERIFY(waitForCommunity(*bob->workspace, m_team.id));
    QSignalSpy bobAsked(bob->workspace.get(), &WorkspaceController::deleteConfirmationRequested);
    bob->workspace->deleteSelectedChannel();
    // Without the right to delete, the question is not even asked.
    QCOMPARE(bobAsked.size(), 0);

    QSignalSpy asked(alice->workspace.get(), &WorkspaceController::deleteConfirmationRequested);
    alice->workspace->deleteSelectedChannel();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), u"Bu üst kanal ve tüm odaları silinsin mi?"_s);
    // Answering no must not start an operation, so busy is still false straight after.
    alice->workspace->answerDeleteConfirmation(false);
    QVERIFY(!alice->workspace->busy());

    // Created over REST and not through the workspace. After Ekip is deleted the selection must
    // fall on it.
    const TestCommunity spare = createCommunity(m_origin, m_alice, u"Yedek"_s, {u"TEXT:oda"_s});
    QVERIFY(spare.isValid());
    alice->workspace->deleteSelectedChannel();
    alice->workspace->answerDeleteConfirmation(true);
    QTRY_VERIFY(!alice->workspace->busy());
    QCOMPARE(alice->workspace->error(), QString());
    QCOMPARE(alice->workspace->selectedChannelId(), spare.id);
    // The selection is already right when the operation ends, but the new community's detail may
    // still be loading, hence the wait.
    QTRY_COMPARE(alice->workspace->channelDetailId(), spare.id);

    alice->workspace->deleteSelectedChannel();
    alice->workspace->answerDeleteConfirmation(true);
    QTRY_VERIFY(!alice->workspace->busy());
    QCOMPARE(alice->workspace->selectedChannelId(), QString());
    // With no community left the area is Welcome, not the empty text room.
    QCOMPARE(alice->workspace->mainArea(), MainArea::Welcome);
    QVERIFY(!alice->workspace->hasChannelDetail());
}

void WorkspaceSyncTest::lateMessagesOfEarlierRoomAreDropped()
{
    const QString genel = m_team.roomIds.at(0);
    const QString sohbet = m_team.roomIds.at(1);
    QVERIFY(!postMessage(m_origin, m_bob, genel, u"genel mesajı"_s).isEmpty());
    QVERIFY(!postMessage(m_origin, m_bob, sohbet, u"sohbet mesajı"_s).isEmpty());
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    auto alice = seat(m_alice, relay.origin());
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));
    // The first page of genel must be in before the hold is set, or the relay could catch that
    // request instead of the later one.
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"genel mesajı"_s});

    const QString heldPath = u"/channels/%1/messages"_s.arg(genel);
    alice->workspace->selectRoom(sohbet);
    relay.holdNext(heldPath);
    alice->workspace->selectRoom(genel);
    QTRY_COMPARE(relay.heldCount(), 1);
    // The order of selections is sohbet, genel with its page held, then sohbet again. When the
    // page of genel is released, it belongs to a room that is no longer selected.
    alice->workspace->selectRoom(sohbet);
    QTRY_COMPARE(contentsOf(alice->workspace->messages()), QStringList{u"sohbet mesajı"_s});

    // Set up before release(), so the reply cannot slip by unnoticed. Waiting for it makes sure
    // the checks below run after the late page came in, not before.
    ReplyWatch lateReply(*alice->api, heldPath);
    relay.release();
    QVERIFY(lateReply.waitForReply());
    QCOMPARE(contentsOf(alice->workspace->messages()), QStringList{u"sohbet mesajı"_s});
    QCOMPARE(alice->workspace->selectedRoomId(), sohbet);
}

void WorkspaceSyncTest::pushThatOvertakesTheRoomsPageIsKept()
{
    const QString sohbet = m_team.roomIds.at(1);
    QVERIFY(!postMessage(m_origin, m_bob, sohbet, u"önceki"_s).isEmpty());
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    auto alice = seat(m_alice, relay.origin());
    QVERIFY(alice->waitUntilReady());
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));

    // The page is made before Bob writes, and reaches Alice only after his push did.
    const QString pagePath = u"/channels/%1/messages"_s.arg(sohbet);
    relay.holdNext(pagePath);
    alice->workspace->selectRoom(sohbet);
    QTRY_COMPARE(relay.heldCount(), 1);
    QVERIFY(!postMessage(m_origin, m_bob, sohbet, u"yeni"_s).isEmpty());
    // Only contains() is asked for here, because the older message is still inside the held page.
    QTRY_VERIFY(contentsOf(alice->workspace->messages()).contains(u"yeni"_s));

    ReplyWatch page(*alice->api, pagePath);
    relay.release();
    QVERIFY(page.waitForReply());
    // The page arrives last but its message comes first: the page must be merged with what was
    // pushed, in order of writing, and not replace it.
    QCOMPARE(contentsOf(alice->workspace->messages()), (QStringList{u"önceki"_s, u"yeni"_s}));
}

void WorkspaceSyncTest::lateDetailOfEarlierCommunityIsDropped()
{
    const TestCommunity other = createCommunity(m_origin, m_bob, u"Öteki"_s, {u"TEXT:öteki-oda"_s});
    QVERIFY(other.isValid());
    QVERIFY(joinCommunity(m_origin, m_bob, m_alice, other.id));
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    auto alice = seat(m_alice, relay.origin());
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));
    QTRY_COMPARE(alice->workspace->selectedRoomId(), m_team.roomIds.at(0));

    const QString heldPath = u"/channels/"_s + other.id;
    // The space after the path ends the match, so the detail request is held and longer paths,
    // such as those for messages, pass.
    relay.holdNext(u"GET %1 "_s.arg(heldPath));
    alice->workspace->selectChannel(other.id);
    QTRY_COMPARE(relay.heldCount(), 1);
    // Back to Ekip before the other detail has arrived, so that reply is out of date by the time
    // it is released.
    alice->workspace->selectChannel(m_team.id);

    ReplyWatch lateReply(*alice->api, heldPath);
    relay.release();
    QVERIFY(lateReply.waitForReply());
    QCOMPARE(alice->workspace->channelDetailId(), m_team.id);
    QCOMPARE(alice->workspace->channelName(), u"Ekip"_s);
    // Besides the id and the name, the rooms and the selection must also be untouched; a late
    // detail applied in part would show here.
    QCOMPARE(idsOf(alice->workspace->textRooms()),
             (QStringList{m_team.roomIds.at(0), m_team.roomIds.at(1)}));
    QCOMPARE(alice->workspace->selectedRoomId(), m_team.roomIds.at(0));
}

void WorkspaceSyncTest::lateDetailAfterAnEditIsDropped_data()
{
    QTest::addColumn<bool>("addsRoom");
    QTest::newRow("adding a room") << true;
    QTest::newRow("removing a room") << false;
}

// The community is fetched again after the edit; by then the user is in another one, whose
// detail must stay, and the operation still ends without an error.
void WorkspaceSyncTest::lateDetailAfterAnEditIsDropped()
{
    QFETCH(bool, addsRoom);
    const TestCommunity other = createCommunity(m_origin, m_bob, u"Öteki"_s, {u"TEXT:öteki-oda"_s});
    QVERIFY(other.isValid());
    QVERIFY(joinCommunity(m_origin, m_bob, m_alice, other.id));
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    auto alice = seat(m_alice, relay.origin());
    QVERIFY(waitForCommunity(*alice->workspace, m_team.id));

    const QString heldPath = u"/channels/"_s + m_team.id;
    // Set after the community's first detail has loaded, so the request it catches is the one the
    // edit makes at its end.
    relay.holdNext(u"GET %1 "_s.arg(heldPath));
    if (addsRoom) {
        alice->workspace->openDialog(Dialog::CreateRoom, u"TEXT"_s);
        alice->workspace->setNameDraft(u"yeni"_s);
        alice->workspace->submitCreateRoom();
    } else {
        alice->workspace->removeRoom(m_team.roomIds.at(1));
    }
    QTRY_COMPARE(relay.heldCount(), 1);
    // The operation lasts until the held reply comes, so the user changes community in the middle
    // of it.
    QVERIFY(alice->workspace->busy());
    alice->workspace->selectChannel(other.id);
    QTRY_COMPARE(alice->workspace->selectedRoomId(), other.roomIds.at(0));

    ReplyWatch lateReply(*alice->api, heldPath);
    relay.release();
    QVERIFY(lateReply.waitForReply());
    QCOMPARE(alice->workspace->channelDetailId(), other.id);
    QCOMPARE(idsOf(alice->workspace->textRooms()), other.roomIds);
    QCOMPARE(alice->workspace->selectedRoomId(), other.roomIds.at(0));
    // A dropped detail must still finish the operation; otherwise busy would stay on for good.
    QVERIFY(!alice->workspace->busy());
    QCOMPARE(alice->workspace->error(), QString());
}

// The first list is answered after the one asked for by creating a community: the older list,
// which lacks the new community, must not replace the newer one.
void WorkspaceSyncTest::olderCommunityListIsDropped()
{
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    // Must be set before seat(), because the workspace asks for its list as soon as it exists.
    relay.holdNext(u"GET /channels HTTP"_s);
    auto alice = seat(m_alice, relay.origin());
    QTRY_COMPARE(relay.heldCount(), 1);

    alice->workspace->openDialog(Dialog::CreateChannel);
    alice->workspace->setNameDraft(u"Yeni"_s);
    alice->workspace->submitCreateChannel();
    // Ekip and Yeni. This list was requested second but is answered first, since the relay holds
    // only the first request.
    QTRY_COMPARE(alice->workspace->railEntries()->rowCount(), 2);
    QTRY_VERIFY(!alice->workspace->busy());
    const QString created = alice->workspace->selectedChannelId();
    QVERIFY(!created.isEmpty() && created != m_team.id);
    // Only the first list ends the loading state.
    QVERIFY(!alice->workspace->channelsLoaded());

    ReplyWatch lateReply(*alice->api, u"/channels"_s);
    relay.release();
    QVERIFY(lateReply.waitForReply());
    QVERIFY(alice->workspace->channelsLoaded());
    // The late list holds just Ekip. It ends the loading state, but its content is ignored, so
    // there are still two entries and the new community stays selected.
    QCOMPARE(alice->workspace->railEntries()->rowCount(), 2);
    QCOMPARE(alice->workspace->selectedChannelId(), created);
    QCOMPARE(alice->workspace->error(), QString());
}

void WorkspaceSyncTest::replyForClosedWorkspaceIsHarmless_data()
{
    QTest::addColumn<bool>("holdsDetail");
    QTest::newRow("community list") << false;
    QTest::newRow("community detail") << true;
}

// The user signs out while a reply is on its way: it must not reach the closed workspace.
void WorkspaceSyncTest::replyForClosedWorkspaceIsHarmless()
{
    QFETCH(bool, holdsDetail);
    ServiceRelay relay(m_origin);
    QVERIFY(relay.listen());
    // In the list row the workspace closes before it knows a community. In the detail row the list
    // passes and the request that follows it is held.
    const QString heldPath = holdsDetail ? u"/channels/"_s + m_team.id : u"/channels"_s;
    relay.holdNext(u"GET %1 "_s.arg(heldPath));
    auto alice = seat(m_alice, relay.origin());
    // The request must already be waiting at the relay, or closing the workspace could come before
    // it was sent.
    QTRY_COMPARE(relay.heldCount(), 1);

    // Only the workspace goes. The ApiClient lives on, so the reply still comes in with nobody to
    // take it, and the test passes if the program survives that.
    alice->workspace.reset();
    ReplyWatch lateReply(*alice->api, heldPath);
    relay.release();
    QVERIFY(lateReply.waitForReply());
}

QTEST_MAIN(WorkspaceSyncTest)
#include "tst_workspace_sync.moc"
