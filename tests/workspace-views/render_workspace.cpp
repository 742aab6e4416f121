// Renders the workspace screen to PNG files for a look by eye, against a seeded local server:
// the welcome view, a text room with messages, unread counts, a voice roster and a typing
// line, a direct conversation, a voice room's hint and the voice bar of a joined room, at the
// start-up window size and at a small one; and the voice bar and stage while joining, on a
// poor connection, reconnecting and lost. Run through tools/render.sh workspace, which gives
// it an X display.
#include "CommunitySeed.h"
#include "FakeMedia.h"
#include "FakeRetryTimer.h"
#include "GatewayProbe.h"
#include "MessageListModel.h"
#include "SavePicture.h"
#include "ServerProcess.h"
#include "WorkspaceScreen.h"
#include "session/VoiceSession.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <tuple>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

using Dialog = WorkspaceController::Dialog;

// Shared by all pictures, since each one is taken through save().
constexpr int settleMs = 800;

bool save(WorkspaceScreen &screen, const QString &folder, const QString &name)
{
    return savePicture(*screen.window(), folder, name, settleMs);
}

// A second user on the gateway, to type and to sit in a voice room.
std::unique_ptr<GatewayProbe> onGateway(const ServerProcess &server, const TestAccount &account)
{
    auto probe = std::make_unique<GatewayProbe>(server.gatewayUrl());
    // identify() is tried only once open() has succeeded; a failure of either gives the caller
    // nullptr in place of a half-open probe.
    if (!probe->open() || !probe->identify(account.token))
        return nullptr;
    return probe;
}

// The voice bar and the stage through a media connection's life: joining, a poor
// connection (with its tooltip), the connection going (the stage greyed), and lost for good.
bool renderVoiceConnection(const QUrl &origin, const TestAccount &user, QSize size,
                           const QString &folder, const QString &suffix, const QString &voiceRoom,
                           const QString &textRoom)
{
    // Shared with the controller through the options, so that rooms->last() below reaches the very
    // room the controller is using and can script what happens to it.
    auto rooms = std::make_shared<FakeRoomFactory>();
    // Keeps the connect pending until releaseConnect(), which gives the joining picture a state
    // that holds still. The local identity "me" is the one whose quality is changed further down.
    rooms->prepare = [](FakeRoom &room) {
        room.holdConnect = true;
        room.localIdentity = u"me"_s;
        room.presentOnConnect = {{u"ali"_s, u"Ali"_s}, {u"zeynep"_s, u"Zeynep"_s}};
    };
    // Borrowed pointer, null until the controller asks for its timers. It is declared before the
    // screen because the lambda below writes to it by reference and so must not outlive it.
    FakeRetryTimer *giveUp = nullptr;
    WorkspaceController::Options options;
    options.mediaRooms = rooms;
    // Cues that do nothing, so that walking through the states plays no sound.
    options.cues = {[] {}, [] {}, [] {}, [](bool) {}, [](bool) {}, [](const QString &) {}};
    options.voiceTimers = [&giveUp] {
        VoiceTimers timers{std::make_unique<FakeRetryTimer>(), std::make_unique<FakeRetryTimer>(),
                           std::make_unique<FakeRetryTimer>()};
        // The address is taken before the timers are handed over. Moving the unique_ptr on return
        // passes ownership but leaves the timer where it is, so giveUp stays usable as long as its
        // new owner keeps it.
        giveUp = static_cast<FakeRetryTimer *>(timers.giveUp.get());
        return timers;
    };
    WorkspaceScreen screen(origin, user, size, options);
    bool ok = screen.show();
    // The four rows are the messages main() posts to the first text room; seeding another number
    // there means changing it here too. `&=` does not short-circuit as `&&` would, so after a
    // failed wait the later steps still run and their pictures are still attempted.
    ok &= waitForScene([&] { return screen.workspace().messages()->rowCount() == 4; }, "the room");
    VoiceSession *voice = screen.workspace().voice();

    screen.workspace().joinVoiceRoom(voiceRoom);
    // last() is checked first because the controller may not have asked the factory for a room
    // yet.
    ok &= waitForScene([&] { return rooms->last() && rooms->last()->connectPending(); },
                       "the connect");
    ok &= save(screen, folder, u"workspace-voice-joining"_s + suffix);

    rooms->last()->releaseConnect();
    ok &= waitForScene([&] { return voice->state() == VoiceSession::State::Connected; },
                       "the voice join");
    // Changed only after the state is Connected, and for "me", so that it is the user's own
    // connection that turns poor.
    rooms->last()->changeQuality(u"me"_s, ConnectionQuality::Poor);
    screen.workspace().selectRoom(textRoom);
    ok &= waitForScene([&] { return !screen.workspace().selectedRoomIsVoice(); }, "the text room");
    // The pointer stays on the signal while the picture is taken, which is what brings its tooltip
    // into it.
    screen.hover(screen.item(u"voiceBarSignal"_s));
    ok &= save(screen, folder, u"workspace-voice-bar-poor"_s + suffix);

    // Back to the voice room, because the next picture is of the stage. The grid has to be there
    // before the connection goes, or the picture could be taken without it.
    screen.workspace().selectRoom(voiceRoom);
    ok &= waitForScene([&] { return screen.item(u"stageGrid"_s) != nullptr; }, "the stage");
    rooms->last()->loseConnection();
    ok &= waitForScene([&] { return voice->state() == VoiceSession::State::Reconnecting; },
                       "reconnecting");
    ok &= save(screen, folder, u"workspace-voice-reconnecting"_s + suffix);

    rooms->last()->dropFromServer(DisconnectReason::ConnectionLost);
    // Fired by hand in place of waiting out the real delay. The order matters: the session is
    // already reconnecting and its room dropped when the time to give up comes, and Lost is waited
    // for only after both.
    giveUp->fire();
    ok &= waitForScene([&] { return voice->state() == VoiceSession::State::Lost; }, "the loss");
    screen.workspace().selectRoom(textRoom);
    ok &= waitForScene([&] { return !screen.workspace().selectedRoomIsVoice(); }, "the text room");
    ok &= save(screen, folder, u"workspace-voice-lost"_s + suffix);
    return ok;
}

} // namespace

// Links, an edited message, the buttons over one's own message, its edit box and the question
// before a message is deleted, in a community of their own.
bool renderMessageChanges(const QUrl &origin, const QString &folder)
{
    // Users of their own as well as a community: the screen below opens straight on this room
    // without selecting it, and the message counts the other pictures wait for stay as they are.
    const TestAccount selin = registerUser(origin, u"Selin"_s);
    const TestAccount kerem = registerUser(origin, u"Kerem"_s);
    const TestCommunity links = createCommunity(origin, selin, u"Bağlantılar"_s, {u"TEXT:genel"_s});
    joinCommunity(origin, selin, kerem, links.id);
    const QString room = links.roomIds.at(0);
    // A web address next to text with another scheme, so that the picture shows which of the two
    // is drawn as a link.
    postMessage(origin, kerem, room,
                u"Belgeler burada: https://ornek.com/belgeler?sayfa=2 (eski adres "
                u"javascript:alert(1) artık yok)"_s);
    // The returned id is what the PATCH path needs. The wait further down looks for the 15:00
    // text, so an edit the server refused shows up there as a failure.
    const QString edited = postMessage(origin, selin, room, u"Toplantı saat 14:00'te"_s);
    callRest(origin, "PATCH", u"/messages/"_s + edited, selin.token,
             QJsonObject{{u"content"_s, u"Toplantı saat 15:00'te"_s}});
    // A host name with a letter outside ASCII, to see how such a link is drawn.
    postMessage(origin, selin, room, u"Sunumu da ekledim: https://örnek.com.tr/sunum.pdf"_s);

    WorkspaceScreen screen(origin, selin, QSize(1280, 800));
    bool ok = screen.show();
    ok &= waitForScene([&] { return screen.workspace().messages()->rowCount() == 3; },
                       "the messages");
    QQuickItem *own = nullptr;
    ok &= waitForScene(
        [&] {
            // Looked up again on each poll, since the item exists only once the view has drawn the
            // message. The pointer is kept for the hover that follows.
            own = screen.itemWhere(u"messageContent"_s, "text", u"Toplantı saat 15:00'te"_s);
            return own != nullptr;
        },
        "the edited message");
    // This function stops here, unlike the others, which carry on after a failed wait: `own` may
    // still be null, and the hover needs an item.
    if (!ok)
        return false;
    screen.hover(own);
    ok &=
        waitForScene([&] { return screen.item(u"editMessageButton"_s) != nullptr; }, "the buttons");
    ok &= save(screen, folder, u"workspace-message-hover"_s);
    screen.click(screen.item(u"editMessageButton"_s));
    ok &= waitForScene([&] { return screen.item(u"messageEditBox"_s) != nullptr; }, "the edit box");
    ok &= save(screen, folder, u"workspace-message-editing"_s);
    // The edit is cancelled first so that its box is not left open behind the question.
    screen.workspace().editing()->cancelEdit();
    // Index 2 is the last of the three rows waited for above, Selin's message with the second
    // link. The question is therefore about a message of her own.
    screen.workspace().editing()->requestDelete(screen.workspace().messages()->at(2).id);
    ok &= save(screen, folder, u"workspace-message-delete-question"_s);
    // Answered with no, so the message is kept.
    screen.workspace().editing()->answerDelete(false);
    return ok;
}

// Seeds one server, then draws one screen after another against it. The exit code is 1 when the
// server does not start, the main community or the gateway users cannot be set up, or any wait or
// picture fails; it is 0 only if everything worked.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The first argument names the output folder; without one the pictures go to "pictures" under
    // the working directory. mkpath() also creates missing parent folders.
    const QString folder = app.arguments().value(1, u"pictures"_s);
    QDir().mkpath(folder);

    // Declared before the probes and screens, so it is destroyed after them and they do not lose
    // their server while closing.
    ServerProcess server;
    if (!server.start()) {
        qCritical().noquote() << server.errorString();
        return 1;
    }
    const QUrl origin = server.origin();

    const TestAccount ayse = registerUser(origin, u"Ayşe"_s);
    const TestAccount mehmet = registerUser(origin, u"Mehmet"_s);
    const TestAccount zeynep = registerUser(origin, u"Zeynep"_s);
    const TestAccount newcomer = registerUser(origin, u"Yeni Gelen"_s);
    const TestAccount longName = registerUser(origin, u"Muhammedemin Karamustafapaşazade"_s);

    // The order of this list fixes the indexes used below: 0 is "genel", 1 "oyun", 2 the room with
    // the long name and 3 the voice room "Sohbet". Insert new rooms at the end, or adjust the at()
    // calls.
    const TestCommunity cafe =
        createCommunity(origin, ayse, u"Kahve Köşesi"_s,
                        {u"TEXT:genel"_s, u"TEXT:oyun"_s, u"TEXT:müzik-önerileri-ve-uzun-oda-adı"_s,
                         u"VOICE:Sohbet"_s, u"VOICE:Oyun Gecesi"_s});
    // Has to come before the first roomIds.at(), which needs the rooms to exist.
    if (!cafe.isValid()) {
        qCritical() << "the server refused to seed the community";
        return 1;
    }
    const QString general = cafe.roomIds.at(0);
    const QString lounge = cafe.roomIds.at(3);
    createCommunity(origin, mehmet, u"ılık sular"_s, {});
    joinCommunity(origin, ayse, mehmet, cafe.id);
    joinCommunity(origin, ayse, zeynep, cafe.id);
    joinCommunity(origin, ayse, longName, cafe.id);
    // Here Ayşe is a member of someone else's community, while in the main one she is the owner.
    joinCommunity(origin, mehmet, ayse, createCommunity(origin, mehmet, u"Yazılımcılar"_s, {}).id);

    // This room gets exactly four messages, the number several screens below wait for. Between
    // them they cover a line break, markup and repeated spaces that should appear as typed, and a
    // text long enough to wrap.
    postMessage(origin, mehmet, general, u"Günaydın! Bu akşam kim geliyor?"_s);
    postMessage(origin, zeynep, general,
                u"Ben varım.\nAma biraz geç kalabilirim, işten çıkınca uğrarım."_s);
    postMessage(origin, ayse, general, u"<b>kalın değil</b> & olduğu gibi:   üç boşluk"_s);
    postMessage(origin, mehmet, general,
                u"Uzun bir satır: Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                u"eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim "
                u"veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip."_s);
    // Three numbered messages and the one from the long-named user make four rows, with the long
    // name in the last. The narrow picture below waits for just that.
    postMessages(origin, zeynep, cafe.roomIds.at(1), 3);
    postMessage(origin, longName, cafe.roomIds.at(1), u"Adım sığmıyor, saat yine de görünmeli."_s);
    // A three-digit number of messages from somebody other than Ayşe, in a room her screens do not
    // open.
    postMessages(origin, mehmet, cafe.roomIds.at(2), 120);
    const QString dm = openConversation(origin, ayse, mehmet.userId);
    postDirectMessage(origin, mehmet, dm, u"Selam, notları gönderdim."_s);
    postDirectMessage(origin, ayse, dm, u"Teşekkürler, bakıyorum!"_s);

    // Both probes live until main() ends, so the two users stay on the gateway for all the
    // pictures.
    auto zeynepLive = onGateway(server, zeynep);
    auto mehmetLive = onGateway(server, mehmet);
    if (!zeynepLive || !mehmetLive) {
        qCritical() << "the gateway did not take the second users";
        return 1;
    }
    // The join goes first, then the state that applies to it. The two users differ on purpose:
    // Zeynep has the microphone off and can hear, Mehmet has it on but is deafened, so the roster
    // shows two different rows.
    zeynepLive->send({{u"op"_s, u"VOICE_JOIN"_s}, {u"channelId"_s, lounge}});
    zeynepLive->send({{u"op"_s, u"VOICE_STATE"_s}, {u"micOn"_s, false}, {u"deafened"_s, false}});
    mehmetLive->send({{u"op"_s, u"VOICE_JOIN"_s}, {u"channelId"_s, lounge}});
    mehmetLive->send({{u"op"_s, u"VOICE_STATE"_s}, {u"micOn"_s, true}, {u"deafened"_s, true}});

    bool ok = true;
    // Below 640 px the welcome cards stack.
    WorkspaceScreen narrow(origin, newcomer, QSize(600, 600));
    ok &= narrow.show();
    // The newcomer has joined no community, so a finished load leaves the welcome view on the
    // screen.
    ok &= waitForScene([&] { return narrow.workspace().channelsLoaded(); },
                       "the narrow welcome view");
    ok &= save(narrow, folder, u"workspace-welcome-narrow"_s);

    // A name too long for a narrow row gives way to the time. Someone other than Ayşe looks:
    // the room shown first on opening is marked read, and her text-room screens below show
    // its unread line.
    WorkspaceScreen longRow(origin, mehmet, QSize(600, 600));
    ok &= longRow.show();
    ok &=
        waitForScene([&] { return longRow.workspace().channelsLoaded(); }, "the narrow workspace");
    longRow.workspace().selectRoom(cafe.roomIds.at(1));
    ok &= waitForScene(
        [&] {
            // The model is fetched on each poll, because selecting a room takes time to show. The
            // row count is tested before index(3) is read, and the author check makes sure the
            // fourth row is the long-named user's.
            const MessageListModel *shown = longRow.workspace().messages();
            return shown->rowCount() == 4 &&
                   shown->index(3).data(MessageListModel::AuthorUsernameRole) == longName.username;
        },
        "the long name");
    ok &= save(longRow, folder, u"workspace-long-author-narrow"_s);

    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        // The large size keeps the plain name and the small one gets a suffix: "workspace-dm" and
        // "workspace-dm-small". Without it the second pass would reuse the names of the first.
        const QString suffix = size == QSize(1280, 800) ? QString() : u"-small"_s;

        WorkspaceScreen welcome(origin, newcomer, size);
        ok &= welcome.show();
        ok &=
            waitForScene([&] { return welcome.workspace().channelsLoaded(); }, "the welcome view");
        ok &= save(welcome, folder, u"workspace-welcome"_s + suffix);

        WorkspaceScreen screen(origin, ayse, size);
        ok &= screen.show();
        ok &= waitForScene([&] { return screen.workspace().messages()->rowCount() == 4; },
                           "the messages");
        // The screen's own gateway may still be connecting: type until the notice lands.
        for (int attempt = 0; attempt < 20 && screen.workspace().typingUsername().isEmpty();
             ++attempt) {
            mehmetLive->send({{u"op"_s, u"TYPING_START"_s}, {u"channelId"_s, general}});
            // At most 20 tries of 500 ms, so about 10 seconds in all. The result is dropped
            // because the loop condition reads the same string again.
            std::ignore = QTest::qWaitFor(
                [&] { return !screen.workspace().typingUsername().isEmpty(); }, 500);
        }
        // Passes at once if a notice landed in the loop; if none did, this is where the failure
        // reaches `ok`.
        ok &= waitForScene([&] { return !screen.workspace().typingUsername().isEmpty(); },
                           "the typing line");
        ok &= save(screen, folder, u"workspace-text-room"_s + suffix);

        // The question before deleting, and a refusal told inside its dialog.
        screen.workspace().deleteSelectedChannel();
        ok &= waitForScene([&] { return !screen.workspace().deleteQuestion().isEmpty(); },
                           "the delete question");
        ok &= save(screen, folder, u"workspace-delete-question"_s + suffix);
        // Has to be no: the same community is needed by the rest of this pass and by the next one.
        screen.workspace().answerDeleteConfirmation(false);
        screen.workspace().openDialog(Dialog::Join);
        // A code that is expected to match no community, so that the server's refusal appears as
        // the dialog's error.
        screen.workspace().setJoinCode(u"YOK12345"_s);
        screen.workspace().submitJoinCode();
        ok &= waitForScene([&] { return !screen.workspace().dialogError().isEmpty(); },
                           "the refusal");
        ok &= save(screen, folder, u"workspace-join-refused"_s + suffix);
        // This screen is used again for the conversation and the voice room, so the dialog must be
        // gone before those pictures.
        screen.workspace().closeDialog();

        // A plain member is offered no room additions.
        WorkspaceScreen member(origin, zeynep, size);
        ok &= member.show();
        // Waits for the role itself, since what the view offers depends on it.
        ok &= waitForScene([&] { return member.workspace().myRole() == u"member"; },
                           "the member's view");
        ok &= save(member, folder, u"workspace-member"_s + suffix);

        screen.workspace().openDmWith(mehmet.userId);
        ok &= waitForScene([&] { return screen.workspace().hasActiveDm(); }, "the conversation");
        ok &= save(screen, folder, u"workspace-dm"_s + suffix);

        // Selecting a voice room does not join it, so this picture shows the room as it looks
        // before joining.
        screen.workspace().selectRoom(lounge);
        ok &= waitForScene([&] { return screen.workspace().selectedRoomIsVoice(); },
                           "the voice room");
        ok &= save(screen, folder, u"workspace-voice-hint"_s + suffix);

        // This machine's media server is not reachable from here: a scripted room stands in,
        // which is enough for the voice bar and the roster.
        WorkspaceController::Options scripted;
        // No prepare step here, unlike in renderVoiceConnection(), so the connect is not held back
        // and the join can go through by itself.
        scripted.mediaRooms = std::make_shared<FakeRoomFactory>();
        scripted.cues.playJoinCue = [] {};
        WorkspaceScreen joined(origin, ayse, size, scripted);
        ok &= joined.show();
        ok &= waitForScene([&] { return joined.workspace().messages()->rowCount() == 4; },
                           "the room");
        joined.workspace().joinVoiceRoom(lounge);
        ok &= waitForScene([&] { return joined.workspace().voice()->session().has_value(); },
                           "the voice join");
        // Away from the voice room again, so that the bar is seen beside ordinary messages.
        joined.workspace().selectRoom(general);
        ok &= waitForScene([&] { return !joined.workspace().selectedRoomIsVoice(); },
                           "the text room");
        ok &= save(joined, folder, u"workspace-voice-bar"_s + suffix);
        // The voice room goes before the text room. Both are plain QStrings, so the compiler would
        // not notice a swap.
        ok &= renderVoiceConnection(origin, ayse, size, folder, suffix, lounge, general);
    }
    // Outside the loop: these pictures are taken at one size only and carry no suffix.
    ok &= renderMessageChanges(origin, folder);
    return ok ? 0 : 1;
}
