/*
 * Puts text from the views on the application's clipboard, replacing its contents.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zarimok {

void Clipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace zarimok
