/*
 * Translates keys between Qt's portable text, the text shown to the user, X keysyms and the
 * portal's trigger format. Portable text is the common form: keyText writes it, keyFromText parses
 * it, and portalTrigger builds on that parser. The functions keep no state apart from a constant
 * lookup table.
 */
#include "KeyNames.h"

#include <QHash>
#include <QKeySequence>
#include <X11/keysym.h>
#include <optional>

namespace zarimok {

std::optional<QKeyCombination> keyFromText(const QString &text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Empty text gives a count of 0 and "Ctrl+K, Ctrl+C" a count of 2, so both are turned away
    // here.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return sequence[0];
}

QString keyText(QKeyCombination key)
{
    if (key.key() == Qt::Key(0))
        return {};
    // A modifier pressed alone arrives as a key of its own; returning nothing lets a caller go on
    // waiting for the key that completes the combination.
    switch (key.key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return {};
    default:
        break;
    }
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString keyDisplayName(const QString &text)
{
    return QKeySequence::fromString(text, QKeySequence::PortableText)
        .toString(QKeySequence::NativeText);
}

// Letters map to the lower-case keysym, so Key_C gives XK_c. They have to be handled before the
// Latin-1 range, which contains them too and would return the upper-case code.
unsigned long x11Keysym(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    // Latin-1 keys share their codes with their keysyms.
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return unsigned(key);
    static const QHash<int, unsigned long> named = {
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Page_Up},
        {Qt::Key_PageDown, XK_Page_Down},
        {Qt::Key_CapsLock, XK_Caps_Lock},
        {Qt::Key_NumLock, XK_Num_Lock},
        {Qt::Key_ScrollLock, XK_Scroll_Lock},
        {Qt::Key_Menu, XK_Menu},
    };
    return named.value(key, 0);
}

// Modifiers are added in a fixed order whatever order the text has, so "Ctrl+Alt+T" becomes
// "CTRL+ALT+t".
QString portalTrigger(const QString &text)
{
    const std::optional<QKeyCombination> key = keyFromText(text);
    if (!key)
        return {};
    QString trigger;
    const Qt::KeyboardModifiers modifiers = key->keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier)
        trigger += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier)
        trigger += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier)
        trigger += QStringLiteral("LOGO+");
    // The shortcut format names keys as xkb does, letters in lower case.
    const Qt::Key bare = key->key();
    // Qt's letter codes are the upper-case ones, so the offset from Key_A is applied to a
    // lower-case 'a'.
    if (bare >= Qt::Key_A && bare <= Qt::Key_Z)
        return trigger + QChar(u'a' + (bare - Qt::Key_A));
    return trigger + QKeySequence(bare).toString(QKeySequence::PortableText);
}

} // namespace zarimok
