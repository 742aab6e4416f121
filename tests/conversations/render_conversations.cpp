// Renders "Direkt Mesajlar" to PNG files for a look by eye, against a seeded local server: the
// list with unread counts and the logo's badge, a room badged with a mention beside it, the
// highlighted message in that room, and the names offered after "@". Run through
// tools/render.sh conversations, which gives it an X display.
#include "SavePicture.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

bool save(WorkspaceScreen &screen, const QString &folder, const QString &name)
{
    // Lets animations of the last change finish before the picture is taken.
    return savePicture(*screen.window(), folder, name, 800);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString folder = app.arguments().value(1, u"pictures"_s);
    QDir().mkpath(folder);
    QStandardPaths::setTestModeEnabled(true);

    ServerProcess server;
    if (!server.start()) {
        qCritical().noquote() << server.errorString();
        return 1;
    }
    const QUrl origin = server.origin();
    const TestAccount ayse = registerUser(origin, u"Ayşe"_s);
    const TestAccount mehmet = registerUser(origin, u"Mehmet"_s);
    const TestAccount zeynep = registerUser(origin, u"Zeynep"_s);
    const TestAccount longName = registerUser(origin, u"Muhammedemin Karamustafapaşazade"_s);
    const TestCommunity cafe =
        createCommunity(origin, ayse, u"Kahve Köşesi"_s, {u"TEXT:genel"_s, u"TEXT:duyurular"_s});
    for (const TestAccount &member : {mehmet, zeynep, longName})
        joinCommunity(origin, ayse, member, cafe.id);

    const QString withMehmet = openConversation(origin, mehmet, ayse.userId);
    const QString withZeynep = openConversation(origin, zeynep, ayse.userId);
    const QString withLong = openConversation(origin, longName, ayse.userId);
    openConversation(origin, ayse, ayse.userId);
    postDirectMessage(origin, longName, withLong, u"Merhaba!"_s);
    postDirectMessage(origin, ayse, withLong, u"Selam, hoş geldin."_s);
    postDirectMessage(origin, zeynep, withZeynep, u"Akşam geliyor musun?"_s);
    for (int i = 0; i < 3; ++i)
        postDirectMessage(origin, mehmet, withMehmet, u"Notlar %1"_s.arg(i + 1));
    postMessage(origin, mehmet, cafe.roomIds.at(0), u"Günaydın!"_s);
    postMessage(origin, zeynep, cafe.roomIds.at(1), u"Yarın toplantı var."_s);

    bool ok = true;
    WorkspaceScreen screen(origin, ayse);
    ok &= screen.showLoaded();
    ok &= waitForScene([&] { return screen.workspace().conversations()->totalUnread() == 5; },
                       "the unread conversations");
    // Mentions are told as they arrive.
    ok &= waitForGateway(screen.workspace());
    postMessage(origin, zeynep, cafe.roomIds.at(1),
                u"@Ayşe sunumu sen yapar mısın? Slaytlar hazır."_s);
    ok &= waitForScene([&] { return screen.workspace().isMentioned(cafe.roomIds.at(1)); },
                       "the mention");
    ok &= save(screen, folder, u"conversations-badges"_s);

    screen.click(screen.item(u"logoButton"_s));
    ok &= waitForScene([&] { return screen.item(u"conversationEntry"_s) != nullptr; }, "the list");
    screen.parkPointer();
    ok &= save(screen, folder, u"conversations-list"_s);

    screen.workspace().conversations()->open(withZeynep);
    ok &= waitForScene([&] { return screen.workspace().activeDmId() == withZeynep; },
                       "the conversation");
    screen.parkPointer();
    ok &= save(screen, folder, u"conversations-open"_s);

    screen.workspace().selectChannel(cafe.id);
    screen.workspace().selectRoom(cafe.roomIds.at(1));
    ok &= waitForScene([&] { return screen.workspace().messages()->rowCount() == 2; }, "the room");
    ok &= save(screen, folder, u"conversations-mention"_s);

    // The names offered after "@" in the composer.
    screen.workspace().setRoomDraft(u"Tamam @m"_s);
    QQuickItem *input = screen.item(u"composerInput"_s);
    input->forceActiveFocus();
    input->setProperty("cursorPosition", 8);
    ok &= waitForScene([&] { return screen.item(u"mentionCandidate"_s) != nullptr; }, "the names");
    ok &= save(screen, folder, u"conversations-completion"_s);

    return ok ? 0 : 1;
}
