/*
 * Runs one capture attempt at a time: it lists the sources on a pool thread, shows the picker,
 * then hands the chosen source to a grabber with its own thread. Work that comes back later is
 * tied to the generation it started under, so results of an attempt already over are dropped.
 * Every way out goes through finish(), before the outcome is signalled.
 */
#include "X11DisplayCapture.h"

#include "SharePicker.h"
#include "SharePickerWindow.h"
#include "X11FrameGrabber.h"

#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace zarimok {

X11DisplayCapture::X11DisplayCapture(QObject *parent)
    : DisplayCaptureBase(parent)
{
}

X11DisplayCapture::~X11DisplayCapture()
{
    finish();
}

void X11DisplayCapture::start(const DisplayCaptureRequest &request)
{
    if (m_busy) {
        // The refusal leaves the running capture and its request untouched.
        Q_EMIT failed(QStringLiteral("a capture is already running"));
        return;
    }
    m_busy = true;
    m_request = request;
    beginAttempt();
    // The sound opens while the user picks, so that the picker knows whether to offer it.
    if (request.includeSystemAudio)
        openSound();

    const auto ownPid = quint32(QCoreApplication::applicationPid());
    QtConcurrent::run([ownPid] { return listX11ShareSources(ownPid); })
        .then(this, [this, attempt = generation()](const std::optional<X11ShareSourceList> &sources) {
            // A listing that returns under another generation must not open a picker.
            if (attempt != generation())
                return;
            if (!sources) {
                finish();
                Q_EMIT failed(QStringLiteral("the X display cannot be opened"));
                return;
            }
            showPicker(sources->screens, sources->windows);
        });
}

void X11DisplayCapture::showPicker(const QList<ShareSource> &screens, const QList<ShareSource> &windows)
{
    m_picker = new SharePicker(this);
    m_picker->setSources(screens, windows);
    // The sound may have opened before the picker existed; later changes arrive through
    // soundAvailabilityChanged().
    m_picker->setAudioAvailable(soundOpen());
    connect(m_picker, &SharePicker::accepted, this, &X11DisplayCapture::pickerAccepted);
    connect(m_picker, &SharePicker::cancelled, this, [this] {
        finish();
        Q_EMIT cancelled();
    });
    m_window = std::make_unique<SharePickerWindow>(m_picker);
    if (!m_window->show()) {
        finish();
        Q_EMIT failed(QStringLiteral("the share picker cannot be shown"));
    }
}

void X11DisplayCapture::soundAvailabilityChanged(bool available)
{
    if (m_picker)
        m_picker->setAudioAvailable(available);
}

void X11DisplayCapture::pickerAccepted()
{
    const std::optional<ShareSource> source = m_picker->selected();
    if (!source)
        return;
    if (!m_picker->shareAudio())
        dropSound();
    // The source was copied out above, since this lets go of the picker.
    closePicker();
    setSurface(source->kind == ShareSource::Kind::Window ? DisplaySurface::Window : DisplaySurface::Monitor);

    const quint64 attempt = generation();
    X11FrameGrabber::Handlers handlers;
    // Handlers can run on the grabber's thread. They post instead of acting directly because
    // finish() destroys the grabber, which joins that thread.
    handlers.running = [this, attempt] { postIfCurrent(attempt, [this] { videoRunning(); }); };
    handlers.ended = [this, attempt] {
        postIfCurrent(attempt, [this] {
            // Read before finish() ends the capture; it decides between ended() and failed().
            const bool wasRunning = isRunning();
            finish();
            if (wasRunning)
                Q_EMIT ended();
            else
                Q_EMIT failed(QStringLiteral("the shared source went away before the capture started"));
        });
    };
    handlers.failed = [this, attempt](const QString &reason) {
        postIfCurrent(attempt, [this, reason] {
            finish();
            Q_EMIT failed(reason);
        });
    };
    m_grabber = std::make_unique<X11FrameGrabber>(*source, m_request.idealFrameRate, slot(), std::move(handlers));
    m_grabber->start();
}

void X11DisplayCapture::stop()
{
    finish();
}

void X11DisplayCapture::closePicker()
{
    // The window goes first because its destructor still uses the picker. The picker may be in the
    // middle of emitting a signal, so it is disconnected and deleted later.
    m_window.reset();
    if (m_picker) {
        m_picker->disconnect(this);
        m_picker->deleteLater();
        m_picker = nullptr;
    }
}

void X11DisplayCapture::finish()
{
    // Joining the grabber's thread first means no frame is delivered while the rest is torn down.
    m_grabber.reset();
    closePicker();
    DisplayCaptureBase::finish();
    m_busy = false;
}

} // namespace zarimok
