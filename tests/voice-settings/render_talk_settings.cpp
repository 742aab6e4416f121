// Renders the voice tab's talking parts to PNG files for a look by eye: the input mode in
// both modes, the key recorder while it waits for a key, the note shown where keys work in
// our window only, the meter's gate mark, and the shortcuts. Run through
// tools/render.sh talk-settings, which gives it an X display and a sound server.
#include "QuickHarness.h"
#include "SavePicture.h"
#include "prefs/VoicePrefs.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int settleMs = 600;

// Scrolls the tab so that the named item is at the top of the visible part.
void scrollTo(QuickHarness &harness, const QString &objectName)
{
    QQuickItem *scroll = harness.item(u"settingsScroll"_s);
    QQuickItem *target = harness.item(objectName);
    if (!scroll || !target)
        return;
    const auto *contentItem = scroll->property("contentItem").value<QQuickItem *>();
    const qreal y = target->mapToItem(contentItem, QPointF(0, 0)).y() - 16;
    const qreal most = scroll->property("contentHeight").toReal() - scroll->height();
    scroll->setProperty("contentY", std::clamp(y, 0.0, std::max(0.0, most)));
}

bool render(const QString &folder, const QString &name, const VoicePrefsPatch &prefs,
            bool globalKeys, const std::function<void(QuickHarness &)> &prepare)
{
    saveVoicePrefs(prefs);
    QuickHarness harness;
    harness.view().resize(1280, 800);
    const QVariantMap properties{{u"user"_s, QVariantMap{{u"username"_s, u"Ayşe Yılmaz"_s},
                                                         {u"email"_s, u"ayse@example.com"_s}}},
                                 {u"channelName"_s, u"Oyun Gecesi"_s},
                                 {u"canDeleteChannel"_s, true},
                                 {u"globalKeys"_s, globalKeys}};
    if (!harness.showModuleFile(u"Voice"_s, u"settings/SettingsDialog.qml"_s, properties)) {
        qCritical().noquote() << "could not show the settings dialog";
        return false;
    }
    prepare(harness);
    return savePicture(harness.view(), folder, name, settleMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Keep the user's own voice preferences out.
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : u"pictures"_s;
    QDir().mkpath(folder);
    bool ok = true;

    ok &= render(folder, u"talk-voice-activity"_s,
                 {.micSensitivity = 0.68, .inputMode = InputMode::VoiceActivity}, true,
                 [](QuickHarness &harness) {
                     if (QQuickItem *button = harness.item(u"micTestButton"_s))
                         harness.click(button);
                     scrollTo(harness, u"inputPicker"_s);
                 });
    ok &= render(folder, u"talk-push-to-talk"_s,
                 {.inputMode = InputMode::PushToTalk, .pushToTalkKey = u"F13"_s}, true,
                 [](QuickHarness &harness) { scrollTo(harness, u"inputModeBox"_s); });
    ok &= render(folder, u"talk-recording-window-only"_s,
                 {.inputMode = InputMode::PushToTalk, .pushToTalkKey = QString()}, false,
                 [](QuickHarness &harness) {
                     scrollTo(harness, u"inputModeBox"_s);
                     if (QQuickItem *recorder = harness.item(u"pushToTalkKeyRecorder"_s)) {
                         const auto buttons = recorder->childItems();
                         for (QQuickItem *child : buttons) {
                             if (child->objectName() == u"keyRecordButton"_s)
                                 harness.click(child);
                         }
                     }
                 });
    ok &= render(
        folder, u"talk-shortcuts"_s,
        {.inputMode = InputMode::VoiceActivity, .muteKey = u"Ctrl+Alt+M"_s, .deafenKey = QString()},
        true, [](QuickHarness &harness) { scrollTo(harness, u"shortcutsBox"_s); });
    return ok ? 0 : 1;
}
