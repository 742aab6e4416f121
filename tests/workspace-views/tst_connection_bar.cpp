// The screen while the gateway is down, with the real controller against a real
// zarimok-server that the test stops and starts again on the same port: a bar over the main
// column says the connection is gone, the member list's online dots and "Seste" fade as not
// known, and both come back when the new connection's READY has arrived.
//
// With ZARIMOK_PICTURES_DIR set, each state is also saved there as a PNG
// (tools/render.sh connection).
#include "GatewayProbe.h"
#include "GatewayStatus.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::test;

namespace {

const QString barText = u"Bağlantı koptu, yeniden bağlanılıyor..."_s;
const QColor onlineGreen(u"#23a559"_s);
constexpr int reconnectWithinMs = 14000;

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Another member, online through a bare gateway connection and sitting in a voice room.
std::unique_ptr<GatewayProbe> inVoice(const ServerProcess &server, const TestAccount &account,
                                      const QString &roomId)
{
    auto probe = std::make_unique<GatewayProbe>(server.gatewayUrl());
    if (!probe->open() || !probe->identify(account.token))
        return nullptr;
    probe->send({{u"op"_s, u"VOICE_JOIN"_s}, {u"channelId"_s, roomId}});
    if (!probe->waitFor(u"VOICE_JOIN"_s))
        return nullptr;
    return probe;
}

// Only for pictures: lets the looks that animate on a change (rail selection, colours) reach
// their end by drawing frames, about half a second of them.
bool drawFrames(QQuickWindow *window, int count)
{
    int drawn = 0;
    const QMetaObject::Connection next =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            ++drawn;
            window->update();
        });
    window->update();
    const bool done = QTest::qWaitFor([&] { return drawn >= count; });
    QObject::disconnect(next);
    return done;
}

void savePicture(WorkspaceScreen &screen, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZARIMOK_PICTURES_DIR");
    if (folder.isEmpty())
        return;
    QVERIFY(drawFrames(screen.window(), 30));
    const QString path = folder + u'/' + name + u".png"_s;
    QVERIFY2(screen.window()->grabWindow().save(path), qPrintable(path));
    qInfo().noquote() << path;
}

} // namespace

class ConnectionBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatewayDownShowsBarAndFadesPresence();

private:
    // The member row button of the member with this name.
    QQuickItem *memberRow(const QString &name) const;
    // Whether the member's dot and status line are drawn as known.
    bool presenceShownAsKnown(const QString &name) const;
    bool presenceShownAsFaded(const QString &name) const;

    std::unique_ptr<WorkspaceScreen> m_screen;
};

QQuickItem *ConnectionBarTest::memberRow(const QString &name) const
{
    for (QQuickItem *row : m_screen->items(u"memberRow"_s)) {
        if (row->parentItem() && row->parentItem()->property("name").toString() == name)
            return row;
    }
    return nullptr;
}

bool ConnectionBarTest::presenceShownAsKnown(const QString &name) const
{
    QQuickItem *row = memberRow(name);
    if (!row)
        return false;
    QQuickItem *dot = WorkspaceScreen::descendant(row, u"avatarDot"_s);
    QQuickItem *status = WorkspaceScreen::descendant(row, u"memberStatus"_s);
    return dot->property("color").value<QColor>() == onlineGreen && status->opacity() == 1.0;
}

bool ConnectionBarTest::presenceShownAsFaded(const QString &name) const
{
    QQuickItem *row = memberRow(name);
    if (!row)
        return false;
    QQuickItem *dot = WorkspaceScreen::descendant(row, u"avatarDot"_s);
    QQuickItem *status = WorkspaceScreen::descendant(row, u"memberStatus"_s);
    const QColor color = dot->property("color").value<QColor>();
    // Still a green, only nearer the row's background.
    return color != onlineGreen && color.green() > color.red() && status->opacity() < 1.0;
}

void ConnectionBarTest::gatewayDownShowsBarAndFadesPresence()
{
    const quint16 port = freeLoopbackPort();
    QVERIFY(port != 0);
    ServerProcess server({u"--port"_s, QString::number(port)});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QUrl origin = server.origin();
    const TestAccount ayse = registerUser(origin, u"Ayşe"_s);
    const TestAccount mehmet = registerUser(origin, u"Mehmet"_s);
    const TestCommunity cafe =
        createCommunity(origin, ayse, u"Kahve Köşesi"_s, {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
    QVERIFY(cafe.isValid());
    QVERIFY(joinCommunity(origin, ayse, mehmet, cafe.id));
    const QString sohbet = cafe.roomIds.at(1);
    std::unique_ptr<GatewayProbe> mehmetOnline = inVoice(server, mehmet, sohbet);
    QVERIFY(mehmetOnline);

    m_screen = std::make_unique<WorkspaceScreen>(origin, ayse);
    QVERIFY(m_screen->showLoaded());
    WorkspaceController &workspace = m_screen->workspace();
    QTRY_VERIFY(workspace.gatewayStatus()->presenceKnown());
    QTRY_VERIFY(presenceShownAsKnown(u"Mehmet"_s));
    QCOMPARE(WorkspaceScreen::descendant(memberRow(u"Mehmet"_s), u"memberStatus"_s)
                 ->property("text")
                 .toString(),
             u"Seste"_s);
    QVERIFY(presenceShownAsKnown(u"Ayşe"_s));
    QVERIFY(!m_screen->item(u"connectionBar"_s));

    // The user is typing when the service goes away; the bar must not take the keyboard.
    QQuickItem *composer = m_screen->item(u"composerInput"_s);
    QVERIFY(composer);
    composer->forceActiveFocus();
    QTRY_VERIFY(composer->hasActiveFocus());
    QQuickItem *focused = m_screen->window()->activeFocusItem();

    server.stop();
    mehmetOnline.reset();
    QTRY_VERIFY(m_screen->item(u"connectionBar"_s));
    QQuickItem *bar = m_screen->item(u"connectionBar"_s);
    QCOMPARE(QuickHarness::accessibleName(bar), barText);
    QCOMPARE(m_screen->item(u"connectionBarText"_s)->property("text").toString(), barText);
    QVERIFY(bar->height() > 0 && bar->height() < 48);
    QCOMPARE(m_screen->window()->activeFocusItem(), focused);
    // The last known state stays on screen, faded: Mehmet is still listed "Seste".
    QTRY_VERIFY(presenceShownAsFaded(u"Mehmet"_s));
    QVERIFY(presenceShownAsFaded(u"Ayşe"_s));
    QCOMPARE(WorkspaceScreen::descendant(memberRow(u"Mehmet"_s), u"memberStatus"_s)
                 ->property("text")
                 .toString(),
             u"Seste"_s);
    savePicture(*m_screen, u"connection-lost"_s);

    // Back: Mehmet's own client says again where it is, and the READY clears the bar.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    mehmetOnline = inVoice(server, mehmet, sohbet);
    QVERIFY(mehmetOnline);
    QTRY_VERIFY_WITH_TIMEOUT(!m_screen->item(u"connectionBar"_s), reconnectWithinMs);
    QTRY_VERIFY(presenceShownAsKnown(u"Mehmet"_s));
    QTRY_COMPARE(WorkspaceScreen::descendant(memberRow(u"Mehmet"_s), u"memberStatus"_s)
                     ->property("text")
                     .toString(),
                 u"Seste"_s);
    QVERIFY(presenceShownAsKnown(u"Ayşe"_s));
    QCOMPARE(m_screen->window()->activeFocusItem(), focused);
    savePicture(*m_screen, u"connection-back"_s);

    m_screen.reset();
}

QTEST_MAIN(ConnectionBarTest)
#include "tst_connection_bar.moc"
