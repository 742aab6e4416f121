/*
 * Debounces saves: each store replaces the waiting map and restarts a single-shot timer, while
 * timeout, application quit and destruction all end in flush.
 */
#include "prefs/DeferredVolumeSave.h"

#include "prefs/VoicePrefs.h"

#include <QCoreApplication>

namespace zarimok {

DeferredVolumeSave::DeferredVolumeSave(QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietTime);
    connect(&m_quiet, &QTimer::timeout, this, &DeferredVolumeSave::flush);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DeferredVolumeSave::flush);
}

DeferredVolumeSave::~DeferredVolumeSave()
{
    flush();
}

void DeferredVolumeSave::store(const QJsonObject &volumes)
{
    m_volumes = volumes;
    m_pending = true;
    m_quiet.start();
}

void DeferredVolumeSave::flush()
{
    m_quiet.stop();
    // Reads and clears the flag in one step, so a second flush, such as the destructor's after
    // quit, writes nothing.
    if (!std::exchange(m_pending, false))
        return;
    // Merged over a fresh load like every save, so a device chosen meanwhile stays.
    saveVoicePrefs({.volumes = m_volumes});
}

} // namespace zarimok
