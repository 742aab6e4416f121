/*
 * Serialises changes of the consumer with deliveries to it. The mutex stays locked during the
 * consumer's call, so a consumer must not call set() from inside one.
 */
#include "ConsumerSlot.h"

namespace zarimok {

void ConsumerSlot::set(DisplayCaptureConsumer *consumer)
{
    const std::lock_guard lock(m_mutex);
    m_consumer = consumer;
}

void ConsumerSlot::deliver(const CapturedVideoFrame &frame)
{
    const std::lock_guard lock(m_mutex);
    if (m_consumer)
        m_consumer->videoFrame(frame);
}

void ConsumerSlot::deliver(const CapturedAudioChunk &chunk)
{
    const std::lock_guard lock(m_mutex);
    if (m_consumer)
        m_consumer->audioChunk(chunk);
}

} // namespace zarimok
