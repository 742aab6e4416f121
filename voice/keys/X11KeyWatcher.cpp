/*
 * Listens to raw XInput 2 key events on an X connection of its own and reports the bound keys,
 * whatever window has the focus. open sets up the connection and the event selection, and a socket
 * notifier then calls readEvents, which passes keycodes to keyDown and keyUp. bind translates key
 * texts into keycodes in advance, so matching an event needs no further lookup. m_held follows
 * every key, bound or not, because modifiers are judged from it.
 */
#include "X11KeyWatcher.h"

#include "KeyNames.h"
#include "KeysLog.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <algorithm>

namespace zarimok {

// Returns null when there is no display or no XInput 2. On success the new object owns the
// connection and closes it in its destructor.
std::unique_ptr<X11KeyWatcher> X11KeyWatcher::open(QObject *parent)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2; // raw events reach every client on the root window since 2.1
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        qCInfo(lcKeys) << "the X server has no XInput 2: keys work in our window only";
        XCloseDisplay(display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // The mask only points at bits, so the two event types can still be set after it is built.
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // Xlib buffers requests; without the flush the selection could stay unsent and no event would
    // arrive.
    XFlush(display);
    return std::unique_ptr<X11KeyWatcher>(new X11KeyWatcher(display, opcode, parent));
}

X11KeyWatcher::X11KeyWatcher(Display *display, int opcode, QObject *parent)
    : GlobalKeySource(parent)
    , m_display(display)
    , m_opcode(opcode)
    , m_notifier(new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyWatcher::readEvents);
}

X11KeyWatcher::~X11KeyWatcher()
{
    // The notifier watches the connection's descriptor, so it has to go before the display is
    // closed.
    delete m_notifier;
    XCloseDisplay(m_display);
}

// Keysyms that the current keyboard layout has no key for are left out, so the list can be empty.
QList<int> X11KeyWatcher::keycodesOf(std::initializer_list<unsigned long> keysyms) const
{
    QList<int> codes;
    for (const unsigned long keysym : keysyms) {
        if (const int code = XKeysymToKeycode(m_display, keysym))
            codes.append(code);
    }
    return codes;
}

void X11KeyWatcher::bind(const QHash<QString, QString> &keys)
{
    // m_held is left alone, so a modifier already held down during a rebind still counts for the
    // new bindings.
    m_bindings.clear();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const std::optional<QKeyCombination> key = keyFromText(it.value());
        const unsigned long keysym = key ? x11Keysym(key->key()) : 0;
        // Keycode 0 means that no key on this keyboard produces the keysym; such a binding is
        // skipped and the others still work.
        const int keycode = keysym ? XKeysymToKeycode(m_display, keysym) : 0;
        if (!keycode) {
            if (!it.value().isEmpty())
                qCInfo(lcKeys) << "no X key for" << it.value();
            continue;
        }
        Binding binding{it.key(), keycode, {}, false};
        const Qt::KeyboardModifiers modifiers = key->keyboardModifiers();
        // Each required modifier adds one group holding its left and right keycodes, and keyDown
        // wants one held key from every group. Ctrl+Shift+M therefore gets two groups.
        if (modifiers & Qt::ControlModifier)
            binding.modifiers.append(keycodesOf({XK_Control_L, XK_Control_R}));
        if (modifiers & Qt::ShiftModifier)
            binding.modifiers.append(keycodesOf({XK_Shift_L, XK_Shift_R}));
        if (modifiers & Qt::AltModifier)
            binding.modifiers.append(keycodesOf({XK_Alt_L, XK_Alt_R}));
        if (modifiers & Qt::MetaModifier)
            binding.modifiers.append(keycodesOf({XK_Super_L, XK_Super_R}));
        m_bindings.append(binding);
    }
}

// Drains the whole queue: Xlib may have read several events from the socket at once, and the
// notifier wouldn't fire again for those already in memory.
void X11KeyWatcher::readEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie *cookie = &event.xcookie;
        // Only after XGetEventData succeeds is there data to free, so skipping the event here
        // leaks nothing.
        if (cookie->type != GenericEvent || cookie->extension != m_opcode ||
            !XGetEventData(m_display, cookie))
            continue;
        const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
        if (cookie->evtype == XI_RawKeyPress)
            keyDown(raw->detail);
        else if (cookie->evtype == XI_RawKeyRelease)
            keyUp(raw->detail);
        XFreeEventData(m_display, cookie);
    }
}

// The modifiers have to be down before the key: with Ctrl+M bound, pressing M and then Ctrl
// reports nothing. Additional modifiers don't matter, so Ctrl+Shift+M also triggers that binding.
void X11KeyWatcher::keyDown(int keycode)
{
    // Auto-repeat arrives as more presses of a key already down.
    if (m_held.contains(keycode))
        return;
    m_held.insert(keycode);
    for (Binding &binding : m_bindings) {
        if (binding.down || binding.keycode != keycode)
            continue;
        const bool modifiersHeld = std::all_of(
            binding.modifiers.begin(), binding.modifiers.end(), [this](const QList<int> &codes) {
                // An empty group never matches, so a binding whose modifier has no key on this
                // keyboard stays silent.
                return std::any_of(codes.begin(), codes.end(),
                                   [this](int code) { return m_held.contains(code); });
            });
        if (!modifiersHeld)
            continue;
        binding.down = true;
        Q_EMIT pressed(binding.id);
    }
}

// Only the main key ends a binding. Letting go of Ctrl in Ctrl+M changes nothing until M comes up,
// and a binding that was never reported as pressed gets no release.
void X11KeyWatcher::keyUp(int keycode)
{
    m_held.remove(keycode);
    for (Binding &binding : m_bindings) {
        if (binding.down && binding.keycode == keycode) {
            binding.down = false;
            Q_EMIT released(binding.id);
        }
    }
}

} // namespace zarimok
