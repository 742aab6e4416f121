// Editing and deleting messages through the workspace against a service that lacks those
// operations (it answers 404, in its own English): nothing changes and the error line says so
// in Turkish. The real server stands behind a relay that refuses only those requests.
#include "ApiClient.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

class MessageEditingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serviceWithoutTheOperationsChangesNothing_data();
    void serviceWithoutTheOperationsChangesNothing();

private:
    ServerProcess m_server;
};

// Runs once, so both data rows share this server process and whatever the earlier row stored in
// it.
void MessageEditingTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// `deleting` picks the operation; `errorLine` is the exact text expected, which shows that the
// relay's "Not Found" is not what the user reads.
void MessageEditingTest::serviceWithoutTheOperationsChangesNothing_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("edit") << false
                          << u"Mesaj düzenlenemedi: sunucu bu mesajı ya da düzenlemeyi tanımıyor"_s;
    QTest::newRow("delete") << true
                            << u"Mesaj silinemedi: sunucu bu mesajı ya da silmeyi tanımıyor"_s;
}

void MessageEditingTest::serviceWithoutTheOperationsChangesNothing()
{
    QFETCH(bool, deleting);
    QFETCH(QString, errorLine);
    // A different name for each row, since both register on the same server.
    const TestAccount user = registerUser(m_server.origin(), deleting ? u"silen"_s : u"yazan"_s);
    const TestCommunity community =
        createCommunity(m_server.origin(), user, u"Ev"_s, {u"TEXT:genel"_s});
    const QString id = postMessage(m_server.origin(), user, community.roomIds.at(0), u"ilk"_s);
    QVERIFY(!id.isEmpty());
    // Without a gateway URL the relay sends gateway connections to the real server too. The relay,
    // the client and the workspace are declared in this order so that they are destroyed in
    // reverse, the workspace first.
    ServiceRelay relay(m_server.origin());
    QVERIFY(relay.listen());
    ApiClient api(relay.origin());
    WorkspaceController workspace(userOf(user), user.token, &api);
    QVERIFY(waitForCommunity(workspace, community.id));
    // The message has to be listed before it is edited: the draft checked below starts out as its
    // content.
    QTRY_COMPARE(contentsOf(workspace.messages()), QStringList{u"ilk"_s});
    MessageEditing *editing = workspace.editing();
    QVERIFY(editing->canEdit(user.userId) && editing->canDelete(user.userId));

    if (deleting) {
        // Armed before the request is made; it matches on method and path, so the workspace's
        // other requests still reach the server.
        relay.failNext(u"DELETE /messages/"_s, u"Not Found"_s, 404);
        editing->requestDelete(id);
        QCOMPARE(editing->deleteQuestion(), u"Bu mesaj silinsin mi?"_s);
        editing->answerDelete(true);
    } else {
        relay.failNext(u"PATCH /messages/"_s, u"Not Found"_s, 404);
        editing->startEdit(id);
        QCOMPARE(editing->editDraft(), u"ilk"_s);
        editing->setEditDraft(u"ikinci"_s);
        editing->saveEdit();
    }
    // No event loop has run since the request, so busy must already be true. This keeps the wait
    // below from passing before the request has begun.
    QVERIFY(workspace.busy());
    QTRY_VERIFY(!workspace.busy());
    QCOMPARE(workspace.errorLine(), errorLine);
    // After the refusal the list is as before, the editor is closed and the question is gone.
    QCOMPARE(contentsOf(workspace.messages()), QStringList{u"ilk"_s});
    QCOMPARE(editing->editingId(), QString());
    QCOMPARE(editing->deleteQuestion(), QString());
    // The refusal came from the relay: the service still holds the message as it was.
    const RestResult stored =
        callRest(m_server.origin(), "GET", u"/channels/%1/messages"_s.arg(community.roomIds.at(0)),
                 user.token);
    // Read from the server directly, past the relay; a missing editedAt shows that no edit was
    // stored either.
    QCOMPARE(stored.json[0][u"content"_s].toString(), u"ilk"_s);
    QVERIFY(!stored.json[0].toObject().contains(u"editedAt"_s));
}

QTEST_MAIN(MessageEditingTest)
#include "tst_message_editing.moc"
