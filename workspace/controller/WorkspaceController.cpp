#include "WorkspaceController.h"

#include "ApiClient.h"
#include "GatewayClient.h"
#include "LoadedCommunity.h"
#include "VoiceAnnouncer.h"
#include "VoiceRosters.h"
#include "WorkspaceLogging.h"
#include "session/VoiceSession.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace zarimok {

namespace {

constexpr int typingLineMs = 2500;
constexpr qint64 typingNoticeSpacingMs = 1500;

QString createChannelDialog()
{
    return QStringLiteral("create-channel");
}
QString createRoomDialog()
{
    return QStringLiteral("create-room");
}
QString inviteDialog()
{
    return QStringLiteral("invite");
}
QString settingsDialog()
{
    return QStringLiteral("settings");
}
QString joinDialog()
{
    return QStringLiteral("join");
}
QString voiceKind()
{
    return QStringLiteral("VOICE");
}
QString textKind()
{
    return QStringLiteral("TEXT");
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Stores a new value and tells the views, only when it differs.
template <typename T>
void assign(WorkspaceController *owner, T &field, const T &value,
            void (WorkspaceController::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(owner->*changed)();
}

WorkspaceController::Options withDefaults(WorkspaceController::Options options)
{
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
    , m_voice(new VoiceSession(m_api, m_token, m_options.mediaRooms,
                               defaultDisplayCaptureFactory(), m_options.cues, this,
                               m_options.voiceTimers ? m_options.voiceTimers() : VoiceTimers{}))
{
    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(typingLineMs);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { setTypingUser({}, {}); });
    connect(m_rosters, &VoiceRosters::membershipChanged, m_community,
            &LoadedCommunity::refreshMembers);
    connect(m_voice, &VoiceSession::sessionChanged, this, &WorkspaceController::navigationChanged);
    connect(m_voice, &VoiceSession::errorChanged, this, &WorkspaceController::errorChanged);

    qCInfo(lcWorkspace) << "Workspace opened for user" << m_user.id;
    GatewayClient::Options gatewayOptions;
    gatewayOptions.origin = m_api->origin();
    m_gateway = new GatewayClient(m_token, gatewayHandlers(), std::move(gatewayOptions), this);
    m_voiceAnnouncer = new VoiceAnnouncer(m_voice, m_gateway, this);
    loadChannels();
}

WorkspaceController::~WorkspaceController()
{
    // Sign-out ends the gateway connection without a VOICE_LEAVE, and the voice session tears
    // itself down without a leave cue.
    m_gateway->close();
    m_typingTimer.stop();
    delete m_voiceAnnouncer;
    disconnect(m_voice, nullptr, this, nullptr);
    delete m_voice;
    delete m_gateway;
}

// ---- Gateway ---------------------------------------------------------------------------------

// Every callback reads the controller's state when the event arrives, never a copy taken when
// the connection opened.
GatewayHandlers WorkspaceController::gatewayHandlers()
{
    GatewayHandlers handlers([this](const Message &message) { onMessage(message); },
                             [this](const QString &userId, const QString &username,
                                    const QString &roomId) { onTyping(userId, username, roomId); });
    handlers.onVoiceSnapshot = [this](const QList<VoiceState> &states) {
        m_rosters->replaceAll(states);
    };
    handlers.onOnlineSnapshot = [this](const QStringList &ids) { onReady(ids); };
    handlers.onPresence = [this](const QString &userId, bool online) {
        onPresence(userId, online);
    };
    handlers.onVoiceJoin = [this](const VoiceState &state) { onVoiceJoin(state); };
    handlers.onVoiceLeave = [this](const VoiceState &state) { m_rosters->leave(state); };
    handlers.onVoiceState = [this](const VoiceState &state) { m_rosters->update(state); };
    handlers.onVoiceMeme = [this](const QString &clipId, const QString &, const QString &) {
        onVoiceMeme(clipId);
    };
    handlers.onRoomCreate = [this](const QString &communityId, const Room &room) {
        onRoomCreate(communityId, room);
    };
    handlers.onRoomDelete = [this](const QString &communityId, const QString &roomId) {
        onRoomDelete(communityId, roomId);
    };
    handlers.onDm = [this](const QString &conversationId, const Message &message) {
        onDm(conversationId, message);
    };
    handlers.onError = [this](const QString &text) { setError(text); };
    return handlers;
}

void WorkspaceController::onMessage(const Message &message)
{
    const bool own = isOwnId(message.authorId);
    if (message.channelId == m_selectedRoomId && !m_activeDm) {
        m_messages->appendUnique(message);
        if (!own)
            m_api->markRead(m_token, message.channelId, this, [](const ApiResult<Ack> &) {});
        m_community->clearUnread(message.channelId);
        return;
    }
    if (!own)
        m_community->bumpUnread(message.channelId);
}

void WorkspaceController::onTyping(const QString &userId, const QString &username,
                                   const QString &roomId)
{
    if (roomId != m_selectedRoomId || isOwnId(userId))
        return;
    setTypingUser(userId, username);
    m_typingTimer.start();
}

// READY always ends with the online snapshot, so it marks each (re)connection.
void WorkspaceController::onReady(const QStringList &onlineUserIds)
{
    m_onlineUserIds = QSet<QString>(onlineUserIds.cbegin(), onlineUserIds.cend());
    m_community->refreshMembers();
    Q_EMIT presenceChanged();
    if (++m_readyCount > 1)
        catchUpAfterReconnect();
}

void WorkspaceController::onPresence(const QString &userId, bool online)
{
    if (online)
        m_onlineUserIds.insert(userId);
    else
        m_onlineUserIds.remove(userId);
    m_community->refreshMembers();
    Q_EMIT presenceChanged();
}

void WorkspaceController::onVoiceJoin(const VoiceState &state)
{
    if (!isOwnId(state.userId) && !state.channelId.isEmpty() &&
        state.channelId == connectedVoiceRoomId())
        m_options.cues.playJoinCue();
    m_rosters->join(state);
}

// The clip plays when the service sends the meme back, for the sender too.
void WorkspaceController::onVoiceMeme(const QString &clipId)
{
    if (m_voice->session() && !m_voice->deafened())
        m_options.cues.playMemeClip(clipId);
}

void WorkspaceController::onRoomCreate(const QString &communityId, const Room &room)
{
    if (channelDetailId() == communityId && m_community->addRoom(room))
        Q_EMIT navigationChanged();
}

void WorkspaceController::onRoomDelete(const QString &communityId, const QString &roomId)
{
    if (!hasChannelDetail() || channelDetailId() != communityId)
        return;
    m_community->removeRoom(roomId);
    Q_EMIT navigationChanged();
    if (roomId == m_selectedRoomId)
        setSelectedRoomId(m_community->firstRoomId());
}

void WorkspaceController::onDm(const QString &conversationId, const Message &message)
{
    if (m_activeDm && m_activeDm->id == conversationId)
        m_dmMessages->appendUnique(message);
}

// Messages posted while the gateway was down were never pushed: fetch what the user is
// looking at again and merge it, so counters are right and nothing is missing or doubled.
void WorkspaceController::catchUpAfterReconnect()
{
    qCInfo(lcWorkspace) << "Gateway reconnected; catching up on the open community and chats.";
    if (m_activeDm)
        mergeDmMessages(m_activeDm->id);
    if (m_selectedChannelId.isEmpty())
        return;
    const QString channelId = m_selectedChannelId;
    m_api->getChannel(
        m_token, channelId, this, [this, channelId](const ApiResult<ChannelDetail> &reply) {
            if (channelId != m_selectedChannelId)
                return;
            if (!reply) {
                setError(errorText(reply.failure()));
                return;
            }
            setDetail(reply.value());
            keepOrSelectFirstRoom();
            if (const Room *room = m_community->room(m_selectedRoomId); room && !room->isVoice())
                mergeRoomMessages(room->id);
        });
}

void WorkspaceController::mergeRoomMessages(const QString &roomId)
{
    m_api->listMessages(
        m_token, roomId, this, [this, roomId](const ApiResult<QList<Message>> &reply) {
            if (roomId != m_selectedRoomId)
                return;
            if (!reply) {
                setError(errorText(reply.failure()));
                return;
            }
            bool othersArrived = false;
            for (const Message &message : reply.value()) {
                if (!m_messages->contains(message.id) && !isOwnId(message.authorId))
                    othersArrived = true;
            }
            // The service's list, then whatever arrived here that it did not list yet.
            QList<Message> merged = reply.value();
            QSet<QString> listed;
            for (const Message &message : std::as_const(merged))
                listed.insert(message.id);
            for (const Message &message : m_messages->rows()) {
                if (!listed.contains(message.id))
                    merged.append(message);
            }
            m_messages->replaceAll(merged);
            // The user has the room open, as if these had arrived live.
            if (othersArrived)
                m_api->markRead(m_token, roomId, this, [](const ApiResult<Ack> &) {});
            m_community->clearUnread(roomId);
        });
}

void WorkspaceController::mergeDmMessages(const QString &conversationId)
{
    m_api->listDmMessages(m_token, conversationId, this,
                          [this, conversationId](const ApiResult<QList<Message>> &reply) {
                              if (!m_activeDm || m_activeDm->id != conversationId)
                                  return;
                              if (!reply) {
                                  setError(errorText(reply.failure()));
                                  return;
                              }
                              for (const Message &message : reply.value())
                                  m_dmMessages->appendUnique(message);
                          });
}

// ---- Loads -----------------------------------------------------------------------------------

void WorkspaceController::loadChannels()
{
    m_api->listChannels(m_token, this, [this](const ApiResult<QList<ChannelSummary>> &reply) {
        if (reply) {
            setChannels(reply.value());
            if (m_selectedChannelId.isEmpty() && !reply.value().isEmpty())
                setSelectedChannelId(reply.value().first().id);
        } else {
            setError(errorText(reply.failure()));
        }
        setChannelsLoaded();
    });
}

void WorkspaceController::loadDetail()
{
    if (m_selectedChannelId.isEmpty()) {
        clearDetail();
        setSelectedRoomId({});
        m_messages->clear();
        return;
    }
    const QString channelId = m_selectedChannelId;
    m_api->getChannel(m_token, channelId, this,
                      [this, channelId](const ApiResult<ChannelDetail> &reply) {
                          // A community that is no longer selected: its rooms would show under
                          // the newer one's name.
                          if (channelId != m_selectedChannelId)
                              return;
                          if (!reply) {
                              setError(errorText(reply.failure()));
                              return;
                          }
                          setDetail(reply.value());
                          keepOrSelectFirstRoom();
                      });
}

void WorkspaceController::loadMessagesWhenTriggered()
{
    const Room *room = m_community->room(m_selectedRoomId);
    MessagesTrigger trigger{m_selectedRoomId,
                            room ? std::optional<QString>(room->kind) : std::nullopt};
    if (trigger == m_messagesTrigger)
        return;
    m_messagesTrigger = trigger;

    if (m_selectedRoomId.isEmpty() || (room && room->isVoice())) {
        m_messages->clear();
        return;
    }
    if (!room)
        return;
    const QString roomId = m_selectedRoomId;
    m_api->listMessages(m_token, roomId, this,
                        [this, roomId](const ApiResult<QList<Message>> &reply) {
                            // A room that is no longer selected: its messages would show under
                            // the newer room's name.
                            if (roomId != m_selectedRoomId)
                                return;
                            if (!reply) {
                                setError(errorText(reply.failure()));
                                return;
                            }
                            m_messages->replaceAll(reply.value());
                            m_community->clearUnread(roomId);
                        });
}

void WorkspaceController::reloadChannels(const QString &preferredId, const BusyFinish &finish)
{
    m_api->listChannels(
        m_token, this,
        busyStep<QList<ChannelSummary>>(
            finish, [this, preferredId, finish](const QList<ChannelSummary> &channels) {
                setChannels(channels);
                if (!preferredId.isEmpty())
                    setSelectedChannelId(preferredId);
                else if (m_selectedChannelId.isEmpty() && !channels.isEmpty())
                    setSelectedChannelId(channels.first().id);
                finish(std::nullopt);
            }));
}

// ---- Busy wrapper ----------------------------------------------------------------------------

void WorkspaceController::runBusy(const std::function<void(const BusyFinish &)> &task)
{
    setBusyRuns(m_busyRuns + 1);
    setError({});
    // The reply callbacks never run once this controller is gone, so neither does `finish`.
    task([this](const std::optional<ApiFailure> &failure) {
        if (failure) {
            qCInfo(lcWorkspace).noquote() << u"Workspace operation failed: " + failure->detail();
            setError(errorText(*failure));
        }
        setBusyRuns(m_busyRuns - 1);
    });
}

// ---- Operations ------------------------------------------------------------------------------

void WorkspaceController::selectChannel(const QString &channelId)
{
    setSelectedChannelId(channelId);
}

void WorkspaceController::selectRoom(const QString &roomId)
{
    setActiveDm(std::nullopt);
    setSelectedRoomId(roomId);
}

void WorkspaceController::openDialog(const QString &kind, const QString &roomKind)
{
    if (kind == createChannelDialog() || kind == joinDialog() || kind == createRoomDialog()) {
        if (kind == joinDialog())
            setJoinCode({});
        else
            setNameDraft({});
        if (kind == createRoomDialog())
            setNewRoomKind(roomKind == voiceKind() ? voiceKind() : textKind());
        setDialog(kind);
    } else if (kind == settingsDialog()) {
        setDialog(kind);
    } else {
        qCWarning(lcWorkspace) << "Ignored a request to open the unknown dialog" << kind;
    }
}

void WorkspaceController::closeDialog()
{
    setDialog({});
}

void WorkspaceController::submitCreateChannel()
{
    const QString name = m_nameDraft;
    runBusy([this, name](const BusyFinish &finish) {
        m_api->createChannel(m_token, name, this,
                             busyStep<CreatedId>(finish, [this, finish](const CreatedId &created) {
                                 setNameDraft({});
                                 closeDialog();
                                 reloadChannels(created.id, finish);
                             }));
    });
}

void WorkspaceController::submitCreateRoom()
{
    if (m_selectedChannelId.isEmpty())
        return;
    const QString channelId = m_selectedChannelId;
    const QString name = m_nameDraft;
    const QString kind = m_newRoomKind;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->createRoom(m_token, channelId, name, kind, this,
                          busyStep<CreatedId>(finish, [=, this](const CreatedId &created) {
                              setNameDraft({});
                              closeDialog();
                              m_api->getChannel(m_token, channelId, this,
                                                busyStep<ChannelDetail>(
                                                    finish, [=, this](const ChannelDetail &detail) {
                                                        if (channelId == m_selectedChannelId) {
                                                            setDetail(detail);
                                                            setSelectedRoomId(created.id);
                                                        }
                                                        finish(std::nullopt);
                                                    }));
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
                                setInviteCode(invite.code);
                                setDialog(inviteDialog());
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
                              reloadChannels(joined.id, finish);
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
    m_pendingDeleteId = m_selectedChannelId;
    Q_EMIT deleteConfirmationRequested(QStringLiteral("Bu üst kanal ve tüm odaları silinsin mi?"));
}

void WorkspaceController::answerDeleteConfirmation(bool confirmed)
{
    const QString channelId = std::exchange(m_pendingDeleteId, QString());
    // The answer is about the community the question was asked for; if the user has moved on
    // since, nothing is deleted.
    if (!confirmed || channelId.isEmpty() || channelId != m_selectedChannelId || !isOwner())
        return;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteChannel(
            m_token, channelId, this, busyStep<Ack>(finish, [=, this](const Ack &) {
                m_api->listChannels(m_token, this,
                                    busyStep<QList<ChannelSummary>>(
                                        finish, [=, this](const QList<ChannelSummary> &channels) {
                                            setChannels(channels);
                                            setSelectedChannelId(channels.isEmpty()
                                                                     ? QString()
                                                                     : channels.first().id);
                                            finish(std::nullopt);
                                        }));
            }));
    });
}

void WorkspaceController::removeRoom(const QString &roomId)
{
    if (m_selectedChannelId.isEmpty() || !canManage())
        return;
    const QString channelId = m_selectedChannelId;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteRoom(
            m_token, channelId, roomId, this, busyStep<Ack>(finish, [=, this](const Ack &) {
                m_api->getChannel(
                    m_token, channelId, this,
                    busyStep<ChannelDetail>(finish, [=, this](const ChannelDetail &detail) {
                        if (channelId == m_selectedChannelId) {
                            setDetail(detail);
                            if (m_selectedRoomId == roomId)
                                setSelectedRoomId(m_community->firstRoomId());
                        }
                        finish(std::nullopt);
                    }));
            }));
    });
}

void WorkspaceController::toggleMemberMenu(const QString &memberId)
{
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
                m_api->listDmMessages(
                    m_token, conversation.id, this,
                    busyStep<QList<Message>>(finish, [=, this](const QList<Message> &messages) {
                        m_dmMessages->replaceAll(messages);
                        setActiveDm(conversation);
                        finish(std::nullopt);
                    }));
            }));
    });
}

void WorkspaceController::setRoomDraft(const QString &text)
{
    if (text != m_draft) {
        m_draft = text;
        Q_EMIT draftChanged();
    }
    if (m_selectedRoomId.isEmpty() || isBlank(text))
        return;
    const qint64 now = m_options.clock();
    if (now - m_lastTypingSentAt < typingNoticeSpacingMs)
        return;
    m_lastTypingSentAt = now;
    m_gateway->typing(m_selectedRoomId);
}

void WorkspaceController::sendRoomMessage()
{
    if (m_selectedRoomId.isEmpty() || isBlank(m_draft))
        return;
    const QString roomId = m_selectedRoomId;
    const QString content = std::exchange(m_draft, QString());
    Q_EMIT draftChanged();
    if (m_gateway->sendMessage(roomId, content))
        return;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->sendMessage(m_token, roomId, content, this,
                           busyStep<Message>(finish, [=, this](const Message &sent) {
                               // Shown only where it was sent, not in a room chosen since.
                               if (roomId == m_selectedRoomId)
                                   m_messages->appendUnique(sent);
                               finish(std::nullopt);
                           }));
    });
}

void WorkspaceController::setDmDraft(const QString &text)
{
    assign(this, m_dmDraft, text, &WorkspaceController::dmDraftChanged);
}

void WorkspaceController::sendDmMessage()
{
    if (!m_activeDm || isBlank(m_dmDraft))
        return;
    const QString conversationId = m_activeDm->id;
    const QString content = std::exchange(m_dmDraft, QString());
    Q_EMIT dmDraftChanged();
    if (m_gateway->sendDm(conversationId, content))
        return;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->sendDm(m_token, conversationId, content, this,
                      busyStep<Message>(finish, [=, this](const Message &sent) {
                          if (m_activeDm && m_activeDm->id == conversationId)
                              m_dmMessages->appendUnique(sent);
                          finish(std::nullopt);
                      }));
    });
}

void WorkspaceController::joinVoiceRoom(const QString &roomId)
{
    const Room *room = m_community->room(roomId);
    if (!room)
        return;
    m_options.cues.primeAudioOutput();
    const VoiceSessionInfo info{roomId, room->name,
                                hasChannelDetail() ? channelName() : QStringLiteral("Zarimok")};
    setSelectedRoomId(roomId);
    setActiveDm(std::nullopt);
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
    if (m_channelsLoaded)
        return;
    m_channelsLoaded = true;
    Q_EMIT navigationChanged();
}

void WorkspaceController::setSelectedChannelId(const QString &channelId)
{
    if (channelId == m_selectedChannelId)
        return;
    m_selectedChannelId = channelId;
    Q_EMIT navigationChanged();
    loadDetail();
}

void WorkspaceController::setDetail(const ChannelDetail &detail)
{
    m_community->set(detail);
    Q_EMIT navigationChanged();
    loadMessagesWhenTriggered();
}

void WorkspaceController::clearDetail()
{
    if (!hasChannelDetail())
        return;
    m_community->clear();
    Q_EMIT navigationChanged();
}

void WorkspaceController::keepOrSelectFirstRoom()
{
    if (!m_community->room(m_selectedRoomId))
        setSelectedRoomId(m_community->firstRoomId());
}

void WorkspaceController::setSelectedRoomId(const QString &roomId)
{
    if (roomId != m_selectedRoomId) {
        m_selectedRoomId = roomId;
        Q_EMIT navigationChanged();
    }
    loadMessagesWhenTriggered();
}

void WorkspaceController::setActiveDm(const std::optional<DmConversation> &conversation)
{
    assign(this, m_activeDm, conversation, &WorkspaceController::navigationChanged);
}

void WorkspaceController::setDialog(const QString &dialog)
{
    assign(this, m_dialog, dialog, &WorkspaceController::dialogChanged);
}

void WorkspaceController::setInviteCode(const QString &code)
{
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
    m_typingUserId = userId;
    m_typingUsername = username;
    Q_EMIT typingChanged();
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

ChannelListModel *WorkspaceController::railEntries() const
{
    return m_railEntries;
}
RoomListModel *WorkspaceController::textRooms() const
{
    return m_community->textRooms();
}
RoomListModel *WorkspaceController::voiceRooms() const
{
    return m_community->voiceRooms();
}

MemberListModel *WorkspaceController::onlineMembers() const
{
    return m_community->onlineMembers();
}

MemberListModel *WorkspaceController::offlineMembers() const
{
    return m_community->offlineMembers();
}
MessageListModel *WorkspaceController::messages() const
{
    return m_messages;
}
MessageListModel *WorkspaceController::dmMessages() const
{
    return m_dmMessages;
}
VoiceSession *WorkspaceController::voice() const
{
    return m_voice;
}

VoiceRosterModel *WorkspaceController::rosterFor(const QString &roomId) const
{
    return m_rosters->roster(roomId);
}

bool WorkspaceController::isOnline(const QString &userId) const
{
    return isOwnId(userId) || m_onlineUserIds.contains(userId);
}

QString WorkspaceController::userId() const
{
    return m_user.id;
}
QString WorkspaceController::username() const
{
    return m_user.username;
}
QString WorkspaceController::email() const
{
    return m_user.email;
}
bool WorkspaceController::channelsLoaded() const
{
    return m_channelsLoaded;
}

int WorkspaceController::ownedCount() const
{
    const QList<ChannelSummary> &channels = m_railEntries->rows();
    return int(std::count_if(channels.cbegin(), channels.cend(),
                             [this](const ChannelSummary &c) { return isOwnId(c.ownerId); }));
}

bool WorkspaceController::canCreateChannel() const
{
    return ownedCount() < 2;
}
QString WorkspaceController::selectedChannelId() const
{
    return m_selectedChannelId;
}
bool WorkspaceController::hasChannelDetail() const
{
    return m_community->detail().has_value();
}

QString WorkspaceController::channelDetailId() const
{
    return hasChannelDetail() ? m_community->detail()->id : QString();
}

QString WorkspaceController::channelName() const
{
    return hasChannelDetail() ? m_community->detail()->name : QString();
}

QString WorkspaceController::myRole() const
{
    const Member *me = m_community->member(m_user.id);
    return me ? me->role : QString();
}

bool WorkspaceController::isOwner() const
{
    return hasChannelDetail() && isOwnId(m_community->detail()->ownerId);
}

bool WorkspaceController::canManage() const
{
    const QString role = myRole();
    return isOwner() || role == u"admin" || role == u"owner";
}

int WorkspaceController::roomCount() const
{
    return hasChannelDetail() ? int(m_community->detail()->rooms.size()) : 0;
}
QString WorkspaceController::selectedRoomId() const
{
    return m_selectedRoomId;
}
bool WorkspaceController::hasSelectedRoom() const
{
    return m_community->room(m_selectedRoomId);
}

QString WorkspaceController::selectedRoomName() const
{
    const Room *room = m_community->room(m_selectedRoomId);
    return room ? room->name : QString();
}

QString WorkspaceController::selectedRoomKind() const
{
    const Room *room = m_community->room(m_selectedRoomId);
    return room ? room->kind : QString();
}

bool WorkspaceController::selectedRoomIsVoice() const
{
    const Room *room = m_community->room(m_selectedRoomId);
    return room && room->isVoice();
}

bool WorkspaceController::hasActiveDm() const
{
    return m_activeDm.has_value();
}
QString WorkspaceController::activeDmId() const
{
    return m_activeDm ? m_activeDm->id : QString();
}

QString WorkspaceController::activeDmPeerId() const
{
    return m_activeDm ? m_activeDm->peerId : QString();
}

QString WorkspaceController::activeDmPeerUsername() const
{
    return m_activeDm ? m_activeDm->peerUsername : QString();
}

QString WorkspaceController::connectedVoiceRoomId() const
{
    const std::optional<VoiceSessionInfo> session = m_voice->session();
    return session ? session->roomId : QString();
}

bool WorkspaceController::inConnectedVoiceRoom() const
{
    return selectedRoomIsVoice() && connectedVoiceRoomId() == m_selectedRoomId;
}

WorkspaceController::MainArea WorkspaceController::mainArea() const
{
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

QString WorkspaceController::draft() const
{
    return m_draft;
}
QString WorkspaceController::dmDraft() const
{
    return m_dmDraft;
}
QString WorkspaceController::nameDraft() const
{
    return m_nameDraft;
}
QString WorkspaceController::joinCode() const
{
    return m_joinCode;
}
QString WorkspaceController::newRoomKind() const
{
    return m_newRoomKind;
}
QString WorkspaceController::dialog() const
{
    return m_dialog;
}
QString WorkspaceController::inviteCode() const
{
    return m_inviteCode.value_or(QString());
}
bool WorkspaceController::hasInviteCode() const
{
    return m_inviteCode.has_value();
}
bool WorkspaceController::busy() const
{
    return m_busyRuns > 0;
}
QString WorkspaceController::error() const
{
    return m_error;
}
QString WorkspaceController::errorLine() const
{
    return m_error.isEmpty() ? m_voice->error() : m_error;
}
QString WorkspaceController::typingUserId() const
{
    return m_typingUserId;
}
QString WorkspaceController::typingUsername() const
{
    return m_typingUsername;
}
QString WorkspaceController::memberMenuId() const
{
    return m_memberMenu ? m_memberMenu->id : QString();
}

QString WorkspaceController::memberMenuUsername() const
{
    return m_memberMenu ? m_memberMenu->username : QString();
}

QString WorkspaceController::memberMenuRole() const
{
    return m_memberMenu ? m_memberMenu->role : QString();
}

} // namespace zarimok
