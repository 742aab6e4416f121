#include "WorkspaceController.h"

#include "ApiClient.h"
#include "GatewayClient.h"
#include "VoiceRosters.h"
#include "WorkspaceLogging.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace zarimok {

namespace {

constexpr int typingLineMs = 2500;
constexpr qint64 typingNoticeSpacingMs = 1500;

QString createChannelDialog() { return QStringLiteral("create-channel"); }
QString createRoomDialog() { return QStringLiteral("create-room"); }
QString inviteDialog() { return QStringLiteral("invite"); }
QString settingsDialog() { return QStringLiteral("settings"); }
QString joinDialog() { return QStringLiteral("join"); }
QString voiceKind() { return QStringLiteral("VOICE"); }
QString textKind() { return QStringLiteral("TEXT"); }

bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

qint64 wallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

WorkspaceController::WorkspaceController(User user, QString token, ApiClient *api,
                                         QObject *parent)
    : WorkspaceController(std::move(user), std::move(token), api, Options{}, parent)
{
}

WorkspaceController::WorkspaceController(User user, QString token, ApiClient *api,
                                         Options options, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_options{options.clock ? std::move(options.clock) : std::function<qint64()>(wallClockMs)}
    , m_user(std::move(user))
    , m_token(std::move(token))
    , m_railEntries(new ChannelListModel(this))
    , m_rosters(new VoiceRosters(this))
    , m_textRooms(new RoomListModel([this](const QString &id) { return m_rosters->roster(id); },
                                    this))
    , m_voiceRooms(new RoomListModel([this](const QString &id) { return m_rosters->roster(id); },
                                     this))
    , m_onlineMembers(new MemberListModel(this))
    , m_offlineMembers(new MemberListModel(this))
    , m_messages(new MessageListModel(this))
    , m_dmMessages(new MessageListModel(this))
{
    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(typingLineMs);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { setTypingUser({}, {}); });
    connect(m_rosters, &VoiceRosters::membershipChanged, this,
            &WorkspaceController::syncMemberModels);

    qCInfo(lcWorkspace) << "Workspace opened for user" << m_user.id;
    openGateway();
    loadChannels();
}

WorkspaceController::~WorkspaceController()
{
    closeGateway();
    m_typingTimer.stop();
}

void WorkspaceController::setSession(const User &user, const QString &token)
{
    const bool tokenChanged = token != m_token;
    if (!tokenChanged && user.id == m_user.id) {
        m_user = user;
        Q_EMIT userChanged();
        return;
    }
    const bool userIdChanged = user.id != m_user.id;
    m_user = user;
    m_token = token;
    ++m_session;
    closeGateway();
    m_typingTimer.stop();
    openGateway();
    if (userIdChanged)
        Q_EMIT userChanged();
    if (tokenChanged) {
        loadChannels();
        loadDetail();
        loadMessagesWhenTriggered();
    }
}

// ---- Gateway ---------------------------------------------------------------------------------

void WorkspaceController::openGateway()
{
    GatewayClient::Options options;
    options.origin = m_api->origin();
    m_readyCount = 0;
    m_gateway = new GatewayClient(m_token, gatewayHandlers(), std::move(options), this);
}

void WorkspaceController::closeGateway()
{
    if (!m_gateway)
        return;
    m_gateway->close();
    delete m_gateway.data();
}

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
        clearUnread(message.channelId);
        return;
    }
    if (!own)
        bumpUnread(message.channelId);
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
    syncMemberModels();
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
    syncMemberModels();
    Q_EMIT presenceChanged();
}

void WorkspaceController::onVoiceJoin(const VoiceState &state)
{
    m_rosters->join(state);
}

void WorkspaceController::onVoiceMeme(const QString &clipId)
{
    Q_UNUSED(clipId);
}

void WorkspaceController::onRoomCreate(const QString &communityId, const Room &room)
{
    if (!m_detail || m_detail->id != communityId || findRoom(room.id))
        return;
    m_detail->rooms.append(room);
    syncRoomModels();
    Q_EMIT navigationChanged();
}

void WorkspaceController::onRoomDelete(const QString &communityId, const QString &roomId)
{
    if (!m_detail || m_detail->id != communityId)
        return;
    m_detail->rooms.removeIf([&roomId](const Room &room) { return room.id == roomId; });
    syncRoomModels();
    Q_EMIT navigationChanged();
    if (roomId == m_selectedRoomId)
        setSelectedRoomId(m_detail->rooms.isEmpty() ? QString() : m_detail->rooms.first().id);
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
    const quint64 session = m_session;
    m_api->getChannel(m_token, channelId, this,
                      [this, channelId, session](const ApiResult<ChannelDetail> &reply) {
                          if (!isCurrent(session) || channelId != m_selectedChannelId)
                              return;
                          if (!reply) {
                              setError(errorText(reply.failure()));
                              return;
                          }
                          setDetail(reply.value());
                          keepOrSelectFirstRoom();
                          if (const Room *room = findRoom(m_selectedRoomId);
                              room && !room->isVoice())
                              mergeRoomMessages(room->id);
                      });
}

void WorkspaceController::mergeRoomMessages(const QString &roomId)
{
    const quint64 session = m_session;
    m_api->listMessages(
        m_token, roomId, this, [this, roomId, session](const ApiResult<QList<Message>> &reply) {
            if (!isCurrent(session) || roomId != m_selectedRoomId)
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
            QList<Message> merged = reply.value();
            for (const Message &message : m_messages->rows()) {
                if (!std::any_of(merged.cbegin(), merged.cend(),
                                 [&message](const Message &m) { return m.id == message.id; }))
                    merged.append(message);
            }
            m_messages->replaceAll(merged);
            // The user has the room open, as if these had arrived live.
            if (othersArrived)
                m_api->markRead(m_token, roomId, this, [](const ApiResult<Ack> &) {});
            clearUnread(roomId);
        });
}

void WorkspaceController::mergeDmMessages(const QString &conversationId)
{
    const quint64 session = m_session;
    m_api->listDmMessages(m_token, conversationId, this,
                          [this, conversationId, session](const ApiResult<QList<Message>> &reply) {
                              if (!isCurrent(session) || !m_activeDm
                                  || m_activeDm->id != conversationId)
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
    const quint64 session = m_session;
    m_api->listChannels(m_token, this,
                        [this, session](const ApiResult<QList<ChannelSummary>> &reply) {
                            if (!isCurrent(session))
                                return;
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
    const quint64 session = m_session;
    m_api->getChannel(m_token, channelId, this,
                      [this, channelId, session](const ApiResult<ChannelDetail> &reply) {
                          // A community that is no longer selected: its rooms would show under
                          // the newer one's name.
                          if (!isCurrent(session) || channelId != m_selectedChannelId)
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
    const Room *room = findRoom(m_selectedRoomId);
    MessagesTrigger trigger{m_session, m_selectedRoomId,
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
    const quint64 session = m_session;
    m_api->listMessages(m_token, roomId, this,
                        [this, roomId, session](const ApiResult<QList<Message>> &reply) {
                            // A room that is no longer selected: its messages would show under
                            // the newer room's name.
                            if (!isCurrent(session) || roomId != m_selectedRoomId)
                                return;
                            if (!reply) {
                                setError(errorText(reply.failure()));
                                return;
                            }
                            m_messages->replaceAll(reply.value());
                            clearUnread(roomId);
                        });
}

void WorkspaceController::reloadChannels(const QString &preferredId, const BusyFinish &finish)
{
    const quint64 session = m_session;
    m_api->listChannels(
        m_token, this,
        busyStep<QList<ChannelSummary>>(
            finish, [this, preferredId, session, finish](const QList<ChannelSummary> &channels) {
                if (isCurrent(session)) {
                    setChannels(channels);
                    if (!preferredId.isEmpty())
                        setSelectedChannelId(preferredId);
                    else if (m_selectedChannelId.isEmpty() && !channels.isEmpty())
                        setSelectedChannelId(channels.first().id);
                }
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
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->createRoom(
            m_token, channelId, name, kind, this,
            busyStep<CreatedId>(finish, [=, this](const CreatedId &created) {
                setNameDraft({});
                closeDialog();
                m_api->getChannel(
                    m_token, channelId, this,
                    busyStep<ChannelDetail>(finish, [=, this](const ChannelDetail &detail) {
                        if (isCurrent(session) && channelId == m_selectedChannelId) {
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
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteChannel(
            m_token, channelId, this, busyStep<Ack>(finish, [=, this](const Ack &) {
                m_api->listChannels(
                    m_token, this,
                    busyStep<QList<ChannelSummary>>(
                        finish, [=, this](const QList<ChannelSummary> &channels) {
                            if (isCurrent(session)) {
                                setChannels(channels);
                                setSelectedChannelId(channels.isEmpty() ? QString()
                                                                        : channels.first().id);
                            }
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
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->deleteRoom(
            m_token, channelId, roomId, this, busyStep<Ack>(finish, [=, this](const Ack &) {
                m_api->getChannel(
                    m_token, channelId, this,
                    busyStep<ChannelDetail>(finish, [=, this](const ChannelDetail &detail) {
                        if (isCurrent(session) && channelId == m_selectedChannelId) {
                            setDetail(detail);
                            if (m_selectedRoomId == roomId)
                                setSelectedRoomId(detail.rooms.isEmpty() ? QString()
                                                                         : detail.rooms.first().id);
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
    if (const Member *member = findMember(memberId))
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
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->setRole(m_token, channelId, memberId, role, this,
                       busyStep<Member>(finish, [=, this](const Member &updated) {
                           if (isCurrent(session) && m_detail && m_detail->id == channelId) {
                               for (Member &member : m_detail->members) {
                                   if (member.id == updated.id)
                                       member = updated;
                               }
                               syncMemberModels();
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
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->openDm(
            m_token, memberId, this,
            busyStep<DmConversation>(finish, [=, this](const DmConversation &conversation) {
                m_api->listDmMessages(
                    m_token, conversation.id, this,
                    busyStep<QList<Message>>(finish, [=, this](const QList<Message> &messages) {
                        if (isCurrent(session)) {
                            m_dmMessages->replaceAll(messages);
                            setActiveDm(conversation);
                        }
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
    if (m_gateway)
        m_gateway->typing(m_selectedRoomId);
}

void WorkspaceController::sendRoomMessage()
{
    if (m_selectedRoomId.isEmpty() || isBlank(m_draft))
        return;
    const QString roomId = m_selectedRoomId;
    const QString content = std::exchange(m_draft, QString());
    Q_EMIT draftChanged();
    if (m_gateway && m_gateway->sendMessage(roomId, content))
        return;
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->sendMessage(m_token, roomId, content, this,
                           busyStep<Message>(finish, [=, this](const Message &sent) {
                               // Shown only where it was sent, not in a room chosen since.
                               if (isCurrent(session) && roomId == m_selectedRoomId)
                                   m_messages->appendUnique(sent);
                               finish(std::nullopt);
                           }));
    });
}

void WorkspaceController::setDmDraft(const QString &text)
{
    if (text == m_dmDraft)
        return;
    m_dmDraft = text;
    Q_EMIT dmDraftChanged();
}

void WorkspaceController::sendDmMessage()
{
    if (!m_activeDm || isBlank(m_dmDraft))
        return;
    const QString conversationId = m_activeDm->id;
    const QString content = std::exchange(m_dmDraft, QString());
    Q_EMIT dmDraftChanged();
    if (m_gateway && m_gateway->sendDm(conversationId, content))
        return;
    const quint64 session = m_session;
    runBusy([=, this](const BusyFinish &finish) {
        m_api->sendDm(m_token, conversationId, content, this,
                      busyStep<Message>(finish, [=, this](const Message &sent) {
                          if (isCurrent(session) && m_activeDm
                              && m_activeDm->id == conversationId)
                              m_dmMessages->appendUnique(sent);
                          finish(std::nullopt);
                      }));
    });
}

void WorkspaceController::joinVoiceRoom(const QString &roomId)
{
    Q_UNUSED(roomId);
}

void WorkspaceController::leaveVoiceRoom() {}

void WorkspaceController::toggleMic() {}

void WorkspaceController::toggleDeafen() {}

void WorkspaceController::toggleScreen(const QString &quality)
{
    Q_UNUSED(quality);
}

void WorkspaceController::setUserVolume(const QString &key, double level)
{
    Q_UNUSED(key);
    Q_UNUSED(level);
}

void WorkspaceController::switchDevice(const QString &kind, const QString &deviceId)
{
    Q_UNUSED(kind);
    Q_UNUSED(deviceId);
}

void WorkspaceController::applyMicPrefs() {}

void WorkspaceController::sendVoiceMeme(const QString &clipId)
{
    if (m_gateway)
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
    m_detail = detail;
    syncRoomModels();
    syncMemberModels();
    Q_EMIT navigationChanged();
    loadMessagesWhenTriggered();
}

void WorkspaceController::clearDetail()
{
    if (!m_detail)
        return;
    m_detail.reset();
    syncRoomModels();
    syncMemberModels();
    Q_EMIT navigationChanged();
}

void WorkspaceController::keepOrSelectFirstRoom()
{
    if (findRoom(m_selectedRoomId))
        return;
    setSelectedRoomId(m_detail->rooms.isEmpty() ? QString() : m_detail->rooms.first().id);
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
    if (conversation == m_activeDm)
        return;
    m_activeDm = conversation;
    Q_EMIT navigationChanged();
}

void WorkspaceController::setDialog(const QString &dialog)
{
    if (dialog == m_dialog)
        return;
    m_dialog = dialog;
    Q_EMIT dialogChanged();
}

void WorkspaceController::setInviteCode(const QString &code)
{
    if (m_inviteCode == code)
        return;
    m_inviteCode = code;
    Q_EMIT inviteCodeChanged();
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
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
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
    if (member == m_memberMenu)
        return;
    m_memberMenu = member;
    Q_EMIT memberMenuChanged();
}

void WorkspaceController::setNameDraft(const QString &text)
{
    if (text == m_nameDraft)
        return;
    m_nameDraft = text;
    Q_EMIT nameDraftChanged();
}

void WorkspaceController::setJoinCode(const QString &text)
{
    if (text == m_joinCode)
        return;
    m_joinCode = text;
    Q_EMIT joinCodeChanged();
}

void WorkspaceController::setNewRoomKind(const QString &kind)
{
    if (kind == m_newRoomKind)
        return;
    m_newRoomKind = kind;
    Q_EMIT newRoomKindChanged();
}

void WorkspaceController::bumpUnread(const QString &roomId)
{
    if (const Room *room = findRoom(roomId)) {
        Room bumped = *room;
        ++bumped.unreadCount;
        replaceRoom(bumped);
    }
}

void WorkspaceController::clearUnread(const QString &roomId)
{
    if (const Room *room = findRoom(roomId); room && room->unreadCount > 0) {
        Room cleared = *room;
        cleared.unreadCount = 0;
        replaceRoom(cleared);
    }
}

void WorkspaceController::replaceRoom(const Room &room)
{
    for (Room &listed : m_detail->rooms) {
        if (listed.id == room.id)
            listed = room;
    }
    RoomListModel *model = room.isVoice() ? m_voiceRooms : m_textRooms;
    if (const qsizetype row = model->indexOf(room.id); row >= 0)
        model->replaceAt(row, room);
}

void WorkspaceController::syncRoomModels()
{
    QList<Room> text;
    QList<Room> voice;
    if (m_detail) {
        for (const Room &room : std::as_const(m_detail->rooms))
            (room.isVoice() ? voice : text).append(room);
    }
    m_textRooms->replaceAll(text);
    m_voiceRooms->replaceAll(voice);
}

void WorkspaceController::syncMemberModels()
{
    QList<MemberRow> online;
    QList<MemberRow> offline;
    if (m_detail) {
        for (const Member &member : std::as_const(m_detail->members)) {
            MemberRow row{member, m_rosters->contains(member.id)};
            (isOnline(member.id) ? online : offline).append(row);
        }
    }
    m_onlineMembers->replaceAll(online);
    m_offlineMembers->replaceAll(offline);
}

// ---- Reading ---------------------------------------------------------------------------------

const Room *WorkspaceController::findRoom(const QString &roomId) const
{
    if (!m_detail || roomId.isEmpty())
        return nullptr;
    for (const Room &room : m_detail->rooms) {
        if (room.id == roomId)
            return &room;
    }
    return nullptr;
}

const Member *WorkspaceController::findMember(const QString &memberId) const
{
    if (!m_detail)
        return nullptr;
    for (const Member &member : m_detail->members) {
        if (member.id == memberId)
            return &member;
    }
    return nullptr;
}

ChannelListModel *WorkspaceController::railEntries() const { return m_railEntries; }
RoomListModel *WorkspaceController::textRooms() const { return m_textRooms; }
RoomListModel *WorkspaceController::voiceRooms() const { return m_voiceRooms; }
MemberListModel *WorkspaceController::onlineMembers() const { return m_onlineMembers; }
MemberListModel *WorkspaceController::offlineMembers() const { return m_offlineMembers; }
MessageListModel *WorkspaceController::messages() const { return m_messages; }
MessageListModel *WorkspaceController::dmMessages() const { return m_dmMessages; }
QObject *WorkspaceController::voice() const { return nullptr; }

VoiceRosterModel *WorkspaceController::rosterFor(const QString &roomId) const
{
    return m_rosters->roster(roomId);
}

bool WorkspaceController::isOnline(const QString &userId) const
{
    return isOwnId(userId) || m_onlineUserIds.contains(userId);
}

QString WorkspaceController::userId() const { return m_user.id; }
QString WorkspaceController::username() const { return m_user.username; }
bool WorkspaceController::channelsLoaded() const { return m_channelsLoaded; }

int WorkspaceController::ownedCount() const
{
    const QList<ChannelSummary> &channels = m_railEntries->rows();
    return int(std::count_if(channels.cbegin(), channels.cend(),
                             [this](const ChannelSummary &c) { return isOwnId(c.ownerId); }));
}

bool WorkspaceController::canCreateChannel() const { return ownedCount() < 2; }
QString WorkspaceController::selectedChannelId() const { return m_selectedChannelId; }
bool WorkspaceController::hasChannelDetail() const { return m_detail.has_value(); }
QString WorkspaceController::channelDetailId() const { return m_detail ? m_detail->id : QString(); }
QString WorkspaceController::channelName() const { return m_detail ? m_detail->name : QString(); }

QString WorkspaceController::myRole() const
{
    const Member *me = findMember(m_user.id);
    return me ? me->role : QString();
}

bool WorkspaceController::isOwner() const { return m_detail && isOwnId(m_detail->ownerId); }

bool WorkspaceController::canManage() const
{
    const QString role = myRole();
    return isOwner() || role == u"admin" || role == u"owner";
}

int WorkspaceController::roomCount() const { return m_detail ? int(m_detail->rooms.size()) : 0; }
QString WorkspaceController::selectedRoomId() const { return m_selectedRoomId; }
bool WorkspaceController::hasSelectedRoom() const { return findRoom(m_selectedRoomId); }

QString WorkspaceController::selectedRoomName() const
{
    const Room *room = findRoom(m_selectedRoomId);
    return room ? room->name : QString();
}

QString WorkspaceController::selectedRoomKind() const
{
    const Room *room = findRoom(m_selectedRoomId);
    return room ? room->kind : QString();
}

bool WorkspaceController::selectedRoomIsVoice() const
{
    const Room *room = findRoom(m_selectedRoomId);
    return room && room->isVoice();
}

bool WorkspaceController::hasActiveDm() const { return m_activeDm.has_value(); }
QString WorkspaceController::activeDmId() const { return m_activeDm ? m_activeDm->id : QString(); }

QString WorkspaceController::activeDmPeerId() const
{
    return m_activeDm ? m_activeDm->peerId : QString();
}

QString WorkspaceController::activeDmPeerUsername() const
{
    return m_activeDm ? m_activeDm->peerUsername : QString();
}

QString WorkspaceController::connectedVoiceRoomId() const { return {}; }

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

QString WorkspaceController::draft() const { return m_draft; }
QString WorkspaceController::dmDraft() const { return m_dmDraft; }
QString WorkspaceController::nameDraft() const { return m_nameDraft; }
QString WorkspaceController::joinCode() const { return m_joinCode; }
QString WorkspaceController::newRoomKind() const { return m_newRoomKind; }
QString WorkspaceController::dialog() const { return m_dialog; }
QString WorkspaceController::inviteCode() const { return m_inviteCode.value_or(QString()); }
bool WorkspaceController::hasInviteCode() const { return m_inviteCode.has_value(); }
bool WorkspaceController::busy() const { return m_busyRuns > 0; }
QString WorkspaceController::error() const { return m_error; }
QString WorkspaceController::errorLine() const { return m_error; }
QString WorkspaceController::typingUserId() const { return m_typingUserId; }
QString WorkspaceController::typingUsername() const { return m_typingUsername; }
QString WorkspaceController::memberMenuId() const { return m_memberMenu ? m_memberMenu->id : QString(); }

QString WorkspaceController::memberMenuUsername() const
{
    return m_memberMenu ? m_memberMenu->username : QString();
}

QString WorkspaceController::memberMenuRole() const
{
    return m_memberMenu ? m_memberMenu->role : QString();
}

} // namespace zarimok
