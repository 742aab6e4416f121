/*
 * Reports mouse presses that hit none of the listed items, by means of an event filter on their
 * window. Changing the items or the active flag goes through one function that works out which
 * window to watch and moves the filter there. Items and window are held by QPointer, so they can
 * be destroyed at any time and then read as null.
 */
#include "stage/PressOutsideWatcher.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace zarimok {

PressOutsideWatcher::~PressOutsideWatcher()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void PressOutsideWatcher::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    watch();
    Q_EMIT activeChanged();
}

QVariantList PressOutsideWatcher::items() const
{
    QVariantList list;
    for (const auto &item : m_items)
        list.append(QVariant::fromValue(item.data()));
    return list;
}

void PressOutsideWatcher::setItems(const QVariantList &items)
{
    m_items.clear();
    // A value that is not a QQuickItem becomes a null entry, which the loops skip.
    for (const QVariant &value : items)
        m_items.append(qobject_cast<QQuickItem *>(value.value<QObject *>()));
    watch();
    Q_EMIT itemsChanged();
}

// The filter sits on the window of the items, and only while there is something to watch.
void PressOutsideWatcher::watch()
{
    QQuickWindow *window = nullptr;
    for (const auto &item : std::as_const(m_items)) {
        // If the items are in different windows, the last one found is watched.
        if (item && item->window())
            window = item->window();
    }
    if (!m_active)
        window = nullptr;
    // Null equals null here, so nothing is done while it stays inactive.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool PressOutsideWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || watched != m_window)
        return false;
    const QPointF scenePosition = static_cast<QMouseEvent *>(event)->scenePosition();
    for (const auto &item : std::as_const(m_items)) {
        // contains expects the item's own coordinates, so the point is mapped for each. A hidden
        // item does not shield the press.
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePosition)))
            return false;
    }
    Q_EMIT pressedOutside();
    return false;
}

} // namespace zarimok
