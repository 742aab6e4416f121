// Renders the member list, the community dialogs and both tabs of the settings dialog to
// PNG files for a look by eye. Run through tools/render.sh dialogs, which gives it an X
// display and a sound server with a null sink and a microphone.
#include "MemberListModel.h"
#include "QuickHarness.h"
#include "SavePicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The modules are linked in as static plugins. Without these imports the QML engine would not find
// their types at run time.
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// One settling time, in milliseconds, handed on with every picture.
constexpr int settleMs = 600;

bool save(QuickHarness &harness, const QString &folder, const QString &name)
{
    return savePicture(harness.view(), folder, name, settleMs);
}

// Makes one picture in a view of its own, so a click or an open menu in one picture cannot show up
// in the next. The order is size, load, prepare, save: `prepare` needs the loaded items, and its
// clicks must come before the picture is taken. Returns false when the file does not load or the
// picture is not saved.
bool render(const QString &folder, const QString &name, const QSize &size, const QString &file,
            const QVariantMap &properties, const std::function<void(QuickHarness &)> &prepare = {})
{
    QuickHarness harness;
    // Sized before loading, so the first layout is already made for the wanted size.
    harness.view().resize(size);
    // `file` starts with its module's folder: "Workspace/..." or "Voice/...".
    if (!harness.showModuleFile(file.section(u'/', 0, 0), file.section(u'/', 1), properties)) {
        qCritical().noquote() << "could not show" << file;
        return false;
    }
    // An empty std::function tests as false, so pictures without a preparation step skip this.
    if (prepare)
        prepare(harness);
    return save(harness, folder, name);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The settings dialog reads and writes the voice preferences: keep the user's own out.
    QStandardPaths::setTestModeEnabled(true);
    // Read from the application object, which has already taken out the options Qt itself
    // understands, such as -platform. The first argument left is the target folder. Without one
    // the pictures go to "pictures" below the working directory.
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : u"pictures"_s;
    QDir().mkpath(folder);
    // Gathered with &=, which does not short-circuit: render() still runs after an earlier
    // failure, so one broken dialog does not cost the remaining pictures.
    bool ok = true;

    // The property map below carries plain pointers to these two models. They live until main
    // ends, longer than any view made in render().
    MemberListModel online;
    MemberListModel offline;
    // Covers the three roles, both values of the flag and a name too long for a list 240 pixels
    // wide.
    online.replaceAll({{{u"u1"_s, u"Ayşe Yılmaz"_s, u"owner"_s}, false},
                       {{u"u2"_s, u"Bora"_s, u"admin"_s}, true},
                       {{u"u3"_s, u"Cem"_s, u"member"_s}, false},
                       {{u"u5"_s, u"Ece çok uzun bir kullanıcı adıyla"_s, u"member"_s}, true}});
    offline.replaceAll(
        {{{u"u4"_s, u"Deniz"_s, u"admin"_s}, false}, {{u"u6"_s, u"Filiz"_s, u"member"_s}, false}});
    // The viewer is u2, an admin who may manage members. The empty openMemberId gives the first
    // picture no popover.
    const QVariantMap members{{u"onlineMembers"_s, QVariant::fromValue(&online)},
                              {u"offlineMembers"_s, QVariant::fromValue(&offline)},
                              {u"userId"_s, u"u2"_s},
                              {u"openMemberId"_s, QString()},
                              {u"canManage"_s, true}};
    const QString memberList = u"Workspace/members/MemberList.qml"_s;
    ok &= render(folder, u"members"_s, {240, 600}, memberList, members);
    // u3 is an online plain member, u2 is the viewer's own row and u4 is in the offline list, so
    // the popover is drawn for three different situations.
    for (const auto &[open, name] : {std::pair{u"u3"_s, u"members-popover-grant"_s},
                                     std::pair{u"u2"_s, u"members-popover-self"_s},
                                     std::pair{u"u4"_s, u"members-popover-offline"_s}}) {
        // Changed on a copy, so the base map keeps its empty openMemberId.
        QVariantMap withPopover = members;
        withPopover[u"openMemberId"_s] = open;
        ok &= render(folder, name, {240, 600}, memberList, withPopover);
    }

    ok &=
        render(folder, u"community-menu"_s, {240, 160}, u"Workspace/views/SidebarHeader.qml"_s,
               {{u"title"_s, u"Oyun Gecesi"_s}, {u"canLeave"_s, true}}, [](QuickHarness &harness) {
                   // The header keeps its own height, with room below it for the menu.
                   harness.root()->setHeight(48);
                   // The menu has no property here that opens it, so it is opened by a click as a
                   // user would do it.
                   if (QQuickItem *button = harness.item(u"communityMenuButton"_s))
                       harness.click(button);
               });

    // The same dialogs at a roomy and a tight window size. The file name suffix keeps the second
    // pass from overwriting the first: "dialog-join" is followed by "dialog-join-small".
    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        const QString suffix = size == QSize(1280, 800) ? QString() : u"-small"_s;
        ok &= render(folder, u"dialog-create-channel"_s + suffix, size,
                     u"Workspace/dialogs/CreateChannelDialog.qml"_s,
                     {{u"nameDraft"_s, QString()}, {u"busy"_s, false}});
        ok &= render(folder, u"dialog-create-channel-too-short"_s + suffix, size,
                     u"Workspace/dialogs/CreateChannelDialog.qml"_s,
                     {{u"nameDraft"_s, u"a"_s}, {u"busy"_s, false}}, [](QuickHarness &harness) {
                         // One letter is below the minimum of two, so Enter brings up the
                         // validation hint instead of submitting, and the hint is what this
                         // picture is for.
                         QQuickItem *field = harness.item(u"nameField"_s);
                         QTest::keyClick(field->window(), Qt::Key_Return);
                     });
        ok &= render(
            folder, u"dialog-create-room"_s + suffix, size,
            u"Workspace/dialogs/CreateRoomDialog.qml"_s,
            {{u"nameDraft"_s, u"genel-sohbet"_s}, {u"roomKind"_s, u"VOICE"_s}, {u"busy"_s, false}});
        ok &= render(folder, u"dialog-invite"_s + suffix, size,
                     u"Workspace/dialogs/InviteDialog.qml"_s,
                     {{u"inviteCode"_s, u"K7QX2M9P"_s}, {u"channelName"_s, u"Oyun Gecesi"_s}});
        ok &= render(folder, u"dialog-join"_s + suffix, size, u"Workspace/dialogs/JoinDialog.qml"_s,
                     {{u"joinCode"_s, QString()}, {u"busy"_s, false}});
        // No server is involved: the refusal is passed in as the `error` property, as the
        // workspace would supply it.
        ok &= render(folder, u"dialog-join-refused"_s + suffix, size,
                     u"Workspace/dialogs/JoinDialog.qml"_s,
                     {{u"joinCode"_s, u"YOK12345"_s},
                      {u"busy"_s, false},
                      {u"error"_s, u"Davet kodu geçersiz"_s}});
        ok &= render(folder, u"dialog-create-room-refused"_s + suffix, size,
                     u"Workspace/dialogs/CreateRoomDialog.qml"_s,
                     {{u"nameDraft"_s, u"   "_s},
                      {u"roomKind"_s, u"TEXT"_s},
                      {u"busy"_s, false},
                      {u"error"_s, u"Oda adı 2 ile 32 karakter arasında olmalı"_s}});
        ok &= render(folder, u"dialog-delete-question"_s + suffix, size,
                     u"Workspace/dialogs/DeleteChannelDialog.qml"_s,
                     {{u"question"_s, u"Bu üst kanal ve tüm odaları silinsin mi?"_s}});
        // The busy state is set from the start, so the picture shows the dialog as it looks while
        // a request is under way.
        ok &= render(folder, u"dialog-join-busy"_s + suffix, size,
                     u"Workspace/dialogs/JoinDialog.qml"_s,
                     {{u"joinCode"_s, u"ABCI2345"_s}, {u"busy"_s, true}});

        const QVariantMap settings{{u"user"_s, QVariantMap{{u"username"_s, u"Ayşe Yılmaz"_s},
                                                           {u"email"_s, u"ayse@example.com"_s}}},
                                   {u"channelName"_s, u"Oyun Gecesi"_s},
                                   {u"canDeleteChannel"_s, true}};
        const QString settingsDialog = u"Voice/settings/SettingsDialog.qml"_s;
        ok &= render(folder, u"settings-voice"_s + suffix, size, settingsDialog, settings);
        // The microphone test is started by its button, which is why the run needs a sound source.
        ok &= render(folder, u"settings-voice-testing"_s + suffix, size, settingsDialog, settings,
                     [](QuickHarness &harness) {
                         if (QQuickItem *button = harness.item(u"micTestButton"_s))
                             harness.click(button);
                     });
        // The dialog opens on the voice tab, so the account tab has to be clicked first.
        ok &= render(folder, u"settings-account"_s + suffix, size, settingsDialog, settings,
                     [](QuickHarness &harness) {
                         if (QQuickItem *tab = harness.item(u"accountTab"_s))
                             harness.click(tab);
                     });
    }
    // A non-zero exit code tells the calling script that at least one picture is missing.
    return ok ? 0 : 1;
}
