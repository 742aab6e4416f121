/*
 * Guards a completion with a weak pointer to its context, tested only when the outcome arrives.
 */
#include "media/MediaTypes.h"

#include <QPointer>

namespace zarimok {

MediaCallback boundTo(QObject *context, MediaCallback done)
{
    Q_ASSERT(context);
    return [context = QPointer<QObject>(context),
            done = std::move(done)](const MediaOutcome &outcome) {
        if (context && done)
            done(outcome);
    };
}

} // namespace zarimok
