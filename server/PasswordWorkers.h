#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <optional>

namespace zarimok::server {

// Password hashing and checking on a few threads of their own, so the event loop keeps
// serving everyone else. The queue is bounded: when it is full the work is refused at once
// (no value) rather than waiting behind a flood.
class PasswordWorkers
{
public:
    PasswordWorkers(int threads, int queueMax);
    ~PasswordWorkers();
    PasswordWorkers(const PasswordWorkers &) = delete;
    PasswordWorkers &operator=(const PasswordWorkers &) = delete;

    // The new hash; empty when hashing failed.
    std::optional<QFuture<QByteArray>> hash(const QString &password);
    // Whether the password matches. An empty `storedHash` (no such account) is checked against
    // a decoy, so an unknown e-mail costs what a wrong password costs.
    std::optional<QFuture<bool>> verify(const QString &password, const QByteArray &storedHash);

private:
    template <typename Result, typename Work> std::optional<QFuture<Result>> submit(Work work);

    QThreadPool m_pool;
    std::atomic<int> m_inFlight{0};
    const int m_queueMax;
};

} // namespace zarimok::server
