#pragma once

class QObject;
class QThread;

namespace zarimok {

// The one thread on which every device output renders and feeds its sink,
// so a busy UI thread never starves the sound. Started at first use and
// stopped when the application object goes away.
QThread *audioThread();

// An object living on that thread; whatever is parented to it is deleted on
// the thread before it stops, so no sink outlives the sound system.
QObject *audioThreadRoot();

} // namespace zarimok
