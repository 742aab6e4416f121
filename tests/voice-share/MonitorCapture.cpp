/*
 * Feeds a share consumer from two event-loop sources: an audio input passes on the sound that has
 * come in, and a timer passes the same grey picture about thirty times a second. Both load the
 * consumer afresh for each delivery, so it can be set or cleared while the capture runs. Without a
 * consumer the sound is still read, and then dropped.
 */
#include "MonitorCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace zarimok::test {

namespace {

const QSize kPictureSize(320, 180);

} // namespace

MonitorCapture::~MonitorCapture()
{
    stop();
}

void MonitorCapture::start(const DisplayCaptureRequest &)
{
    // Stays null when no input has the wanted description; of several matches the last one wins.
    QAudioDevice device;
    for (const QAudioDevice &input : QMediaDevices::audioInputs()) {
        if (input.description() == m_device)
            device = input;
    }
    if (device.isNull()) {
        // Queued, so that the signal comes only after start() has returned.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("no such device")); },
            Qt::QueuedConnection);
        return;
    }
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_source = new QAudioSource(device, format, this);
    // 20 ms at 48 kHz in mono 16-bit is 960 samples, 1920 bytes.
    m_source->setBufferSize(int(format.bytesForDuration(20000)));
    m_io = m_source->start();
    connect(m_io, &QIODevice::readyRead, this, &MonitorCapture::readSound);
    m_picture.assign(std::size_t(kPictureSize.width() * kPictureSize.height() * 4), 128);
    m_pictures.setInterval(33);
    connect(&m_pictures, &QTimer::timeout, this, &MonitorCapture::sendPicture);
    m_pictures.start();
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT started(); }, Qt::QueuedConnection);
}

void MonitorCapture::stop()
{
    m_pictures.stop();
    // Null after a failed start or an earlier stop, so the destructor can call this again. The
    // source owns the device behind m_io, so both pointers are cleared together.
    if (m_source) {
        m_source->stop();
        delete m_source;
        m_source = nullptr;
        m_io = nullptr;
    }
}

void MonitorCapture::readSound()
{
    const QByteArray bytes = m_io->readAll();
    DisplayCaptureConsumer *consumer = m_consumer.load();
    if (consumer && bytes.size() >= 2)
        consumer->audioChunk({reinterpret_cast<const std::int16_t *>(bytes.constData()),
                              int(bytes.size() / 2), 48000, 1});
}

void MonitorCapture::sendPicture()
{
    if (DisplayCaptureConsumer *consumer = m_consumer.load())
        consumer->videoFrame({m_picture.data(), kPictureSize, kPictureSize.width() * 4, 0});
}

} // namespace zarimok::test
