/*
 * Sends an unchanging grey picture on a timer and leaves the sound, the delivery slot and the
 * state of the attempt to the base class. The sound is opened only when the request asks for
 * system audio.
 */
#include "SystemSoundCapture.h"

namespace zarimok::test {

namespace {

const QSize kPictureSize(320, 180);

} // namespace

SystemSoundCapture::SystemSoundCapture()
    : m_picture(std::size_t(kPictureSize.width() * kPictureSize.height() * 4), 128)
{
    m_pictures.setInterval(33);
    connect(&m_pictures, &QTimer::timeout, this, [this] {
        slot().deliver(
            CapturedVideoFrame{m_picture.data(), kPictureSize, kPictureSize.width() * 4, 0});
    });
}

SystemSoundCapture::~SystemSoundCapture()
{
    stop();
}

void SystemSoundCapture::start(const DisplayCaptureRequest &request)
{
    beginAttempt();
    if (request.includeSystemAudio)
        openSound();
    m_pictures.start();
    videoRunning();
}

void SystemSoundCapture::stop()
{
    m_pictures.stop();
    finish();
}

} // namespace zarimok::test
