#pragma once

// Finding the member list's rows and popover entries on screen, for the view tests.

#include "QuickHarness.h"

#include <QQuickItem>
#include <QStringList>

namespace zarimok::test {

// The items with this name below `from`, through the visual tree (a control's content item
// is not its QObject child).
inline QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &objectName)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        found.append(itemsNamed(child, objectName));
    }
    return found;
}

inline QQuickItem *itemNamed(QQuickItem *from, const QString &objectName)
{
    const QList<QQuickItem *> found = from ? itemsNamed(from, objectName) : QList<QQuickItem *>();
    return found.isEmpty() ? nullptr : found.first();
}

inline QQuickItem *visibleItem(QuickHarness &harness, const QString &objectName)
{
    for (QQuickItem *item : itemsNamed(harness.root(), objectName)) {
        if (item->isVisible())
            return item;
    }
    return nullptr;
}

// The row whose name reads `username`.
inline QQuickItem *memberRow(QuickHarness &harness, const QString &username)
{
    for (QQuickItem *candidate : itemsNamed(harness.root(), QStringLiteral("memberRow"))) {
        QQuickItem *name = itemNamed(candidate, QStringLiteral("memberName"));
        if (name && name->property("text").toString() == username)
            return candidate;
    }
    return nullptr;
}

// The texts of the open popover's entries, in the order the popover may list them.
inline QStringList visiblePopoverEntries(QuickHarness &harness)
{
    QStringList texts;
    QQuickItem *popover = visibleItem(harness, QStringLiteral("memberPopover"));
    if (!popover)
        return texts;
    for (const QString &kind :
         {QStringLiteral("dm"), QStringLiteral("grant"), QStringLiteral("revoke"),
          QStringLiteral("remove"), QStringLiteral("self")}) {
        for (QQuickItem *entry : itemsNamed(popover, QStringLiteral("popoverEntry_") + kind))
            texts.append(entry->property("text").toString());
    }
    return texts;
}

} // namespace zarimok::test
