/*
 * Turns presses of the assigned keys into a held state for push-to-talk and toggle signals for
 * mute and deafen. reload reads the preferences, makes the platform source when first needed and
 * binds the keys to it. Presses come either from that source or, while it isn't active, from an
 * event filter on the application; both lead to onPressed and onReleased. followFocusedWindow
 * switches between the two whenever the keys or the source's state change.
 */
#include "TalkKeys.h"

#include "KeyNames.h"
#include "KeysLog.h"
#include "PortalShortcuts.h"
#include "X11KeyWatcher.h"
#include "prefs/VoicePrefs.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace zarimok {

std::unique_ptr<GlobalKeySource> TalkKeys::platformSource()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return X11KeyWatcher::open();
    if (platform.startsWith(QLatin1String("wayland")) &&
        QDBusConnection::sessionBus().isConnected())
        return std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus());
    return nullptr;
}

TalkKeys::TalkKeys(QObject *parent, SourceFactory makeSource)
    : QObject(parent)
    , m_makeSource(std::move(makeSource))
{
    // Signals sent during this first reload reach nobody, since nothing can be connected yet; an
    // owner reads isGlobal afterwards.
    reload();
}

TalkKeys::~TalkKeys() = default;

void TalkKeys::reload()
{
    const VoicePrefs prefs = loadVoicePrefs();
    m_keys.clear();
    const std::pair<QString, QString> assigned[] = {
        {pushToTalkId, prefs.pushToTalkKey}, {muteId, prefs.muteKey}, {deafenId, prefs.deafenKey}};
    for (const auto &[id, key] : assigned) {
        // Text that isn't exactly one key press counts as unassigned.
        if (keyFromText(key))
            m_keys.insert(id, key);
    }
    // If the key is unassigned while held down, its release will no longer be reported, so the
    // talk state has to end here.
    if (!m_keys.contains(pushToTalkId))
        setTalkHeld(false);
    if (!m_sourceMade && !m_keys.isEmpty()) {
        // Set even when the factory returns null, so the platform is asked only once.
        m_sourceMade = true;
        m_source = m_makeSource ? m_makeSource() : nullptr;
        if (m_source) {
            connect(m_source.get(), &GlobalKeySource::pressed, this, &TalkKeys::onPressed);
            connect(m_source.get(), &GlobalKeySource::released, this, &TalkKeys::onReleased);
            connect(m_source.get(), &GlobalKeySource::activeChanged, this, [this] {
                followFocusedWindow();
                Q_EMIT globalChanged();
            });
        }
        qCInfo(lcKeys) << (m_source ? "global keys available" : "keys work in our window only");
    }
    if (m_source)
        m_source->bind(m_keys);
    // Comes after bind, because binding may change whether the source is active.
    followFocusedWindow();
    Q_EMIT globalChanged();
}

bool TalkKeys::isGlobal() const
{
    // Before any key is assigned, what the platform would give.
    if (!m_sourceMade)
        return QGuiApplication::platformName() == QLatin1String("xcb");
    return m_source && m_source->isActive();
}

void TalkKeys::followFocusedWindow()
{
    // Our own windows see the keys themselves only while nothing global hears them, so a
    // press is never counted twice.
    const bool wanted = !m_keys.isEmpty() && !(m_source && m_source->isActive());
    // m_filtering mirrors whether the filter is installed, so it is added and removed once per
    // change. qApp is null when no application object exists.
    if (wanted == m_filtering || !qApp)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Returns false on every path: the keys are observed, never consumed, and still reach the focused
// window.
bool TalkKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationStateChange &&
        QGuiApplication::applicationState() != Qt::ApplicationActive) {
        // The key's release will go to another program.
        setTalkHeld(false);
        return false;
    }
    // The filter sees events for every object in the application. A key event goes to the window
    // first and is then passed on inside it, so counting only windows counts each press once.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
        !qobject_cast<QWindow *>(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        const std::optional<QKeyCombination> bound = keyFromText(it.value());
        if (!bound || bound->key() != Qt::Key(key->key()))
            continue;
        // Modifiers are ignored on release: with Ctrl+M bound, letting go of Ctrl before M must
        // still end the hold.
        if (type == QEvent::KeyRelease) {
            onReleased(it.key());
            continue;
        }
        // The keypad flag is dropped so that 5 on the numeric keypad matches a binding to "5". The
        // other modifiers have to match exactly.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == bound->keyboardModifiers())
            onPressed(it.key());
    }
    return false;
}

void TalkKeys::onPressed(const QString &id)
{
    if (id == pushToTalkId)
        setTalkHeld(true);
    else if (id == muteId)
        Q_EMIT muteToggled();
    else if (id == deafenId)
        Q_EMIT deafenToggled();
}

void TalkKeys::onReleased(const QString &id)
{
    if (id == pushToTalkId)
        setTalkHeld(false);
}

// Repeated calls with the same value are silent, so the different paths that end a hold can
// overlap.
void TalkKeys::setTalkHeld(bool held)
{
    if (std::exchange(m_talkHeld, held) != held)
        Q_EMIT talkKeyHeldChanged(held);
}

} // namespace zarimok
