// The workspace's dialogs driven through their views against a real zarimok-server: what the
// user types and clicks reaches the service, and a refusal keeps the dialog and its field.
#include "ApiClient.h"
#include "QuickHarness.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Voice is needed as well, because the settings dialog opened by the account test comes from that
// module.
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

using Dialog = WorkspaceController::Dialog;

// One user at the program: the workspace and its dialogs on screen.
struct Seat
{
    // The order of these members matters. They are destroyed from the last to the first: the view
    // goes before the controller it shows, and the controller before the client it calls.
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;
    std::unique_ptr<QSignalSpy> presence;
    QuickHarness harness;

    // Signs the account in and shows its dialogs. True means that the view has loaded and the
    // first presenceChanged has arrived within 10 seconds. A failed load returns false at once
    // without waiting.
    bool show(const TestAccount &account, const QUrl &origin)
    {
        api = std::make_unique<ApiClient>(origin);
        workspace =
            std::make_unique<WorkspaceController>(userOf(account), account.token, api.get());
        // Watching starts before the event loop runs again, so the first signal that follows a
        // network reply is not missed.
        presence =
            std::make_unique<QSignalSpy>(workspace.get(), &WorkspaceController::presenceChanged);
        return harness.showModuleFile(u"Workspace"_s, u"dialogs/WorkspaceDialogs.qml"_s,
                                      {{u"controller"_s, QVariant::fromValue(workspace.get())}}) &&
               QTest::qWaitFor([this] { return !presence->isEmpty(); }, 10'000);
    }

    // Keys go to the focused field, as the user's typing does.
    void typeInto(const QString &field, const QString &text)
    {
        // The field has to be on screen already, so callers wait for it with QTRY_VERIFY first.
        QuickHarness::type(harness.item(field), text);
    }
    // Sent to the window and not to a field, so it reaches whatever holds the focus, as a real key
    // would.
    void pressEnter() { QTest::keyClick(&harness.view(), Qt::Key_Return); }
};

// Reads the rail through the model interface, as a QML view does: the role number is looked up
// from the role name "name", so the test does not depend on the number behind it.
QStringList channelNames(const WorkspaceController &workspace)
{
    QStringList names;
    const QAbstractItemModel *rail = workspace.railEntries();
    for (int row = 0; row < rail->rowCount(); ++row) {
        const QModelIndex index = rail->index(row, 0);
        const QHash<int, QByteArray> roles = rail->roleNames();
        names.append(rail->data(index, roles.key("name")).toString());
    }
    return names;
}

QStringList roomNames(const QAbstractItemModel *rooms)
{
    QStringList names;
    for (int row = 0; row < rooms->rowCount(); ++row)
        names.append(rooms->data(rooms->index(row, 0), rooms->roleNames().key("name")).toString());
    return names;
}

} // namespace

class TestDialogsServer : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // Makes user names unique, since one server keeps its accounts for the whole run: the first
    // owner is "ayse1", the next account gets 2 whatever its name.
    int m_counter = 0;
    TestAccount m_owner;
    TestCommunity m_team;

    TestAccount newAccount(const QString &name)
    {
        return registerUser(m_server.origin(), u"%1%2"_s.arg(name).arg(++m_counter));
    }

private Q_SLOTS:
    // One server serves all the tests. If it does not start, QtTest skips them, and the message
    // carries the server's own error.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }
    // Every test and data row gets a new owner with a new community, so rooms and names left by an
    // earlier one do not count.
    void init()
    {
        m_owner = newAccount(u"ayse"_s);
        QVERIFY(m_owner.isValid());
        // The community starts with one text room and no voice room, which
        // addVoiceRoomWithTheKindToggle relies on.
        m_team = createCommunity(m_server.origin(), m_owner, u"Ekip"_s, {u"TEXT:genel"_s});
        QVERIFY(m_team.isValid());
    }

    // First a name that is too short, then one that is too long, typed into the same open dialog,
    // and at last the created community must be in the rail and selected.
    void createCommunityKeepsToNameLimits()
    {
        Seat seat;
        QVERIFY(seat.show(m_owner, m_server.origin()));
        QVERIFY(waitForCommunity(*seat.workspace, m_team.id));
        seat.workspace->openDialog(Dialog::CreateChannel);
        QTRY_VERIFY(seat.harness.item(u"nameField"_s));
        // Typing before the field has focus would lose keys, so the test waits for it.
        QTRY_VERIFY(seat.harness.item(u"nameField"_s)->hasActiveFocus());

        seat.typeInto(u"nameField"_s, u"a"_s);
        seat.pressEnter();
        QCOMPARE(seat.workspace->nameDraft(), u"a"_s);
        // Checked without waiting: a name of one letter is stopped in the dialog, so no request
        // may be under way.
        QCOMPARE(seat.workspace->busy(), false);
        QCOMPARE(seat.workspace->dialog(), Dialog::CreateChannel);

        // 34 more keys; the field stops taking them at 32 characters.
        seat.typeInto(u"nameField"_s, QString(34, u'b'));
        // The "a" from before counts too: 1 + 31 = 32, and the last three of the 34 keys are
        // dropped.
        const QString name = u"a"_s + QString(31, u'b');
        QCOMPARE(seat.workspace->nameDraft(), name);
        seat.pressEnter();
        QTRY_COMPARE(seat.workspace->dialog(), Dialog::NoDialog);
        QTRY_VERIFY(channelNames(*seat.workspace).contains(name));
        QTRY_COMPARE(seat.workspace->channelName(), name);
    }

    // Opens the dialog for a text room and switches the kind by a click, so a voice room can only
    // come from the toggle.
    void addVoiceRoomWithTheKindToggle()
    {
        Seat seat;
        QVERIFY(seat.show(m_owner, m_server.origin()));
        QVERIFY(waitForCommunity(*seat.workspace, m_team.id));
        seat.workspace->openDialog(Dialog::CreateRoom, u"TEXT"_s);
        QTRY_VERIFY(seat.harness.item(u"nameField"_s));
        QTRY_VERIFY(seat.harness.item(u"nameField"_s)->hasActiveFocus());
        seat.harness.click(seat.harness.item(u"kindVoice"_s));
        QCOMPARE(seat.workspace->newRoomKind(), u"VOICE"_s);
        QVERIFY(seat.harness.item(u"kindVoice"_s)->property("checked").toBool());
        QVERIFY(!seat.harness.item(u"kindText"_s)->property("checked").toBool());

        seat.typeInto(u"nameField"_s, u"sesli oda"_s);
        seat.harness.click(seat.harness.item(u"dialogSubmit"_s));
        // The list is compared as a whole, so this also shows that the room was added once and
        // that nothing else was.
        QTRY_COMPARE(roomNames(seat.workspace->voiceRooms()), QStringList{u"sesli oda"_s});
        // The gateway may announce the room before the reply that closes the dialog.
        QTRY_COMPARE(seat.workspace->dialog(), Dialog::NoDialog);
    }

    // Two presses show that the button goes on working and that the dialog stays open after each.
    void inviteCodeGoesToTheClipboardEachPress()
    {
        Seat seat;
        QVERIFY(seat.show(m_owner, m_server.origin()));
        QVERIFY(waitForCommunity(*seat.workspace, m_team.id));
        seat.workspace->requestInvite();
        QTRY_VERIFY(seat.harness.item(u"copyInviteButton"_s));
        const QString code = seat.workspace->inviteCode();
        QVERIFY(!code.isEmpty());
        QCOMPARE(seat.harness.item(u"inviteCode"_s)->property("text").toString(), code);

        QClipboard *clipboard = QGuiApplication::clipboard();
        for (int press = 1; press <= 2; ++press) {
            // Overwritten before each press. Without this the second round would pass on the text
            // left by the first.
            clipboard->setText(u"something else"_s);
            seat.harness.click(seat.harness.item(u"copyInviteButton"_s));
            QCOMPARE(clipboard->text(), code);
            QCOMPARE(seat.workspace->dialog(), Dialog::Invite);
        }
    }

    // The owner fetches a code and another account types it in small letters. Both seats are open
    // at once, each with a window of its own, so focus on the joiner's field is awaited before
    // typing.
    void joinCodeTypedInLowerCaseJoins()
    {
        Seat owner;
        QVERIFY(owner.show(m_owner, m_server.origin()));
        QVERIFY(waitForCommunity(*owner.workspace, m_team.id));
        owner.workspace->requestInvite();
        QTRY_VERIFY(!owner.workspace->inviteCode().isEmpty());
        const QString code = owner.workspace->inviteCode();

        // A Turkish locale must not turn a typed i into İ.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // A second account is needed because the owner is already a member of the community.
        const TestAccount joiner = newAccount(u"bora"_s);
        Seat seat;
        QVERIFY(seat.show(joiner, m_server.origin()));
        seat.workspace->openDialog(Dialog::Join);
        QTRY_VERIFY(seat.harness.item(u"joinCodeField"_s));
        QTRY_VERIFY(seat.harness.item(u"joinCodeField"_s)->hasActiveFocus());
        // Typed on its own first, because the invite code comes from the server and need not
        // contain this letter.
        seat.typeInto(u"joinCodeField"_s, u"i"_s);
        QCOMPARE(seat.workspace->joinCode(), u"I"_s);
        QCOMPARE(seat.harness.item(u"joinCodeField"_s)->property("text").toString(), u"I"_s);
        // Takes the trial letter out again, so the code goes into an empty field.
        QTest::keyClick(&seat.harness.view(), Qt::Key_Backspace);
        QCOMPARE(seat.workspace->joinCode(), QString());

        seat.typeInto(u"joinCodeField"_s, code.toLower());
        QCOMPARE(seat.workspace->joinCode(), code);
        seat.pressEnter();
        // Being moved to the joined community shows that the server accepted the code, not merely
        // that the dialog closed.
        QTRY_COMPARE(seat.workspace->selectedChannelId(), m_team.id);
        QCOMPARE(seat.workspace->dialog(), Dialog::NoDialog);
        // The default locale belongs to the whole process, so it is set to C for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    void joinFieldShowsWhatIsStored_data()
    {
        QTest::addColumn<bool>("refuseFirst");
        QTest::newRow("same letters retyped in lower case") << false;
        QTest::newRow("Enter after a refused code") << true;
    }
    // The field must show the stored capitals even when an edit ends at the same code as before. A
    // field refreshed only when the stored code changes would keep the small letters just typed.
    // The code is "ABCD" in the first row and "ABCDE" in the second, where a refusal comes first.
    void joinFieldShowsWhatIsStored()
    {
        QFETCH(bool, refuseFirst);

        const TestAccount joiner = newAccount(u"deniz"_s);
        Seat seat;
        QVERIFY(seat.show(joiner, m_server.origin()));
        seat.workspace->openDialog(Dialog::Join);
        QTRY_VERIFY(seat.harness.item(u"joinCodeField"_s));
        QQuickItem *field = seat.harness.item(u"joinCodeField"_s);
        // Reads the text anew at each call. It holds the field's pointer, so the dialog must stay
        // open throughout.
        const auto shown = [field] { return field->property("text").toString(); };
        seat.typeInto(u"joinCodeField"_s, u"abcd"_s);
        QCOMPARE(seat.workspace->joinCode(), u"ABCD"_s);
        QCOMPARE(shown(), u"ABCD"_s);
        if (refuseFirst) {
            seat.pressEnter();
            QTRY_COMPARE(seat.workspace->dialogError(), u"Davet kodu geçersiz"_s);
            // Waits for the request to end, so the next letter is typed into a dialog that is free
            // again.
            QTRY_VERIFY(!seat.workspace->busy());
            QCOMPARE(shown(), u"ABCD"_s);
            // Typing has to go on after a refusal, with the letter added to the refused code and
            // not in place of it.
            seat.typeInto(u"joinCodeField"_s, u"e"_s);
            QCOMPARE(seat.workspace->joinCode(), u"ABCDE"_s);
            QCOMPARE(shown(), u"ABCDE"_s);
            seat.pressEnter();
            QTRY_VERIFY(!seat.workspace->busy());
            QCOMPARE(shown(), u"ABCDE"_s);
        }
        // Over the whole code, then the last letters again: the stored code is the same, and
        // the field still shows it in capitals.
        const QString stored = seat.workspace->joinCode();
        // Selects the whole text, so the first key of the retyped code replaces it.
        QTest::keyClick(&seat.harness.view(), Qt::Key_A, Qt::ControlModifier);
        seat.typeInto(u"joinCodeField"_s, stored.toLower());
        QCOMPARE(seat.workspace->joinCode(), stored);
        QCOMPARE(shown(), stored);
        // Selects only the last letter. For "ABCD" the next key puts "d" in place of "D", and the
        // stored code ends up unchanged.
        QTest::keyClick(&seat.harness.view(), Qt::Key_Left, Qt::ShiftModifier);
        seat.typeInto(u"joinCodeField"_s, stored.right(1).toLower());
        QCOMPARE(seat.workspace->joinCode(), stored);
        QCOMPARE(shown(), stored);
        // The cursor has to stay behind the retyped letter, at 4 or 5 depending on the row.
        QCOMPARE(field->property("cursorPosition").toInt(), stored.size());
    }

    void accountTabShowsTheSignedInUsersEmail()
    {
        Seat seat;
        QVERIFY(seat.show(m_owner, m_server.origin()));
        seat.workspace->openDialog(Dialog::Settings);
        QTRY_VERIFY(seat.harness.item(u"accountTab"_s));
        seat.harness.click(seat.harness.item(u"accountTab"_s));
        QTRY_VERIFY(seat.harness.item(u"accountEmail"_s));
        // The address is in the item's `value` property, not in `text` as for the other fields.
        QCOMPARE(seat.harness.item(u"accountEmail"_s)->property("value").toString(), m_owner.email);
    }

    void refusalIsToldInsideTheDialogAboveItsButton_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");

        // Limits the field lets through and the service does not.
        QTest::newRow("unknown invite code")
            << Dialog::Join << u"joinCodeField"_s << u"nope2345"_s << u"Davet kodu geçersiz"_s;
        // Three spaces meet the field's limit of 2 to 32 characters, so the name is sent and the
        // service does the refusing.
        QTest::newRow("community name of spaces")
            << Dialog::CreateChannel << u"nameField"_s << u"   "_s
            << u"Üst kanal adı 2 ile 32 karakter arasında olmalı"_s;
        QTest::newRow("room name of spaces") << Dialog::CreateRoom << u"nameField"_s << u"   "_s
                                             << u"Oda adı 2 ile 32 karakter arasında olmalı"_s;
    }
    // Checks the refusal's wording, its accessible name and its place in the dialog, then that a
    // reopened dialog starts without it.
    void refusalIsToldInsideTheDialogAboveItsButton()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);

        Seat seat;
        QVERIFY(seat.show(m_owner, m_server.origin()));
        QVERIFY(waitForCommunity(*seat.workspace, m_team.id));
        // The room kind is passed for every row, though only the room dialog has a use for it.
        seat.workspace->openDialog(dialog, u"TEXT"_s);
        QTRY_VERIFY(seat.harness.item(field));
        // The item must not exist before a refusal, so finding it later means that this request
        // brought it.
        QVERIFY(!seat.harness.item(u"dialogError"_s));
        seat.typeInto(field, typed);
        seat.pressEnter();
        QTRY_VERIFY(!seat.workspace->busy());
        QCOMPARE(seat.workspace->dialog(), dialog);

        QQuickItem *line = seat.harness.item(u"dialogError"_s);
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), refusal);
        QCOMPARE(QuickHarness::accessibleName(line), refusal);
        QQuickItem *panel = seat.harness.item(u"dialogPanel"_s);
        QVERIFY(panel->isAncestorOf(line));
        QQuickItem *submit = seat.harness.item(u"dialogSubmit"_s);
        QVERIFY(panel->isAncestorOf(submit));
        // Positions are settled when the scene is polished. Measured earlier, the new line and the
        // button it pushes down could still have their old places.
        QQuickTest::qWaitForPolish(&seat.harness.view());
        // Both rectangles are taken in the panel's coordinates, since the two items may have
        // different parents and could not be compared otherwise.
        const QRectF lineRect = line->mapRectToItem(panel, line->boundingRect());
        const QRectF submitRect = submit->mapRectToItem(panel, submit->boundingRect());
        // A line without height would pass the two position checks while showing nothing.
        QVERIFY(lineRect.height() > 0);
        // y grows downwards, so a bottom edge at or above the button's top edge means that the
        // line is above it.
        QVERIFY2(lineRect.bottom() <= submitRect.top(), "the line is not above the button");
        QVERIFY(QRectF(QPointF(0, 0), panel->size()).contains(lineRect));

        // The refusal belongs to that dialog: opened again, it starts without it.
        seat.workspace->closeDialog();
        // Waits until the old panel is gone, so the checks after reopening cannot find an item of
        // the closed dialog.
        QTRY_VERIFY(!seat.harness.item(u"dialogPanel"_s));
        seat.workspace->openDialog(dialog, u"TEXT"_s);
        QTRY_VERIFY(seat.harness.item(field));
        QVERIFY(!seat.harness.item(u"dialogError"_s));
        // The workspace still keeps the text after the dialog has dropped it, so the two have
        // separate lifetimes.
        QCOMPARE(seat.workspace->error(), refusal);
    }

    // The joiner belongs to no community, so there is none to wait for before opening the dialog.
    void refusedJoinKeepsDialogAndField()
    {
        const TestAccount joiner = newAccount(u"cem"_s);
        Seat seat;
        QVERIFY(seat.show(joiner, m_server.origin()));
        seat.workspace->openDialog(Dialog::Join);
        QTRY_VERIFY(seat.harness.item(u"joinCodeField"_s));
        seat.typeInto(u"joinCodeField"_s, u"nope2345"_s);
        seat.pressEnter();
        QTRY_VERIFY(!seat.workspace->errorLine().isEmpty());
        // The error line and the end of the request are awaited separately, so the test does not
        // rely on which comes first.
        QTRY_VERIFY(!seat.workspace->busy());
        QCOMPARE(seat.workspace->dialog(), Dialog::Join);
        // The refused code stays in the field, in capitals, so the user can correct it without
        // typing it again.
        QCOMPARE(seat.harness.item(u"joinCodeField"_s)->property("text").toString(), u"NOPE2345"_s);
    }
};

QTEST_MAIN(TestDialogsServer)
#include "tst_dialogs_server.moc"
