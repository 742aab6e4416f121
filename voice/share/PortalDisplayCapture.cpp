/*
 * Takes one screen or window capture from the portal's picker to a running picture. start() opens
 * the sound and the portal exchange; once the exchange hands over a PipeWire descriptor and node,
 * streamReady() starts a stream on them with the base's slot. Cancelling, failure and a closed
 * session go through finish() before the matching signal, so a receiver finds the capture already
 * taken down.
 */
#include "PortalDisplayCapture.h"

#include "PipeWireStream.h"
#include "PortalScreenCast.h"

#include <fcntl.h>

namespace zarimok {
namespace {

constexpr uint portalSourceWindow = 2;

} // namespace

PortalDisplayCapture::PortalDisplayCapture(const QDBusConnection &bus, QObject *parent)
    : DisplayCaptureBase(parent)
    , m_bus(bus)
{
}

PortalDisplayCapture::~PortalDisplayCapture()
{
    finish();
}

void PortalDisplayCapture::start(const DisplayCaptureRequest &request)
{
    // m_screenCast is held from here until finish(), so it also marks the capture as taken while
    // the picker is still open.
    if (m_screenCast) {
        Q_EMIT failed(QStringLiteral("a capture is already running"));
        return;
    }
    m_request = request;
    beginAttempt();
    if (request.includeSystemAudio)
        openSound();
    m_screenCast = std::make_unique<PortalScreenCast>(m_bus);
    connect(m_screenCast.get(), &PortalScreenCast::streamReady, this,
            [this](const QDBusUnixFileDescriptor &remote, quint32 nodeId, uint sourceType) {
                // The message keeps its own descriptor: the stream gets a copy it owns.
                streamReady(fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 0), nodeId, sourceType);
            });
    connect(m_screenCast.get(), &PortalScreenCast::cancelled, this, [this] {
        finish();
        Q_EMIT cancelled();
    });
    connect(m_screenCast.get(), &PortalScreenCast::failed, this, [this](const QString &reason) {
        finish();
        Q_EMIT failed(reason);
    });
    connect(m_screenCast.get(), &PortalScreenCast::closed, this, &PortalDisplayCapture::sourceEnded);
    m_screenCast->start();
}

void PortalDisplayCapture::streamReady(int pipeWireFd, quint32 nodeId, uint sourceType)
{
    // fcntl() gives -1 when the descriptor could not be duplicated.
    if (pipeWireFd < 0) {
        finish();
        Q_EMIT failed(QStringLiteral("the PipeWire remote cannot be kept"));
        return;
    }
    setSurface(sourceType == portalSourceWindow ? DisplaySurface::Window : DisplaySurface::Monitor);
    // The handlers carry this attempt's number, so that a late one can be told from those of a
    // newer attempt.
    const quint64 attempt = generation();
    PipeWireStream::Handlers handlers;
    handlers.running = [this, attempt] { postIfCurrent(attempt, [this] { videoRunning(); }); };
    handlers.ended = [this, attempt] { postIfCurrent(attempt, [this] { sourceEnded(); }); };
    handlers.failed = [this, attempt](const QString &reason) {
        postIfCurrent(attempt, [this, reason] {
            finish();
            Q_EMIT failed(reason);
        });
    };
    m_stream = std::make_unique<PipeWireStream>(pipeWireFd, nodeId, m_request.idealFrameRate, slot(),
                                                std::move(handlers));
    m_stream->start();
}

void PortalDisplayCapture::sourceEnded()
{
    // Read before finish() takes the capture down: the answer decides between ended() and
    // failed().
    const bool wasRunning = isRunning();
    finish();
    if (wasRunning)
        Q_EMIT ended();
    else
        Q_EMIT failed(QStringLiteral("the portal closed the session before the picture ran"));
}

void PortalDisplayCapture::stop()
{
    finish();
}

void PortalDisplayCapture::finish()
{
    // The stream goes first, while the session that feeds it is still open.
    m_stream.reset();
    if (m_screenCast) {
        // This may run inside one of the exchange's own signals: it closes now and goes later.
        m_screenCast->disconnect(this);
        m_screenCast->close();
        // release() leaves the pointer null, so a second finish() skips this block and start() can
        // run again.
        m_screenCast.release()->deleteLater();
    }
    DisplayCaptureBase::finish();
}

} // namespace zarimok
