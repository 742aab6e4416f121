/*
 * Holds the state the workspace views read and carries out what the user does in them. A typical
 * action reads its inputs, starts an API call inside runBusy, and on success changes state through
 * the setters and hands the finish callback on to a reload. Many setters store first, signal after
 * and stay silent when nothing changed; some then start the load that depends on the new
 * selection. Community, conversations, gateway, voice and composers are separate objects built
 * here, which call back through lambdas and signals, so the order of construction and teardown
 * matters.
 */
#include "WorkspaceController.h"

#include "ApiClient.h"
#include "GatewayClient.h"
#include "GatewayStatus.h"
#include "LoadedCommunity.h"
#include "Membership.h"
#include "VoiceAnnouncer.h"
#include "VoiceRosters.h"
#include "WorkspaceGatewayEvents.h"
#include "WorkspaceLogging.h"
#include "WorkspaceRefresh.h"
#include "session/VoiceSession.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace zarimok {

namespace {

// How long the typing line stays after the latest typing event, in milliseconds.
constexpr int typingLineMs = 2500;

// Stores a new value and tells the views, only when it differs.
template <typename T>
void assign(WorkspaceController *owner, T &field, const T &value,
            void (WorkspaceController::*changed)())
{
    if (field == value)
        return;
    // Stored before the signal, since a view that reads the property on being told must find the
    // new value.
    field = value;
    Q_EMIT(owner->*changed)();
}

WorkspaceController::Options withDefaults(WorkspaceController::Options options)
{
    // A caller may set only the options it cares about; an empty clock or media room factory is
    // filled in here, so later code need not check for them.
    if (!options.clock)
        options.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!options.mediaRooms)
        options.mediaRooms = defaultMediaRoomFactory();
    options.cues = withSystemSounds(std::move(options.cues));
    return options;
}

} // namespace

WorkspaceController::WorkspaceController(User user, QString token, ApiClient *api, QObject *parent)
    : WorkspaceController(std::move(user), std::move(token), api, Options{}, parent)
{
}

// Members initialise in the order the class declares them, not as listed here. The voice session's
// initialiser reads the API, token and options, so these must stay declared ahead of it, as must
// the rosters ahead of the community.
WorkspaceController::WorkspaceController(User user, QString token, ApiClient *api, Options options,
                                         QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_options(withDefaults(std::move(options)))
    , m_user(std::move(user))
    , m_token(std::move(token))
    , m_railEntries(new ChannelListModel(this))
    , m_rosters(new VoiceRosters(this))
    , m_community(new LoadedCommunity(
          m_rosters, [this](const QString &userId) { return isOnline(userId); }, this))
    , m_messages(new MessageListModel(this))
    , m_dmMessages(new MessageListModel(this))
    , m_conversations(new Conversations(this))
    , m_mentions(new RoomMentions(this))
    , m_mentionCompleter(
          new MentionCompleter([this] { return m_community->memberNamesExcept(m_user.id); }, this))
    , m_refresh(std::make_unique<WorkspaceRefresh>(this))
    , m_gatewayEvents(std::make_unique<WorkspaceGatewayEvents>(this))
    , m_voice(new VoiceSession(m_api, m_token, m_options.mediaRooms, defaultDisplayCaptureFactory(),
                               m_options.cues, this,
                               m_options.voiceTimers ? m_options.voiceTimers() : VoiceTimers{}))
{
    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(typingLineMs);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { setTypingUser({}, {}); });
    connect(m_rosters, &VoiceRosters::membershipChanged, m_community,
            &LoadedCommunity::refreshMembers);
    connect(m_voice, &VoiceSession::sessionChanged, this, &WorkspaceController::navigationChanged);
    connect(m_voice, &VoiceSession::errorChanged, this, &WorkspaceController::errorChanged);
    connect(m_conversations, &Conversations::unreadChanged, this,
            &WorkspaceController::attentionChanged);
    connect(m_mentions, &RoomMentions::changed, this, &WorkspaceController::attentionChanged);

    qCInfo(lcWorkspace) << "Workspace opened for user" << m_user.id;
    m_membership = new Membership(this);
    GatewayClient::Options gatewayOptions;
    gatewayOptions.origin = m_api->origin();
    // The gateway takes its handlers from m_gatewayEvents, and the announcer, status and composers
    // below take the gateway's pointer, so it has to come before them.
    m_gateway =
        new GatewayClient(m_token, m_gatewayEvents->handlers(), std::move(gatewayOptions), this);
    m_voiceAnnouncer = new VoiceAnnouncer(m_voice, m_gateway, this);
    m_gatewayStatus = new GatewayStatus(m_gateway, this);
    createComposers();
    // Loading starts last, when the objects a reply may touch exist.
    m_refresh->loadChannels();
    m_conversations->reload();
}

WorkspaceController::~WorkspaceController()
{
    // Sign-out ends the gateway connection without a VOICE_LEAVE, and the voice session tears
    // itself down without a leave cue.
    m_gateway->close();
    m_typingTimer.stop();
    // The announcer goes first: it holds plain pointers to the voice session and the gateway, and
    // while it lives the session's end would make it send a leave.
    delete m_voiceAnnouncer;
    // Signals sent while the session shuts down must not reach a controller that is being
    // destroyed. Left to QObject's own child cleanup, the session would be deleted after this
    // class's members are gone.
    disconnect(m_voice, nullptr, this, nullptr);
    delete m_voice;
    delete m_gateway;
}

void WorkspaceController::createComposers()
{
    // Shared by both composers and the editing object, so their failures end up in the same error
    // line and their requests count in the same busy state.
    const auto showError = [this](const QString &line) { setError(line); };
    const Composer::Services services{m_api,           m_token,
                                      m_gateway,       [this](const auto &task) { runBusy(task); },
                                      m_options.clock, showError};
    // The target is passed as a lambda rather than a copied id, because the selected room changes
    // during the composer's life. The two composers differ in that target, in the gateway and API
    // calls they are given, and in the message list they work with.
    m_roomComposer = new Composer({[this] { return m_selectedRoomId; }, &GatewayClient::sendMessage,
                                   &ApiClient::sendMessage, true, m_messages},
                                  services, this);
    m_dmComposer = new Composer({[this] { return activeDmId(); }, &GatewayClient::sendDm,
                                 &ApiClient::sendDm, false, m_dmMessages},
                                services, this);
    connect(m_roomComposer, &Composer::draftChanged, this, &WorkspaceController::draftChanged);
    connect(m_dmComposer, &Composer::draftChanged, this, &WorkspaceController::dmDraftChanged);
    // Each room and conversation keeps its own draft.
    connect(this, &WorkspaceController::navigationChanged, m_roomComposer, &Composer::retarget);
    connect(this, &WorkspaceController::navigationChanged, m_dmComposer, &Composer::retarget);
    // Both lists go in, since an update or deletion may concern the one not on screen.
    m_editing = new MessageEditing({m_api,
                                    m_token,
                                    m_user.id,
                                    services.runBusy,
                                    showError,
                                    [this] { return m_activeDm ? m_dmMessages : m_messages; },
                                    [this] { return m_activeDm.has_value(); },
                                    [this] { return canManage(); },
                                    {m_messages, m_dmMessages}},
                                   this);
}

// ---- Busy wrapper ----------------------------------------------------------------------------

void WorkspaceController::runBusy(const std::function<void(const BusyFinish &)> &task)
{
    // Runs are counted, not flagged, since they can overlap: with two under way the count goes 1,
    // 2, 1, 0 and busy ends with the last. A task must therefore call its finish exactly once.
    setBusyRuns(m_busyRuns + 1);
    setError({});
    setDialogError({});
    // A failure of an action started from a dialog is told inside that dialog too, as long as
    // it is still the one open.
    const Dialog startedIn = m_dialog;
    // The reply callbacks never run once this controller is gone, so neither does `finish`.
    task([this, startedIn](const std::optional<ApiFailure> &failure) {
        if (failure) {
            qCInfo(lcWorkspace).noquote() << u"Workspace operation failed: " + failure->detail();
            setError(errorText(*failure));
            if (startedIn != Dialog::NoDialog && startedIn == m_dialog)
                setDialogError(errorText(*failure));
        }
        // The error is in place before the busy state ends, so a view that reacts to the end
        // already finds it.
        setBusyRuns(m_busyRuns - 1);
    });
}

// ---- Operations ------------------------------------------------------------------------------

void WorkspaceController::selectChannel(const QString &channelId)
{
    m_conversations->hide();
    setSelectedChannelId(channelId);
}

void WorkspaceController::selectRoom(const QString &roomId)
{
    const bool leavesDm = m_activeDm.has_value();
    setActiveDm(std::nullopt);
    // Messages for the selected room only raised its counter while the DM was open: coming
    // back to that room fetches what was missed instead of showing the list from before.
    if (leavesDm && roomId == m_selectedRoomId) {
        if (const Room *room = m_community->room(roomId); room && !room->isVoice())
            m_refresh->mergeRoomMessages(roomId);
        return;
    }
    setSelectedRoomId(roomId);
}

// Text fields are emptied before the dialog shows, so nothing typed in an earlier, abandoned one
// comes back.
void WorkspaceController::openDialog(Dialog kind, const QString &roomKind)
{
    switch (kind) {
    case Dialog::CreateChannel:
        setNameDraft({});
        break;
    case Dialog::CreateRoom:
        setNameDraft({});
        // Anything but VOICE, the empty string included, makes a text room.
        setNewRoomKind(roomKind == u"VOICE" ? QStringLiteral("VOICE") : QStringLiteral("TEXT"));
        break;
    case Dialog::Join:
        setJoinCode({});
        break;
    case Dialog::Settings:
        break;
    case Dialog::NoDialog:
    case Dialog::Invite:
        // The invite dialog shows a code, so only requestInvite() opens it.
        qCWarning(lcWorkspace) << "Ignored a request to open the dialog" << kind;
        return;
    }
    setDialog(kind);
}

void WorkspaceController::closeDialog()
{
    setDialog(Dialog::NoDialog);
}

// The dialog closes and the name is cleared only in the success step, so a refused name stays
// there to be corrected. finish travels on into the channel refresh, which keeps the busy state up
// until the refresh calls it.
void WorkspaceController::submitCreateChannel()
{
    const QString name = m_nameDraft;
    runBusy([this, name](const BusyFinish &finish) {
        m_api->createChannel(m_token, name, this,
                             busyStep<CreatedId>(finish, [this, finish](const CreatedId &created) {
                                 setNameDraft({});
                                 closeDialog();
                                 m_refresh->refreshChannels({created.id}, finish);
                             }));
    });
}

void WorkspaceController::submitCreateRoom()
{
    if (m_selectedChannelId.isEmpty())
        return;
    // The copy outlives a change of selection: the reply step names the community the room was
    // created in, not the one selected by then.
    const QString channelId = m_selectedChannelId;
    const QString name = m_nameDraft;
    const QString kind = m_newRoomKind;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->createRoom(m_token, channelId, name, kind, this,
                          busyStep<CreatedId>(finish, [=, this](const CreatedId &created) {
                              setNameDraft({});
                              closeDialog();
                              m_refresh->refreshDetail(channelId, created.id, finish);
                          }));
    });
}

void WorkspaceController::requestInvite()
{
    if (m_selectedChannelId.isEmpty())
        return;
    const QString channelId = m_selectedChannelId;
    runBusy([this, channelId](const BusyFinish &finish) {
        m_api->createInvite(m_token, channelId, this,
                            busyStep<InviteCode>(finish, [this, finish](const InviteCode &invite) {
                                // Code first, dialog second, so the dialog does not open on an
                                // empty or older code.
                                setInviteCode(invite.code);
                                setDialog(Dialog::Invite);
                                finish(std::nullopt);
                            }));
    });
}

void WorkspaceController::submitJoinCode()
{
    const QString code = m_joinCode;
    runBusy([this, code](const BusyFinish &finish) {
        m_api->joinInvite(m_token, code, this,
                          busyStep<CreatedId>(finish, [this, finish](const CreatedId &joined) {
                              setJoinCode({});
                              closeDialog();
                              m_refresh->refreshChannels({joined.id}, finish);
                          }));
    });
}

void WorkspaceController::copyInviteCode()
{
    if (m_inviteCode)
        QGuiApplication::clipboard()->setText(*m_inviteCode);
}

void WorkspaceController::deleteSelectedChannel()
{
    if (m_selectedChannelId.isEmpty() || !isOwner())
        return;
    // Nothing is deleted yet: the id waits here while the user is asked, both through the stored
    // question and through the signal.
    m_pendingDeleteId = m_selectedChannelId;
    const QString question = QStringLiteral("Bu üst kanal ve tüm odaları silinsin mi?");
    setDeleteQuestion(question);
    Q_EMIT deleteConfirmationRequested(question);
}

void WorkspaceController::answerDeleteConfirmation(bool confirmed)
{
    // Exchanged out so that one question can be answered once; a repeated answer finds an empty id
    // and stops below.
    const QString channelId = std::exchange(m_pendingDeleteId, QString());
    setDeleteQuestion({});
    // The answer is about the community the question was asked for; if the user has moved on
    // since, nothing is deleted.
    if (!confirmed || channelId.isEmpty() || channelId != m_selectedChannelId || !isOwner())
        return;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteChannel(m_token, channelId, this,
                             busyStep<Ack>(finish, [=, this](const Ack &) {
                                 m_refresh->refreshChannels({QString(), false}, finish);
                             }));
    });
}

void WorkspaceController::removeRoom(const QString &roomId)
{
    if (m_selectedChannelId.isEmpty() || !canManage())
        return;
    const QString channelId = m_selectedChannelId;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteRoom(m_token, channelId, roomId, this,
                          busyStep<Ack>(finish, [=, this](const Ack &) {
                              m_refresh->refreshDetail(channelId, {}, finish);
                          }));
    });
}

void WorkspaceController::toggleMemberMenu(const QString &memberId)
{
    // Asking for the open menu's member closes it; asking for another member switches to that one.
    // The menu holds a copy, so it outlasts a reload of the member list. An id the community does
    // not know leaves the menu as it was.
    if (m_memberMenu && m_memberMenu->id == memberId) {
        setMemberMenu(std::nullopt);
        return;
    }
    if (const Member *member = m_community->member(memberId))
        setMemberMenu(*member);
}

void WorkspaceController::closeMemberMenu()
{
    setMemberMenu(std::nullopt);
}

void WorkspaceController::changeMemberRole(const QString &memberId, const QString &role)
{
    if (m_selectedChannelId.isEmpty())
        return;
    const QString channelId = m_selectedChannelId;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->setRole(m_token, channelId, memberId, role, this,
                       busyStep<Member>(finish, [=, this](const Member &updated) {
                           // Another community may be loaded by the time the reply comes, and its
                           // members must not receive this one's record.
                           if (channelDetailId() == channelId) {
                               m_community->replaceMember(updated);
                               Q_EMIT navigationChanged();
                           }
                           closeMemberMenu();
                           finish(std::nullopt);
                       }));
    });
}

void WorkspaceController::openDmWith(const QString &memberId)
{
    closeMemberMenu();
    runBusy([=, this](const BusyFinish &finish) {
        m_api->openDm(
            m_token, memberId, this,
            busyStep<DmConversation>(finish, [=, this](const DmConversation &conversation) {
                m_conversations->showConversation(conversation, finish);
            }));
    });
}

void WorkspaceController::joinVoiceRoom(const QString &roomId)
{
    const Room *room = m_community->room(roomId);
    if (!room)
        return;
    m_options.cues.primeAudioOutput();
    // The room's name is copied into info before the selection changes below, which may start
    // loads and signals; the room pointer is not used after that.
    const VoiceSessionInfo info{roomId, room->name,
                                hasChannelDetail() ? channelName() : QStringLiteral("Zarimok")};
    setSelectedRoomId(roomId);
    setActiveDm(std::nullopt);
    // A failure reaches the error line directly, since this join does not go through runBusy.
    m_voiceAnnouncer->join(info, [this](const QString &error) { setError(error); });
}

void WorkspaceController::leaveVoiceRoom()
{
    m_voiceAnnouncer->leave();
}

void WorkspaceController::sendVoiceMeme(const QString &clipId)
{
    m_gateway->voiceMeme(clipId);
}

void WorkspaceController::logout()
{
    Q_EMIT logoutRequested();
}

// ---- State changes ---------------------------------------------------------------------------

void WorkspaceController::setChannels(const QList<ChannelSummary> &channels)
{
    m_railEntries->replaceAll(channels);
    Q_EMIT navigationChanged();
}

void WorkspaceController::setChannelsLoaded()
{
    // This setter goes one way, so a later reload does not bring the loading screen back.
    if (m_channelsLoaded)
        return;
    m_channelsLoaded = true;
    Q_EMIT navigationChanged();
}

void WorkspaceController::setSelectedChannelId(const QString &channelId)
{
    // Picking the same community again neither signals nor loads its detail a second time.
    if (channelId == m_selectedChannelId)
        return;
    m_selectedChannelId = channelId;
    Q_EMIT navigationChanged();
    m_refresh->loadDetail();
}

void WorkspaceController::setDetail(const ChannelDetail &detail)
{
    m_community->set(detail);
    Q_EMIT navigationChanged();
    m_refresh->loadMessagesWhenTriggered();
}

void WorkspaceController::clearDetail()
{
    if (!hasChannelDetail())
        return;
    m_community->clear();
    Q_EMIT navigationChanged();
}

void WorkspaceController::setSelectedRoomId(const QString &roomId)
{
    if (roomId != m_selectedRoomId) {
        m_selectedRoomId = roomId;
        Q_EMIT navigationChanged();
    }
    // Runs even for a room that was already selected; only the signal needs a real change.
    m_refresh->loadMessagesWhenTriggered();
}

void WorkspaceController::setActiveDm(const std::optional<DmConversation> &conversation)
{
    assign(this, m_activeDm, conversation, &WorkspaceController::navigationChanged);
}

void WorkspaceController::setDialog(Dialog dialog)
{
    if (dialog == m_dialog)
        return;
    // A refusal belongs to the dialog it happened in.
    setDialogError({});
    m_dialog = dialog;
    Q_EMIT dialogChanged();
}

void WorkspaceController::setDialogError(const QString &error)
{
    assign(this, m_dialogError, error, &WorkspaceController::dialogErrorChanged);
}

void WorkspaceController::setDeleteQuestion(const QString &question)
{
    assign(this, m_deleteQuestion, question, &WorkspaceController::deleteQuestionChanged);
}

void WorkspaceController::setInviteCode(const QString &code)
{
    // Wrapped by hand: assign deduces one type from both the field and the value, and a plain
    // QString would not match the optional.
    assign(this, m_inviteCode, std::optional<QString>(code),
           &WorkspaceController::inviteCodeChanged);
}

void WorkspaceController::setBusyRuns(int runs)
{
    const bool wasBusy = busy();
    m_busyRuns = runs;
    if (busy() != wasBusy)
        Q_EMIT busyChanged();
}

void WorkspaceController::setError(const QString &error)
{
    assign(this, m_error, error, &WorkspaceController::errorChanged);
}

void WorkspaceController::setTypingUser(const QString &userId, const QString &username)
{
    if (userId == m_typingUserId && username == m_typingUsername)
        return;
    // Both values change under one signal, so no view is told of one user's id with another's
    // name.
    m_typingUserId = userId;
    m_typingUsername = username;
    Q_EMIT typingChanged();
}

void WorkspaceController::showTyping(const QString &userId, const QString &username)
{
    setTypingUser(userId, username);
    // Calling start() on a running timer begins it anew: events at 0 and 2000 ms clear the line at
    // 4500, not at 2500.
    m_typingTimer.start();
}

void WorkspaceController::setOnlineUserIds(const QSet<QString> &userIds)
{
    // Only who came or went moves: a presence change must not rebuild a long member list.
    QSet<QString> changed = m_onlineUserIds;
    // Builds the symmetric difference: with a and b online before and b and c now, the union is a,
    // b, c; b is in both and drops out, leaving a, who left, and c, who came.
    changed.unite(userIds);
    for (const QString &id : userIds) {
        if (m_onlineUserIds.contains(id))
            changed.remove(id);
    }
    // The new set must be stored before the refresh, because the community asks isOnline, which
    // reads it.
    m_onlineUserIds = userIds;
    m_community->refreshPresence(changed);
    Q_EMIT presenceChanged();
}

void WorkspaceController::setMemberMenu(const std::optional<Member> &member)
{
    assign(this, m_memberMenu, member, &WorkspaceController::memberMenuChanged);
}

void WorkspaceController::setNameDraft(const QString &text)
{
    assign(this, m_nameDraft, text, &WorkspaceController::nameDraftChanged);
}

void WorkspaceController::setJoinCode(const QString &text)
{
    assign(this, m_joinCode, text, &WorkspaceController::joinCodeChanged);
}

void WorkspaceController::setNewRoomKind(const QString &kind)
{
    assign(this, m_newRoomKind, kind, &WorkspaceController::newRoomKindChanged);
}

// ---- Reading ---------------------------------------------------------------------------------

VoiceRosterModel *WorkspaceController::rosterFor(const QString &roomId) const
{
    return m_rosters->roster(roomId);
}

bool WorkspaceController::isOnline(const QString &userId) const
{
    // The user counts as online to himself whatever the stored set says.
    return isOwnId(userId) || m_onlineUserIds.contains(userId);
}

int WorkspaceController::ownedCount() const
{
    // Counts in the rail's list, so it is 0 until that has been filled.
    const QList<ChannelSummary> &channels = m_railEntries->rows();
    return int(std::count_if(channels.cbegin(), channels.cend(),
                             [this](const ChannelSummary &c) { return isOwnId(c.ownerId); }));
}

bool WorkspaceController::canManage() const
{
    // Ownership alone is enough, whatever the role text; otherwise the role must be exactly admin
    // or owner in lower case.
    const QString role = myRole();
    return isOwner() || role == u"admin" || role == u"owner";
}

QString WorkspaceController::selectedRoomName() const
{
    const Room *room = selectedRoom();
    return room ? room->name : QString();
}

QString WorkspaceController::selectedRoomKind() const
{
    const Room *room = selectedRoom();
    return room ? room->kind : QString();
}

bool WorkspaceController::selectedRoomIsVoice() const
{
    const Room *room = selectedRoom();
    return room && room->isVoice();
}

QString WorkspaceController::connectedVoiceRoomId() const
{
    const std::optional<VoiceSessionInfo> session = m_voice->session();
    return session ? session->roomId : QString();
}

WorkspaceController::MainArea WorkspaceController::mainArea() const
{
    // The order decides. An empty rail means no communities only after the first load, so Loading
    // is tested ahead of Welcome; an open conversation covers the selected room, so it precedes
    // the room tests; and the connected voice room is tested before voice rooms in general, which
    // would otherwise show the hint in place of the stage.
    if (!m_channelsLoaded)
        return MainArea::Loading;
    if (m_railEntries->rowCount() == 0)
        return MainArea::Welcome;
    if (m_activeDm)
        return MainArea::DirectChat;
    if (inConnectedVoiceRoom())
        return MainArea::VoiceStage;
    if (selectedRoomIsVoice())
        return MainArea::VoiceHint;
    return MainArea::TextRoom;
}

QString WorkspaceController::errorLine() const
{
    // The workspace's own error wins; the voice session's shows once that is empty, for instance
    // after runBusy clears it.
    return m_error.isEmpty() ? m_voice->error() : m_error;
}
} // namespace zarimok
