#pragma once

#include <QHash>
#include <QString>
#include <chrono>

namespace zarimok::server {

// A token bucket: up to `burst` actions at once, refilled at `perSecond`.
class TokenBucket
{
public:
    TokenBucket(double burst, double perSecond);

    // Spends one token; false (and nothing spent) when none is left.
    bool take();
    bool isEmpty();
    bool isFull();

private:
    void refill();

    double m_burst;
    double m_perSecond;
    double m_tokens;
    std::chrono::steady_clock::time_point m_stamp;
};

// Token buckets by key (an address, an e-mail, an account).
class RateLimiter
{
public:
    RateLimiter(double burst, double perSecond);

    bool take(const QString &key);
    // Whether the key has a token left, without spending it.
    bool allows(const QString &key);

private:
    TokenBucket &bucket(const QString &key);

    double m_burst;
    double m_perSecond;
    QHash<QString, TokenBucket> m_buckets;
};

} // namespace zarimok::server
