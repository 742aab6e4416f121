#include "DropBlocker.h"

#include <QDropEvent>

namespace zarimok {

bool DropBlocker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Refusing the enter tells the source that nothing may be dropped here.
        static_cast<QDropEvent *>(event)->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    case QEvent::DragLeave:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace zarimok
