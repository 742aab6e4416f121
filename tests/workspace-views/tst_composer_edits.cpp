// Writing, editing and deleting messages from the user's keys and clicks through to the real
// zarimok-server and to a second user's screen: drafts per room, sends that fail, the length
// limit, edits, deletions and links.
#include "CommunitySeed.h"
#include "GatewayStatus.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

// Stands in for the system's handler of web links: records what it was asked to open.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // In the order of the calls and with repeats kept, so a test can tell two clicks on one link
    // from a single click.
    QList<QUrl> opened;

public Q_SLOTS:
    // Found by its name as a string in setUrlHandler(), so it must remain a slot called "open"
    // that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Each test seeds its own users and community over REST, opens one or two real screens, acts
// through keys and clicks, and then checks both what is drawn and what the service has stored. Qt
// Test runs the private slots as tests in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after.
class ComposerEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void draftsStayWithTheirRoomWhileSwitching();
    void draftsStayWithTheirConversation();
    void failedSendGivesTheTextBack_data();
    void failedSendGivesTheTextBack();
    void overLongDraftIsKeptAndNotSent();
    void editByHoverReachesAnotherUserLive();
    void upArrowEditsTheLastOwnMessageAndEscapeCancels();
    void deleteAsksFirstAndAManagerRemovesForEverybody_data();
    void deleteAsksFirstAndAManagerRemovesForEverybody();
    void linkClickOpensOnlyThatLink();
    void keyboardReachesTheMessageAndItsButtons();

private:
    // The server is a parameter here and in the helpers below, because one test runs against a
    // server of its own and not m_server.
    TestAccount newUser(const QString &name, const ServerProcess &server);
    std::unique_ptr<WorkspaceScreen> open(const TestAccount &account, const ServerProcess &server);
    // A community of a fresh owner with the rooms "genel" and "ikinci", and a member in it.
    struct Cast
    {
        TestAccount owner;
        TestAccount member;
        TestCommunity community;
    };
    Cast makeCast(const ServerProcess &server);
    QQuickItem *messageShowing(WorkspaceScreen &screen, const QString &content);
    // With two screens open, only the active window's items take the keyboard focus.
    bool activate(WorkspaceScreen &screen);

    // Stays up for the whole run and keeps what earlier tests stored. The tests stay apart because
    // each one makes new users and a new community.
    ServerProcess m_server;
    // Counts up through the whole run and is not reset between tests, which keeps user names
    // unique on the shared server.
    int m_users = 0;
};

void ComposerEditsTest::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, so they need not check the shared
    // server again.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

TestAccount ComposerEditsTest::newUser(const QString &name, const ServerProcess &server)
{
    // The number goes up before it is used: the first two calls of a run give "sahip1" and "üye2".
    return registerUser(server.origin(), name + QString::number(++m_users));
}

std::unique_ptr<WorkspaceScreen> ComposerEditsTest::open(const TestAccount &account,
                                                         const ServerProcess &server)
{
    auto screen = std::make_unique<WorkspaceScreen>(server.origin(), account);
    // Waits for the gateway as well as the community list, so that a test does not send or expect
    // live changes before the connection is up. The nullptr on failure is why callers verify the
    // screen before using it.
    if (!screen->showLoaded() || !waitForGateway(screen->workspace()))
        return nullptr;
    return screen;
}

ComposerEditsTest::Cast ComposerEditsTest::makeCast(const ServerProcess &server)
{
    Cast cast;
    cast.owner = newUser(u"sahip"_s, server);
    cast.member = newUser(u"üye"_s, server);
    // "genel" is roomIds 0, the room a screen opens on, and "ikinci" is roomIds 1. The tests rely
    // on both.
    cast.community = createCommunity(server.origin(), cast.owner, u"Mahalle"_s,
                                     {u"TEXT:genel"_s, u"TEXT:ikinci"_s});
    // Only warns, since a QVERIFY here could not return a Cast. A test that needs the member then
    // fails at its own first check.
    if (!joinCommunity(server.origin(), cast.owner, cast.member, cast.community.id))
        qWarning() << "the member could not join";
    return cast;
}

QQuickItem *ComposerEditsTest::messageShowing(WorkspaceScreen &screen, const QString &content)
{
    // Compares the whole text, so "ilk hali" does not find "ilk hali, düzeltilmiş". The edit test
    // depends on this when it checks that the old wording is gone.
    return screen.itemWhere(u"messageContent"_s, "text", content);
}

bool ComposerEditsTest::activate(WorkspaceScreen &screen)
{
    screen.window()->requestActivate();
    // The request alone is not enough: the window system grants it later, and keys sent before
    // then could miss their item.
    return QTest::qWaitForWindowActive(screen.window());
}

void ComposerEditsTest::draftsStayWithTheirRoomWhileSwitching()
{
    const Cast cast = makeCast(m_server);
    auto screen = open(cast.owner, m_server);
    QVERIFY(screen);
    // One item serves both rooms. The pointer is kept across the switches, and only the text in it
    // changes.
    QQuickItem *input = screen->item(u"composerInput"_s);
    QTRY_VERIFY(input->isEnabled());

    QuickHarness::type(input, u"yarım kalan"_s);
    screen->click(screen->roomRow(u"ikinci"_s));
    // The room has to have changed before the text is read, or the check could still see the first
    // room's composer.
    QTRY_COMPARE(screen->workspace().selectedRoomId(), cast.community.roomIds.at(1));
    // The second room has no draft yet, so the text typed in the first must not follow along.
    QTRY_COMPARE(input->property("text").toString(), QString());
    QuickHarness::type(input, u"öteki oda"_s);

    // Back and forth once, now that both rooms hold a draft: each must bring back its own text and
    // not the one typed last.
    screen->click(screen->roomRow(u"genel"_s));
    QTRY_COMPARE(input->property("text").toString(), u"yarım kalan"_s);
    screen->click(screen->roomRow(u"ikinci"_s));
    QTRY_COMPARE(input->property("text").toString(), u"öteki oda"_s);

    // Sending empties only the room it went to.
    screen->click(input);
    QTest::keyClick(screen->window(), Qt::Key_Return);
    // Asks the service and not the screen, and compares the full list, so a send to the wrong room
    // or a double send would fail here.
    QTRY_COMPARE(storedContents(m_server.origin(), cast.owner, cast.community.roomIds.at(1)),
                 QStringList{u"öteki oda"_s});
    QTRY_COMPARE(input->property("text").toString(), QString());
    screen->click(screen->roomRow(u"genel"_s));
    QTRY_COMPARE(input->property("text").toString(), u"yarım kalan"_s);
}

void ComposerEditsTest::draftsStayWithTheirConversation()
{
    const Cast cast = makeCast(m_server);
    const TestAccount other = newUser(u"öteki"_s, m_server);
    // makeCast() joins a single member, and a second conversation needs another person.
    QVERIFY(joinCommunity(m_server.origin(), cast.owner, other, cast.community.id));
    auto screen = open(cast.owner, m_server);
    QVERIFY(screen);
    QVERIFY(activate(*screen));
    // Ready means three things at once: the controller has the right peer, the view is visible and
    // no request is running. The peer id alone would not show that the composer can be typed into.
    const auto openWith = [&](const TestAccount &peer) {
        screen->workspace().openDmWith(peer.userId);
        return QTest::qWaitFor([&] {
            return screen->workspace().activeDmPeerId() == peer.userId &&
                   screen->item(u"dmView"_s) && !screen->workspace().busy();
        });
    };
    // Looked up at each use, so no pointer is held across a change of conversation. The search
    // starts at the conversation's composer because other composers on the screen contain an item
    // of the same name.
    const auto dmInput = [&] {
        return WorkspaceScreen::descendant(screen->item(u"dmComposer"_s), u"composerInput"_s);
    };
    QVERIFY(openWith(cast.member));
    QuickHarness::type(dmInput(), u"üyeye yarım"_s);
    QVERIFY(openWith(other));
    // A conversation opened for the first time starts empty, although the one before it was left
    // with text.
    QTRY_COMPARE(dmInput()->property("text").toString(), QString());
    QuickHarness::type(dmInput(), u"ötekine"_s);
    QVERIFY(openWith(cast.member));
    // Both drafts are checked after both were typed, which would expose a single draft shared by
    // all conversations.
    QTRY_COMPARE(dmInput()->property("text").toString(), u"üyeye yarım"_s);
    QVERIFY(openWith(other));
    QTRY_COMPARE(dmInput()->property("text").toString(), u"ötekine"_s);
}

// Two ways to fail: no service to send to, and a service that answers with a refusal. Each has its
// own error line, but the text must come back in both.
void ComposerEditsTest::failedSendGivesTheTextBack_data()
{
    QTest::addColumn<bool>("serviceStopped");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("service stopped") << true << u"kaybolmasın"_s << u"Bir şeyler ters gitti"_s;
    // A pasted control character, which the service refuses over the gateway.
    QTest::newRow("service refuses")
        << false << u"zil \u0007 sesi"_s << u"Mesaj denetim karakteri içeremez"_s;
}

void ComposerEditsTest::failedSendGivesTheTextBack()
{
    QFETCH(bool, serviceStopped);
    QFETCH(QString, typed);
    QFETCH(QString, errorLine);
    // A server of its own, so stopping it leaves the other tests theirs.
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Cast cast = makeCast(server);
    auto screen = open(cast.owner, server);
    QVERIFY(screen);
    QQuickItem *input = screen->item(u"composerInput"_s);
    QTRY_VERIFY(input->isEnabled());
    if (serviceStopped) {
        server.stop();
        // The screen must have noticed the loss before anything is sent, so that the row tests a
        // send over a connection known to be gone.
        QTRY_VERIFY(screen->workspace().gatewayStatus()->connectionLost());
        QuickHarness::type(input, typed);
    } else {
        // The text with the control character is put in through the draft and not typed as keys.
        // Typing would have given the input the focus, so here it is set by hand for the Return
        // key that follows.
        input->forceActiveFocus();
        screen->workspace().setRoomDraft(typed);
    }
    // Whichever way the text went in, the composer must hold it before Return, or the later checks
    // would prove nothing about giving it back.
    QCOMPARE(input->property("text").toString(), typed);

    QTest::keyClick(screen->window(), Qt::Key_Return);
    // Waiting for the error first matters: until the failure has arrived, text still in the input
    // would not show that it had been given back.
    QTRY_COMPARE(screen->workspace().errorLine(), errorLine);
    QTRY_COMPARE(input->property("text").toString(), typed);
    // The draft is checked besides the input, since it is what would be shown again after a change
    // of room.
    QCOMPARE(screen->workspace().draft(), typed);
    QTRY_VERIFY(input->isEnabled());

    if (!serviceStopped) {
        // Sent again once mended, it goes through and leaves the composer empty.
        QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
        // Everything is selected by the Ctrl+A before, so typing replaces the refused text and
        // does not add to it.
        QuickHarness::type(input, u"düzgün"_s);
        QTest::keyClick(screen->window(), Qt::Key_Return);
        // A list of exactly one message also shows that the refused text was not stored.
        QTRY_COMPARE(storedContents(server.origin(), cast.owner, cast.community.roomIds.at(0)),
                     QStringList{u"düzgün"_s});
        QTRY_COMPARE(input->property("text").toString(), QString());
    }
}

void ComposerEditsTest::overLongDraftIsKeptAndNotSent()
{
    const Cast cast = makeCast(m_server);
    auto screen = open(cast.owner, m_server);
    QVERIFY(screen);
    QQuickItem *input = screen->item(u"composerInput"_s);
    QTRY_VERIFY(input->isEnabled());
    // One character over the limit of 4000. The letter takes two bytes in UTF-8, so the 4000 that
    // are accepted below are 8000 bytes: the limit counts characters and not bytes.
    const QString tooLong = QString(4001, u'ş');
    input->forceActiveFocus();
    // Set as a draft in one step instead of 4001 key presses. The focus was given first because
    // the keys below go to whichever item has it.
    screen->workspace().setRoomDraft(tooLong);

    QTest::keyClick(screen->window(), Qt::Key_Return);
    QTRY_COMPARE(screen->workspace().errorLine(), u"Mesaj en fazla 4000 karakter olabilir"_s);
    // The draft keeps its full length; it is not cut down to the limit.
    QCOMPARE(screen->workspace().draft(), tooLong);

    // Shortened by one it goes, and it is the only message the room got.
    QTest::keyClick(screen->window(), Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End has put the cursor behind the last character, so one Backspace turns 4001 into
    // 4000.
    QTest::keyClick(screen->window(), Qt::Key_Backspace);
    QCOMPARE(screen->workspace().draft().size(), 4000);
    QTest::keyClick(screen->window(), Qt::Key_Return);
    QTRY_COMPARE(storedContents(m_server.origin(), cast.owner, cast.community.roomIds.at(0)),
                 QStringList{QString(4000, u'ş')});
}

void ComposerEditsTest::editByHoverReachesAnotherUserLive()
{
    const Cast cast = makeCast(m_server);
    // Posted by the member before the screens open, so both load it as an existing message and
    // only the edit has to arrive live.
    QVERIFY(
        !postMessage(m_server.origin(), cast.member, cast.community.roomIds.at(0), u"ilk hali"_s)
             .isEmpty());
    auto author = open(cast.member, m_server);
    auto reader = open(cast.owner, m_server);
    QVERIFY(author && reader);
    QTRY_VERIFY(messageShowing(*author, u"ilk hali"_s));
    QTRY_VERIFY(messageShowing(*reader, u"ilk hali"_s));

    // Two windows are open, and the edit box takes keys only in the active one.
    QVERIFY(activate(*author));
    // Nothing shows over a message until the pointer is on it.
    QVERIFY(!author->item(u"editMessageButton"_s));
    author->hover(messageShowing(*author, u"ilk hali"_s));
    QTRY_VERIFY(author->item(u"editMessageButton"_s));
    QVERIFY(author->item(u"deleteMessageButton"_s));
    QCOMPARE(QuickHarness::accessibleName(author->item(u"editMessageButton"_s)), u"Düzenle"_s);
    author->click(author->item(u"editMessageButton"_s));
    QTRY_VERIFY(author->item(u"messageEditBox"_s));
    // The room's own composer has an input of the same name, so the search is limited to the edit
    // box.
    QQuickItem *editInput =
        WorkspaceScreen::descendant(author->item(u"messageEditBox"_s), u"composerInput"_s);
    QTRY_VERIFY(editInput->hasActiveFocus());
    QCOMPARE(editInput->property("text").toString(), u"ilk hali"_s);
    // The new text goes behind the old: "ilk hali" becomes "ilk hali, düzeltilmiş", which is what
    // the service must hold.
    QuickHarness::type(editInput, u", düzeltilmiş"_s);
    QTest::keyClick(author->window(), Qt::Key_Return);

    // First the service, then the two screens: the change must be stored, and not just drawn by
    // the author's own window.
    QTRY_COMPARE(storedContents(m_server.origin(), cast.owner, cast.community.roomIds.at(0)),
                 QStringList{u"ilk hali, düzeltilmiş"_s});
    QTRY_VERIFY(!author->item(u"messageEditBox"_s));
    QTRY_VERIFY(messageShowing(*author, u"ilk hali, düzeltilmiş"_s));
    // The reader's screen has not been reopened or clicked since it loaded, so the new text can
    // only have come to it live.
    QTRY_VERIFY(messageShowing(*reader, u"ilk hali, düzeltilmiş"_s));
    QTRY_VERIFY(reader->item(u"messageEdited"_s));
    QCOMPARE(reader->item(u"messageEdited"_s)->property("text").toString(), u"(düzenlendi)"_s);
    QVERIFY(!messageShowing(*reader, u"ilk hali"_s));

    // The owner may delete a member's message but not edit it.
    reader->hover(messageShowing(*reader, u"ilk hali, düzeltilmiş"_s));
    // The wait for the delete button comes first. Without it, the missing edit button could merely
    // mean that the buttons were not drawn yet.
    QTRY_VERIFY(reader->item(u"deleteMessageButton"_s));
    QVERIFY(!reader->item(u"editMessageButton"_s));
}

void ComposerEditsTest::upArrowEditsTheLastOwnMessageAndEscapeCancels()
{
    const Cast cast = makeCast(m_server);
    const QString room = cast.community.roomIds.at(0);
    // Two messages of the user's own and then one from somebody else. The last own message is thus
    // neither the first in the room nor the last, and picking either of those would fail.
    QVERIFY(!postMessage(m_server.origin(), cast.member, room, u"benim eski"_s).isEmpty());
    QVERIFY(!postMessage(m_server.origin(), cast.member, room, u"benim son"_s).isEmpty());
    QVERIFY(!postMessage(m_server.origin(), cast.owner, room, u"başkasının"_s).isEmpty());
    auto screen = open(cast.member, m_server);
    QVERIFY(screen);
    QTRY_VERIFY(messageShowing(*screen, u"başkasının"_s));
    QQuickItem *input = screen->item(u"composerInput"_s);
    QTRY_VERIFY(input->isEnabled());

    // With text in the composer, Up only moves the cursor.
    QuickHarness::type(input, u"yazıyorum"_s);
    QTest::keyClick(screen->window(), Qt::Key_Up);
    QVERIFY(!screen->item(u"messageEditBox"_s));
    // Select all and delete, because Up opens the edit box only when the composer is empty.
    QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen->window(), Qt::Key_Backspace);

    QTest::keyClick(screen->window(), Qt::Key_Up);
    QTRY_VERIFY(screen->item(u"messageEditBox"_s));
    QQuickItem *editInput =
        WorkspaceScreen::descendant(screen->item(u"messageEditBox"_s), u"composerInput"_s);
    // The newer of the two own messages, and not the owner's, which stands below it.
    QCOMPARE(editInput->property("text").toString(), u"benim son"_s);
    QTRY_VERIFY(editInput->hasActiveFocus());
    // Changes the text before cancelling; otherwise an Escape that saved the edit would go
    // unnoticed.
    QuickHarness::type(editInput, u" değişti"_s);
    QTest::keyClick(screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!screen->item(u"messageEditBox"_s));
    QVERIFY(messageShowing(*screen, u"benim son"_s));
    // The box being gone is not enough: the controller must also have let go of the message being
    // edited.
    QCOMPARE(screen->workspace().editing()->editingId(), QString());
    // Nothing was sent: the service still has the message as it was.
    QCOMPARE(storedContents(m_server.origin(), cast.member, room),
             (QStringList{u"benim eski"_s, u"benim son"_s, u"başkasının"_s}));
}

void ComposerEditsTest::deleteAsksFirstAndAManagerRemovesForEverybody_data()
{
    // The column holds the object name of the button to click, so both answers run through the
    // same steps.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Sil") << u"confirmDeleteButton"_s << true;
    QTest::newRow("Vazgeç") << u"keepChannelButton"_s << false;
}

void ComposerEditsTest::deleteAsksFirstAndAManagerRemovesForEverybody()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    const Cast cast = makeCast(m_server);
    const QString room = cast.community.roomIds.at(0);
    // Two messages, so that the row which deletes can show that only the chosen one goes.
    QVERIFY(!postMessage(m_server.origin(), cast.member, room, u"silinecek"_s).isEmpty());
    QVERIFY(!postMessage(m_server.origin(), cast.member, room, u"kalacak"_s).isEmpty());
    // The owner acts on a message the member wrote, which is the manager's case and not that of an
    // author deleting their own.
    auto owner = open(cast.owner, m_server);
    auto member = open(cast.member, m_server);
    QVERIFY(owner && member);
    QTRY_VERIFY(messageShowing(*owner, u"silinecek"_s));
    QTRY_VERIFY(messageShowing(*member, u"silinecek"_s));

    QVERIFY(activate(*owner));
    owner->hover(messageShowing(*owner, u"silinecek"_s));
    QTRY_VERIFY(owner->item(u"deleteMessageButton"_s));
    owner->click(owner->item(u"deleteMessageButton"_s));
    // Dialog items are looked up through the harness. The screen's own item() walks only the items
    // below the harness's root.
    QTRY_VERIFY(owner->harness().item(u"confirmDeleteButton"_s));
    QCOMPARE(owner->harness().item(u"dialogTitle"_s)->property("text").toString(),
             u"Bu mesaj silinsin mi?"_s);
    // A stray Enter keeps the message.
    QTRY_VERIFY(owner->harness().item(u"keepChannelButton"_s)->hasActiveFocus());
    owner->click(owner->harness().item(answer));
    // The dialog must close after either answer; what became of the message is checked after that.
    QTRY_VERIFY(!owner->harness().item(u"confirmDeleteButton"_s));

    if (deleted) {
        // Stored, drawn and live: the service drops the message first, then the owner's screen and
        // the member's screen follow.
        QTRY_COMPARE(storedContents(m_server.origin(), cast.owner, room),
                     QStringList{u"kalacak"_s});
        QTRY_VERIFY(!messageShowing(*owner, u"silinecek"_s));
        QTRY_VERIFY(!messageShowing(*member, u"silinecek"_s));
        // The member's model is checked besides the drawn items, so a row that is only hidden
        // would not pass.
        QCOMPARE(contentsOf(member->workspace().messages()), QStringList{u"kalacak"_s});
    } else {
        // A later message from the member reaches the owner after anything the answer sent.
        QVERIFY(!postMessage(m_server.origin(), cast.member, room, u"sonra"_s).isEmpty());
        // Once this later message is here, a deletion sent by mistake would have had its effect,
        // so the checks below can compare without waiting.
        QTRY_VERIFY(messageShowing(*owner, u"sonra"_s));
        QCOMPARE(storedContents(m_server.origin(), cast.owner, room),
                 (QStringList{u"silinecek"_s, u"kalacak"_s, u"sonra"_s}));
        QVERIFY(messageShowing(*owner, u"silinecek"_s));
    }
    // Holds for both answers: neither deleting nor keeping may leave an error on the screen.
    QCOMPARE(owner->workspace().errorLine(), QString());
}

void ComposerEditsTest::linkClickOpensOnlyThatLink()
{
    LinkRecorder recorder;
    // These handlers apply to the whole process. While they are set, web links go to the recorder
    // and no browser is opened.
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    QDesktopServices::setUrlHandler(u"http"_s, &recorder, "open");
    const Cast cast = makeCast(m_server);
    // Markup, a web address and a text with another scheme in one message: only the middle part
    // should act as a link.
    const QString content = u"<b>bak</b> https://ornek.com/a?b=1 ve javascript:alert(1)"_s;
    QVERIFY(!postMessage(m_server.origin(), cast.member, cast.community.roomIds.at(0), content)
                 .isEmpty());
    auto screen = open(cast.owner, m_server);
    QVERIFY(screen);
    QTRY_VERIFY(screen->item(u"messageContent"_s));
    QQuickItem *shown = screen->item(u"messageContent"_s);
    // The item draws rich text to show the link, so its `text` is markup. That is why the message
    // is found by name here and not with messageShowing().
    QCOMPARE(shown->property("textFormat").toInt(), int(Qt::RichText));
    // A screen reader gets the text as typed, not the markup that draws it.
    QCOMPARE(QuickHarness::accessibleName(shown), cast.member.username + u": "_s + content);
    QVERIFY(shown->property("activeFocusOnTab").toBool());

    const int linkAt = int(content.indexOf(u"ornek"_s));
    QRectF character;
    // Called by name, as the method belongs to the QML text item and QQuickItem does not declare
    // it. It gives the cursor's rectangle at that position in the item's own coordinates, hence
    // the mapping to the scene before the click.
    QMetaObject::invokeMethod(shown, "positionToRectangle", Q_RETURN_ARG(QRectF, character),
                              Q_ARG(int, linkAt));
    const QPointF inLink = shown->mapToScene(character.center());
    QTest::mouseClick(screen->window(), Qt::LeftButton, {}, inLink.toPoint());
    QTRY_COMPARE(recorder.opened, QList<QUrl>{QUrl(u"https://ornek.com/a?b=1"_s)});

    // The plain words around it open nothing: the next link click is the only other one.
    const int plainAt = int(content.indexOf(u"javascript"_s)) + 3;
    // Index 38 is where "javascript" begins, and 3 more lands inside the word and away from its
    // edge.
    QMetaObject::invokeMethod(shown, "positionToRectangle", Q_RETURN_ARG(QRectF, character),
                              Q_ARG(int, plainAt));
    QTest::mouseClick(screen->window(), Qt::LeftButton, {},
                      shown->mapToScene(character.center()).toPoint());
    // Clicking the link again gives something to wait for. Had the plain words opened an address,
    // it would stand at index 1, ahead of this one.
    QTest::mouseClick(screen->window(), Qt::LeftButton, {}, inLink.toPoint());
    QTRY_COMPARE(recorder.opened.size(), 2);
    QCOMPARE(recorder.opened.at(1), QUrl(u"https://ornek.com/a?b=1"_s));
    // The recorder is a local object, so the handlers are taken back before it is destroyed.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

void ComposerEditsTest::keyboardReachesTheMessageAndItsButtons()
{
    const Cast cast = makeCast(m_server);
    // The member is both author and viewer here, so the message offers the edit button as well as
    // the delete button.
    QVERIFY(
        !postMessage(m_server.origin(), cast.member, cast.community.roomIds.at(0), u"klavyeyle"_s)
             .isEmpty());
    auto screen = open(cast.member, m_server);
    QVERIFY(screen);
    QVERIFY(activate(*screen));
    QTRY_VERIFY(messageShowing(*screen, u"klavyeyle"_s));
    // Keeps the pointer off the message, so that the buttons can only be shown because of the
    // keyboard.
    screen->parkPointer();
    QQuickItem *input = screen->item(u"composerInput"_s);
    QTRY_VERIFY(input->isEnabled());
    // Gives the composer the focus as the Tab key would, the starting point for walking backwards.
    input->forceActiveFocus(Qt::TabFocusReason);

    // Backwards from the composer: the message text, whose name is the text as typed; its
    // buttons then show for the keyboard as they do for the pointer, and come next.
    QTest::keyClick(screen->window(), Qt::Key_Backtab);
    QQuickItem *text = messageShowing(*screen, u"klavyeyle"_s);
    QTRY_VERIFY(text->hasActiveFocus());
    QCOMPARE(QuickHarness::accessibleName(text), cast.member.username + u": klavyeyle"_s);
    // The button must be visible before the next Tab, or the focus would pass over it.
    QTRY_VERIFY(screen->item(u"editMessageButton"_s));
    QTest::keyClick(screen->window(), Qt::Key_Tab);
    QTRY_VERIFY(screen->item(u"editMessageButton"_s)->hasActiveFocus());
    QTest::keyClick(screen->window(), Qt::Key_Tab);
    QTRY_VERIFY(screen->item(u"deleteMessageButton"_s)->hasActiveFocus());
    // One step back from delete to edit, so the order is checked in both directions and the edit
    // button has the focus for Space.
    QTest::keyClick(screen->window(), Qt::Key_Backtab);
    QTRY_VERIFY(screen->item(u"editMessageButton"_s)->hasActiveFocus());
    // Space presses the focused button, which opens the edit box without any pointer.
    QTest::keyClick(screen->window(), Qt::Key_Space);
    QTRY_VERIFY(screen->item(u"messageEditBox"_s));
    QQuickItem *editInput =
        WorkspaceScreen::descendant(screen->item(u"messageEditBox"_s), u"composerInput"_s);
    // The box must take the focus by itself, since a keyboard user would otherwise have to look
    // for it; the Escape below also depends on it.
    QTRY_VERIFY(editInput->hasActiveFocus());
    QTest::keyClick(screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!screen->item(u"messageEditBox"_s));
}

// Supplies main(). The moc file is included after it because classes with Q_OBJECT are defined in
// this .cpp and not in a header.
QTEST_MAIN(ComposerEditsTest)
#include "tst_composer_edits.moc"
