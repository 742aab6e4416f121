#pragma once

#include "BusyTask.h"
#include "ChannelListModel.h"
#include "GatewayHandlers.h"
#include "MemberListModel.h"
#include "MessageListModel.h"
#include "Records.h"
#include "RoomListModel.h"
#include "VoiceRosterModel.h"
#include "cues/VoiceCues.h"
#include "session/RejoinSchedule.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("session/VoiceSession.h")
#include <functional>
#include <memory>
#include <optional>

namespace zarimok {

class ApiClient;
class GatewayClient;
class LoadedCommunity;
class MediaRoomFactory;
class VoiceAnnouncer;
class VoiceRosters;
class VoiceSession;

// Everything the main screen of a signed-in user shows and does: the communities, the selected
// community with its rooms and members, the open room's messages, the open direct conversation,
// the voice rosters, presence, unread counters, the typing line, the open dialog, the busy flag
// and the error line. It keeps one gateway connection and one voice session for its whole life
// and is the only caller of the REST client for community data. Views read its properties and
// models and call its operations; none of them talks to the service.
//
// Ids are the service's; an empty id stands for "none" throughout.
class WorkspaceController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the session for the signed-in user")

    // Lists, each filled again in place (bind once).
    Q_PROPERTY(zarimok::ChannelListModel *railEntries READ railEntries CONSTANT)
    Q_PROPERTY(zarimok::RoomListModel *textRooms READ textRooms CONSTANT)
    Q_PROPERTY(zarimok::RoomListModel *voiceRooms READ voiceRooms CONSTANT)
    Q_PROPERTY(zarimok::MemberListModel *onlineMembers READ onlineMembers CONSTANT)
    Q_PROPERTY(zarimok::MemberListModel *offlineMembers READ offlineMembers CONSTANT)
    Q_PROPERTY(zarimok::MessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(zarimok::MessageListModel *dmMessages READ dmMessages CONSTANT)

    // The voice session this workspace owns: the stage, the voice bar and the settings dialog
    // read its `session`, `tiles`, `speaking`, `volumes`, `micOn`, `deafened`, `screenOn` and
    // `error`, and call its operations directly. Joining and leaving go through the workspace,
    // which announces them on the gateway.
    Q_PROPERTY(zarimok::VoiceSession *voice READ voice CONSTANT)

    // The signed-in user.
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)

    // Where the user is. All of these change together with `navigationChanged`.
    Q_PROPERTY(bool channelsLoaded READ channelsLoaded NOTIFY navigationChanged)
    Q_PROPERTY(int ownedCount READ ownedCount NOTIFY navigationChanged)
    Q_PROPERTY(bool canCreateChannel READ canCreateChannel NOTIFY navigationChanged)
    Q_PROPERTY(QString selectedChannelId READ selectedChannelId NOTIFY navigationChanged)
    // The loaded detail of the selected community (it may still be the previous community's
    // while a new one loads, or when loading failed).
    Q_PROPERTY(bool hasChannelDetail READ hasChannelDetail NOTIFY navigationChanged)
    Q_PROPERTY(QString channelDetailId READ channelDetailId NOTIFY navigationChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY navigationChanged)
    Q_PROPERTY(QString myRole READ myRole NOTIFY navigationChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY navigationChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY navigationChanged)
    Q_PROPERTY(int roomCount READ roomCount NOTIFY navigationChanged)
    Q_PROPERTY(QString selectedRoomId READ selectedRoomId NOTIFY navigationChanged)
    // The selected room's record, when the detail lists it.
    Q_PROPERTY(bool hasSelectedRoom READ hasSelectedRoom NOTIFY navigationChanged)
    Q_PROPERTY(QString selectedRoomName READ selectedRoomName NOTIFY navigationChanged)
    Q_PROPERTY(QString selectedRoomKind READ selectedRoomKind NOTIFY navigationChanged)
    Q_PROPERTY(bool selectedRoomIsVoice READ selectedRoomIsVoice NOTIFY navigationChanged)
    // The open direct conversation.
    Q_PROPERTY(bool hasActiveDm READ hasActiveDm NOTIFY navigationChanged)
    Q_PROPERTY(QString activeDmId READ activeDmId NOTIFY navigationChanged)
    Q_PROPERTY(QString activeDmPeerId READ activeDmPeerId NOTIFY navigationChanged)
    Q_PROPERTY(QString activeDmPeerUsername READ activeDmPeerUsername NOTIFY navigationChanged)
    // The room of the live voice session, empty when none is live.
    Q_PROPERTY(QString connectedVoiceRoomId READ connectedVoiceRoomId NOTIFY navigationChanged)
    Q_PROPERTY(bool inConnectedVoiceRoom READ inConnectedVoiceRoom NOTIFY navigationChanged)
    Q_PROPERTY(MainArea mainArea READ mainArea NOTIFY navigationChanged)

    // Editable fields of composers and dialogs.
    Q_PROPERTY(QString draft READ draft WRITE setRoomDraft NOTIFY draftChanged)
    Q_PROPERTY(QString dmDraft READ dmDraft WRITE setDmDraft NOTIFY dmDraftChanged)
    Q_PROPERTY(QString nameDraft READ nameDraft WRITE setNameDraft NOTIFY nameDraftChanged)
    Q_PROPERTY(QString joinCode READ joinCode WRITE setJoinCode NOTIFY joinCodeChanged)
    // "TEXT" or "VOICE".
    Q_PROPERTY(QString newRoomKind READ newRoomKind WRITE setNewRoomKind NOTIFY newRoomKindChanged)

    // "", "create-channel", "create-room", "invite", "settings" or "join".
    Q_PROPERTY(QString dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY inviteCodeChanged)
    Q_PROPERTY(bool hasInviteCode READ hasInviteCode NOTIFY inviteCodeChanged)

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The workspace's own error; `errorLine` is what the error line shows: this error, else the
    // voice session's.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY errorChanged)

    // Who is shown as typing in the selected room; empty when nobody.
    Q_PROPERTY(QString typingUserId READ typingUserId NOTIFY typingChanged)
    Q_PROPERTY(QString typingUsername READ typingUsername NOTIFY typingChanged)

    // The member whose action popover is open; empty id when none.
    Q_PROPERTY(QString memberMenuId READ memberMenuId NOTIFY memberMenuChanged)
    Q_PROPERTY(QString memberMenuUsername READ memberMenuUsername NOTIFY memberMenuChanged)
    Q_PROPERTY(QString memberMenuRole READ memberMenuRole NOTIFY memberMenuChanged)

public:
    // What the main column shows: the first that applies, in this order.
    enum class MainArea {
        Loading,    // the community list has not finished loading: "Yükleniyor..."
        Welcome,    // no communities: the welcome view
        DirectChat, // a direct conversation is open
        VoiceStage, // the selected room is the connected voice room
        VoiceHint,  // the selected room is a voice room the user is not connected to
        TextRoom,   // the text room view, also when no room is selected
    };
    Q_ENUM(MainArea)

    struct Options
    {
        // Wall-clock milliseconds, for the spacing of typing notices.
        std::function<qint64()> clock;
        // The media rooms of the voice session; the SDK's when null.
        std::shared_ptr<MediaRoomFactory> mediaRooms;
        // The sounds of the workspace and its voice session; the real ones where empty.
        VoiceCues cues;
        // Makes the voice session's timers; real ones when empty.
        std::function<VoiceTimers()> voiceTimers;
    };

    // Opens the gateway on the service client's origin and loads the community list at once.
    // `api` is not owned and must outlive the controller. The token is a secret: it is never
    // logged and never becomes a property. A new user or token gets a new controller.
    WorkspaceController(User user, QString token, ApiClient *api, QObject *parent = nullptr);
    WorkspaceController(User user, QString token, ApiClient *api, Options options,
                        QObject *parent = nullptr);
    // Closes the gateway and tears the voice session down; no VOICE_LEAVE is sent.
    ~WorkspaceController() override;

    ChannelListModel *railEntries() const;
    RoomListModel *textRooms() const;
    RoomListModel *voiceRooms() const;
    MemberListModel *onlineMembers() const;
    MemberListModel *offlineMembers() const;
    MessageListModel *messages() const;
    MessageListModel *dmMessages() const;
    VoiceSession *voice() const;
    // The roster of one voice room, empty when nobody is listed there.
    Q_INVOKABLE zarimok::VoiceRosterModel *rosterFor(const QString &roomId) const;
    // The user always counts as online.
    Q_INVOKABLE bool isOnline(const QString &userId) const;

    QString userId() const;
    QString username() const;
    QString email() const;

    bool channelsLoaded() const;
    int ownedCount() const;
    bool canCreateChannel() const;
    QString selectedChannelId() const;
    bool hasChannelDetail() const;
    QString channelDetailId() const;
    QString channelName() const;
    QString myRole() const;
    bool isOwner() const;
    bool canManage() const;
    int roomCount() const;
    QString selectedRoomId() const;
    bool hasSelectedRoom() const;
    QString selectedRoomName() const;
    QString selectedRoomKind() const;
    bool selectedRoomIsVoice() const;
    bool hasActiveDm() const;
    QString activeDmId() const;
    QString activeDmPeerId() const;
    QString activeDmPeerUsername() const;
    QString connectedVoiceRoomId() const;
    bool inConnectedVoiceRoom() const;
    MainArea mainArea() const;

    QString draft() const;
    QString dmDraft() const;
    QString nameDraft() const;
    QString joinCode() const;
    QString newRoomKind() const;
    QString dialog() const;
    QString inviteCode() const;
    bool hasInviteCode() const;
    bool busy() const;
    QString error() const;
    QString errorLine() const;
    QString typingUserId() const;
    QString typingUsername() const;
    QString memberMenuId() const;
    QString memberMenuUsername() const;
    QString memberMenuRole() const;

    void setNameDraft(const QString &text);
    void setJoinCode(const QString &text);
    void setNewRoomKind(const QString &kind);

    // Navigation.
    Q_INVOKABLE void selectChannel(const QString &channelId);
    Q_INVOKABLE void selectRoom(const QString &roomId);

    // Dialogs: "create-channel", "create-room" (with the kind of the section, "TEXT" or
    // "VOICE"), "join" or "settings". The invite dialog opens through requestInvite().
    Q_INVOKABLE void openDialog(const QString &kind, const QString &roomKind = QString());
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void submitCreateChannel();
    Q_INVOKABLE void submitCreateRoom();
    Q_INVOKABLE void requestInvite();
    Q_INVOKABLE void submitJoinCode();
    // Puts the stored invite code on the system clipboard.
    Q_INVOKABLE void copyInviteCode();

    // Asks through deleteConfirmationRequested(); the view answers with
    // answerDeleteConfirmation().
    Q_INVOKABLE void deleteSelectedChannel();
    Q_INVOKABLE void answerDeleteConfirmation(bool confirmed);
    Q_INVOKABLE void removeRoom(const QString &roomId);

    // Members, by user id.
    Q_INVOKABLE void toggleMemberMenu(const QString &memberId);
    Q_INVOKABLE void closeMemberMenu();
    // `role` is "admin" or "member".
    Q_INVOKABLE void changeMemberRole(const QString &memberId, const QString &role);
    Q_INVOKABLE void openDmWith(const QString &memberId);

    // Composers.
    Q_INVOKABLE void setRoomDraft(const QString &text);
    Q_INVOKABLE void sendRoomMessage();
    Q_INVOKABLE void setDmDraft(const QString &text);
    Q_INVOKABLE void sendDmMessage();

    // Voice.
    Q_INVOKABLE void joinVoiceRoom(const QString &roomId);
    Q_INVOKABLE void leaveVoiceRoom();
    // Asks everybody in the voice room to play a meme clip; it plays here when the service
    // sends it back.
    Q_INVOKABLE void sendVoiceMeme(const QString &clipId);

    // Signs the user out (the footer button and the settings dialog).
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void navigationChanged();
    void draftChanged();
    void dmDraftChanged();
    void nameDraftChanged();
    void joinCodeChanged();
    void newRoomKindChanged();
    void dialogChanged();
    void inviteCodeChanged();
    void busyChanged();
    void errorChanged();
    void typingChanged();
    void memberMenuChanged();
    // Presence changed: isOnline() may answer differently.
    void presenceChanged();
    // The view asks the user this yes/no question and calls answerDeleteConfirmation().
    void deleteConfirmationRequested(const QString &question);
    void logoutRequested();

private:
    // What the room message load depends on: it runs again whenever one of these changes.
    struct MessagesTrigger
    {
        QString roomId;
        std::optional<QString> kind;

        friend bool operator==(const MessagesTrigger &, const MessagesTrigger &) = default;
    };

    GatewayHandlers gatewayHandlers();

    void loadChannels();
    void loadDetail();
    void loadMessagesWhenTriggered();
    void reloadChannels(const QString &preferredId, const BusyFinish &finish);
    void catchUpAfterReconnect();
    void mergeRoomMessages(const QString &roomId);
    void mergeDmMessages(const QString &conversationId);
    void runBusy(const std::function<void(const BusyFinish &)> &task);

    void onMessage(const Message &message);
    void onTyping(const QString &userId, const QString &username, const QString &roomId);
    void onReady(const QStringList &onlineUserIds);
    void onPresence(const QString &userId, bool online);
    void onVoiceJoin(const VoiceState &state);
    void onVoiceMeme(const QString &clipId);
    void onRoomCreate(const QString &communityId, const Room &room);
    void onRoomDelete(const QString &communityId, const QString &roomId);
    void onDm(const QString &conversationId, const Message &message);

    void setChannels(const QList<ChannelSummary> &channels);
    void setChannelsLoaded();
    void setSelectedChannelId(const QString &channelId);
    void setDetail(const ChannelDetail &detail);
    void clearDetail();
    void keepOrSelectFirstRoom();
    void setSelectedRoomId(const QString &roomId);
    void setActiveDm(const std::optional<DmConversation> &conversation);
    void setDialog(const QString &dialog);
    void setInviteCode(const QString &code);
    void setBusyRuns(int runs);
    void setError(const QString &error);
    void setTypingUser(const QString &userId, const QString &username);
    void setMemberMenu(const std::optional<Member> &member);

    bool isOwnId(const QString &userId) const { return userId == m_user.id; }

    ApiClient *const m_api;
    const Options m_options;
    const User m_user;
    const QString m_token;

    ChannelListModel *const m_railEntries;
    VoiceRosters *const m_rosters;
    LoadedCommunity *const m_community;
    MessageListModel *const m_messages;
    MessageListModel *const m_dmMessages;
    GatewayClient *m_gateway = nullptr;
    VoiceSession *m_voice = nullptr;
    VoiceAnnouncer *m_voiceAnnouncer = nullptr;

    bool m_channelsLoaded = false;
    QString m_selectedChannelId;
    QString m_selectedRoomId;
    MessagesTrigger m_messagesTrigger;
    std::optional<DmConversation> m_activeDm;
    QSet<QString> m_onlineUserIds;
    // READY frames seen on the current gateway: every one after the first is a reconnect.
    int m_readyCount = 0;

    QString m_draft;
    QString m_dmDraft;
    QString m_nameDraft;
    QString m_joinCode;
    QString m_newRoomKind = QStringLiteral("TEXT");
    QString m_dialog;
    std::optional<QString> m_inviteCode;
    QString m_pendingDeleteId;
    int m_busyRuns = 0;
    QString m_error;
    QString m_typingUserId;
    QString m_typingUsername;
    QTimer m_typingTimer;
    qint64 m_lastTypingSentAt = 0;
    std::optional<Member> m_memberMenu;
};

} // namespace zarimok
