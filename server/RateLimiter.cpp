/*
 * Limits actions per key with token buckets that are topped up lazily from elapsed time, so no
 * timer is needed. Nothing here locks, so calls on one limiter must not overlap.
 */
#include "RateLimiter.h"

#include <algorithm>

namespace zarimok::server {

namespace {

// Past this many keys, the ones back at full are forgotten: they carry no information.
constexpr qsizetype keysBeforePruning = 10'000;

} // namespace

TokenBucket::TokenBucket(double burst, double perSecond)
    : m_burst(burst)
    , m_perSecond(perSecond)
    , m_tokens(burst)
    , m_stamp(std::chrono::steady_clock::now())
{
}

void TokenBucket::refill()
{
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - m_stamp;
    m_stamp = now;
    // With burst 5, rate 0.5 and 3 tokens left, ten seconds give 3 + 5 = 8, capped to 5.
    m_tokens = std::min(m_burst, m_tokens + elapsed.count() * m_perSecond);
}

bool TokenBucket::take()
{
    refill();
    // Fractions accumulate but can't be spent: 0.9 tokens still refuses.
    if (m_tokens < 1)
        return false;
    m_tokens -= 1;
    return true;
}

bool TokenBucket::isEmpty()
{
    refill();
    return m_tokens < 1;
}

bool TokenBucket::isFull()
{
    refill();
    return m_tokens >= m_burst;
}

RateLimiter::RateLimiter(double burst, double perSecond)
    : m_burst(burst)
    , m_perSecond(perSecond)
{
}

// An unknown key gets a full bucket, even from allows(). Use the reference at once, since a later
// insertion may invalidate it.
TokenBucket &RateLimiter::bucket(const QString &key)
{
    auto it = m_buckets.find(key);
    if (it != m_buckets.end())
        return it.value();
    if (m_buckets.size() >= keysBeforePruning)
        m_buckets.removeIf(
            [](QHash<QString, TokenBucket>::iterator entry) { return entry.value().isFull(); });
    return m_buckets.insert(key, TokenBucket(m_burst, m_perSecond)).value();
}

bool RateLimiter::take(const QString &key)
{
    return bucket(key).take();
}

bool RateLimiter::allows(const QString &key)
{
    return !bucket(key).isEmpty();
}

} // namespace zarimok::server
