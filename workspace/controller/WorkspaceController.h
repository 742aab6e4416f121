#pragma once

#include "BusyTask.h"
#include "ChannelListModel.h"
#include "Composer.h"
#include "Conversations.h"
#include "LoadedCommunity.h"
#include "MemberListModel.h"
#include "MentionCompleter.h"
#include "MentionText.h"
#include "MessageEditing.h"
#include "MessageListModel.h"
#include "Records.h"
#include "RoomListModel.h"
#include "RoomMentions.h"
#include "VoiceRosterModel.h"
#include "cues/VoiceCues.h"
#include "session/RejoinSchedule.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("session/VoiceSession.h")
Q_MOC_INCLUDE("GatewayStatus.h")
Q_MOC_INCLUDE("Membership.h")
Q_MOC_INCLUDE("RoomHistory.h")
#include <functional>
#include <memory>
#include <optional>

namespace zarimok {

class ApiClient;
class GatewayClient;
class GatewayStatus;
class MediaRoomFactory;
class Membership;
class VoiceAnnouncer;
class VoiceRosters;
class VoiceSession;
class WorkspaceGatewayEvents;
class WorkspaceRefresh;
class RoomHistory;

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
    // The paging, unread line and new-message count of the open room's timeline.
    Q_PROPERTY(zarimok::RoomHistory *roomHistory READ roomHistory CONSTANT)
    Q_PROPERTY(zarimok::RoomHistory *dmHistory READ dmHistory CONSTANT)
    Q_PROPERTY(zarimok::MessageListModel *dmMessages READ dmMessages CONSTANT)
    // Editing and deleting the shown messages.
    Q_PROPERTY(zarimok::MessageEditing *editing READ editing CONSTANT)

    // The voice session this workspace owns: the stage, the voice bar and the settings dialog
    // read its `session`, `tiles`, `speaking`, `volumes`, `micOn`, `deafened`, `screenOn` and
    // `error`, and call its operations directly. Joining and leaving go through the workspace,
    // which announces them on the gateway.
    Q_PROPERTY(zarimok::VoiceSession *voice READ voice CONSTANT)
    // The user's direct conversations and their unread counts.
    Q_PROPERTY(zarimok::Conversations *conversations READ conversations CONSTANT)
    // Completes "@" and a member's first letters in the room composer.
    Q_PROPERTY(zarimok::MentionCompleter *mentionCompleter READ mentionCompleter CONSTANT)
    // "Zarimok", or "(N) Zarimok" with N conversations with unread messages plus rooms with an
    // unseen mention of the user.
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY attentionChanged)
    // Whether the gateway connection is up and presence is current.
    Q_PROPERTY(zarimok::GatewayStatus *gatewayStatus READ gatewayStatus CONSTANT)
    // Leaving the selected community and removing its members.
    Q_PROPERTY(zarimok::Membership *membership READ membership CONSTANT)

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

    Q_PROPERTY(Dialog dialog READ dialog NOTIFY dialogChanged)
    // Why the open dialog's own action was refused; empty when it was not. Shown inside that
    // dialog, since the error line lies behind its backdrop.
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogErrorChanged)
    // The question asked before the selected community is deleted; empty while none is asked.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY deleteQuestionChanged)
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

    // The open dialog; at most one is open.
    enum class Dialog {
        NoDialog,
        CreateChannel, // a new community
        CreateRoom,    // a new room in the selected community
        Invite,        // the invite code of the selected community
        Settings,      // voice and account settings
        Join,          // joining a community by invite code
    };
    Q_ENUM(Dialog)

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
        // Whether the user has the window in front, so that arrivals count as read; the
        // application's state when empty.
        std::function<bool()> windowActive;
    };

    // Opens the gateway on the service client's origin and loads the community list at once.
    // `api` is not owned and must outlive the controller. The token is a secret: it is never
    // logged and never becomes a property. A new user or token gets a new controller.
    WorkspaceController(User user, QString token, ApiClient *api, QObject *parent = nullptr);
    WorkspaceController(User user, QString token, ApiClient *api, Options options,
                        QObject *parent = nullptr);
    // Closes the gateway and tears the voice session down; no VOICE_LEAVE is sent.
    ~WorkspaceController() override;

    ChannelListModel *railEntries() const { return m_railEntries; }
    RoomListModel *textRooms() const { return m_community->textRooms(); }
    RoomListModel *voiceRooms() const { return m_community->voiceRooms(); }
    MemberListModel *onlineMembers() const { return m_community->onlineMembers(); }
    MemberListModel *offlineMembers() const { return m_community->offlineMembers(); }
    MessageListModel *messages() const { return m_messages; }
    MessageListModel *dmMessages() const { return m_dmMessages; }
    MessageEditing *editing() const { return m_editing; }
    RoomHistory *roomHistory() const;
    RoomHistory *dmHistory() const;
    VoiceSession *voice() const { return m_voice; }
    GatewayStatus *gatewayStatus() const { return m_gatewayStatus; }
    Membership *membership() const { return m_membership; }
    Conversations *conversations() const { return m_conversations; }
    MentionCompleter *mentionCompleter() const { return m_mentionCompleter; }
    QString windowTitle() const
    {
        return attentionTitle(m_conversations->unreadConversations() + m_mentions->count());
    }
    // Whether a room holds a mention of the user that he has not seen.
    Q_INVOKABLE bool isMentioned(const QString &roomId) const
    {
        return m_mentions->contains(roomId);
    }
    // The roster of one voice room, empty when nobody is listed there.
    Q_INVOKABLE zarimok::VoiceRosterModel *rosterFor(const QString &roomId) const;
    // The user always counts as online.
    Q_INVOKABLE bool isOnline(const QString &userId) const;

    QString userId() const { return m_user.id; }
    QString username() const { return m_user.username; }
    QString email() const { return m_user.email; }

    bool channelsLoaded() const { return m_channelsLoaded; }
    int ownedCount() const;
    bool canCreateChannel() const { return ownedCount() < 2; }
    QString selectedChannelId() const { return m_selectedChannelId; }
    bool hasChannelDetail() const { return m_community->detail().has_value(); }
    QString channelDetailId() const { return m_community->id(); }
    QString channelName() const { return m_community->name(); }
    QString myRole() const { return m_community->roleOf(m_user.id); }
    bool isOwner() const { return hasChannelDetail() && isOwnId(m_community->ownerId()); }
    bool canManage() const;
    int roomCount() const { return m_community->roomCount(); }
    QString selectedRoomId() const { return m_selectedRoomId; }
    bool hasSelectedRoom() const { return selectedRoom() != nullptr; }
    QString selectedRoomName() const;
    QString selectedRoomKind() const;
    bool selectedRoomIsVoice() const;
    bool hasActiveDm() const { return m_activeDm.has_value(); }
    QString activeDmId() const { return m_activeDm ? m_activeDm->id : QString(); }
    QString activeDmPeerId() const { return m_activeDm ? m_activeDm->peerId : QString(); }
    QString activeDmPeerUsername() const
    {
        return m_activeDm ? m_activeDm->peerUsername : QString();
    }
    QString connectedVoiceRoomId() const;
    bool inConnectedVoiceRoom() const
    {
        return selectedRoomIsVoice() && connectedVoiceRoomId() == m_selectedRoomId;
    }
    MainArea mainArea() const;

    QString draft() const { return m_roomComposer->draft(); }
    QString dmDraft() const { return m_dmComposer->draft(); }
    QString nameDraft() const { return m_nameDraft; }
    QString joinCode() const { return m_joinCode; }
    QString newRoomKind() const { return m_newRoomKind; }
    Dialog dialog() const { return m_dialog; }
    QString dialogError() const { return m_dialogError; }
    QString deleteQuestion() const { return m_deleteQuestion; }
    QString inviteCode() const { return m_inviteCode.value_or(QString()); }
    bool hasInviteCode() const { return m_inviteCode.has_value(); }
    bool busy() const { return m_busyRuns > 0; }
    QString error() const { return m_error; }
    QString errorLine() const;
    QString typingUserId() const { return m_typingUserId; }
    QString typingUsername() const { return m_typingUsername; }
    QString memberMenuId() const { return m_memberMenu ? m_memberMenu->id : QString(); }
    QString memberMenuUsername() const { return m_memberMenu ? m_memberMenu->username : QString(); }
    QString memberMenuRole() const { return m_memberMenu ? m_memberMenu->role : QString(); }

    void setNameDraft(const QString &text);
    void setJoinCode(const QString &text);
    void setNewRoomKind(const QString &kind);

    // Navigation.
    Q_INVOKABLE void selectChannel(const QString &channelId);
    // Closes an open conversation; coming back from one to the selected text room fetches
    // that room's messages again, since those that arrived meanwhile only raised its counter.
    Q_INVOKABLE void selectRoom(const QString &roomId);

    // Opens a dialog with its field cleared; CreateRoom takes the kind of the section, "TEXT" or
    // "VOICE". The invite dialog opens through requestInvite().
    Q_INVOKABLE void openDialog(zarimok::WorkspaceController::Dialog kind,
                                const QString &roomKind = QString());
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void submitCreateChannel();
    Q_INVOKABLE void submitCreateRoom();
    Q_INVOKABLE void requestInvite();
    Q_INVOKABLE void submitJoinCode();
    // Puts the stored invite code on the system clipboard.
    Q_INVOKABLE void copyInviteCode();

    // Asks through `deleteQuestion` and deleteConfirmationRequested(); the view answers with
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
    Q_INVOKABLE void setRoomDraft(const QString &text) { m_roomComposer->setDraft(text); }
    Q_INVOKABLE void sendRoomMessage() { m_roomComposer->send(); }
    Q_INVOKABLE void setDmDraft(const QString &text) { m_dmComposer->setDraft(text); }
    Q_INVOKABLE void sendDmMessage() { m_dmComposer->send(); }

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
    void dialogErrorChanged();
    void deleteQuestionChanged();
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
    void attentionChanged();
    // Someone else's direct message or a mention of the user arrived; `replacesEarlier` while
    // an earlier one of the same conversation or room is still unread. `roomName` is empty for
    // a room of a community that is not loaded.
    void directMessageArrived(const QString &conversationId, const QString &senderName,
                              const QString &text, bool replacesEarlier);
    void mentionArrived(const QString &roomId, const QString &roomName, const QString &senderName,
                        const QString &text, bool replacesEarlier);

private:
    // Fetches and stores on the workspace's behalf, through its state setters.
    friend class WorkspaceRefresh;
    // Applies what the gateway pushes, through the same setters.
    friend class WorkspaceGatewayEvents;
    // Membership events and operations, through the same setters.
    friend class Membership;
    // Opens conversations and keeps their counts, through the same setters.
    friend class Conversations;
    friend class RoomMentions;

    // Both write through the gateway, so they are made once it exists.
    void createComposers();
    void runBusy(const std::function<void(const BusyFinish &)> &task);

    void setChannels(const QList<ChannelSummary> &channels);
    void setChannelsLoaded();
    void setSelectedChannelId(const QString &channelId);
    void setDetail(const ChannelDetail &detail);
    void clearDetail();
    void setSelectedRoomId(const QString &roomId);
    void setActiveDm(const std::optional<DmConversation> &conversation);
    void setDialog(Dialog dialog);
    void setDialogError(const QString &error);
    void setDeleteQuestion(const QString &question);
    void setInviteCode(const QString &code);
    void setBusyRuns(int runs);
    void setError(const QString &error);
    void setTypingUser(const QString &userId, const QString &username);
    // Shows the typist for 2500 ms after his latest notice.
    void showTyping(const QString &userId, const QString &username);
    void setOnlineUserIds(const QSet<QString> &userIds);
    void setMemberMenu(const std::optional<Member> &member);

    bool isOwnId(const QString &userId) const { return userId == m_user.id; }
    // The selected room's record, when the loaded detail lists it.
    const Room *selectedRoom() const { return m_community->room(m_selectedRoomId); }

    ApiClient *const m_api;
    const Options m_options;
    const User m_user;
    const QString m_token;

    ChannelListModel *const m_railEntries;
    VoiceRosters *const m_rosters;
    LoadedCommunity *const m_community;
    MessageListModel *const m_messages;
    MessageListModel *const m_dmMessages;
    Conversations *const m_conversations;
    RoomMentions *const m_mentions;
    MentionCompleter *const m_mentionCompleter;
    Composer *m_roomComposer = nullptr;
    Composer *m_dmComposer = nullptr;
    MessageEditing *m_editing = nullptr;
    const std::unique_ptr<WorkspaceRefresh> m_refresh;
    const std::unique_ptr<WorkspaceGatewayEvents> m_gatewayEvents;
    GatewayClient *m_gateway = nullptr;
    VoiceSession *m_voice = nullptr;
    VoiceAnnouncer *m_voiceAnnouncer = nullptr;
    GatewayStatus *m_gatewayStatus = nullptr;
    Membership *m_membership = nullptr;

    bool m_channelsLoaded = false;
    QString m_selectedChannelId;
    QString m_selectedRoomId;
    std::optional<DmConversation> m_activeDm;
    QSet<QString> m_onlineUserIds;

    QString m_nameDraft;
    QString m_joinCode;
    QString m_newRoomKind = QStringLiteral("TEXT");
    Dialog m_dialog = Dialog::NoDialog;
    QString m_dialogError;
    QString m_deleteQuestion;
    std::optional<QString> m_inviteCode;
    QString m_pendingDeleteId;
    int m_busyRuns = 0;
    QString m_error;
    QString m_typingUserId;
    QString m_typingUsername;
    QTimer m_typingTimer;
    std::optional<Member> m_memberMenu;
};

} // namespace zarimok
