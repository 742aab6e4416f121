#include "PasswordWorkers.h"

#include "Passwords.h"

#include <QPromise>
#include <QSemaphore>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Computed once, on the first check with an empty stored hash, then shared by the workers.
const QByteArray &decoyHash()
{
    static const QByteArray hash = hashPassword(u"decoy-password-never-matches"_s);
    return hash;
}

// Hashing yields to the event loop when the processors are busy, so that a flood of sign-ins
// on a loaded machine still leaves the other requests their answers. Linux sets niceness per
// thread.
void yieldToTheEventLoop()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
}

} // namespace

PasswordWorkers::PasswordWorkers(int threads, int queueMax)
    : m_queueMax(queueMax)
{
    m_pool.setMaxThreadCount(threads);
    // Made on demand, each new thread waits for the memory of those already hashing to be
    // mapped, and the event loop that starts it waits with it: make them all now and keep them.
    m_pool.setExpiryTimeout(-1);
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i) {
        m_pool.start([started, go] {
            yieldToTheEventLoop();
            started->release();
            go->acquire();
        });
    }
    started->acquire(threads);
    go->release(threads);
}

PasswordWorkers::~PasswordWorkers()
{
    // Queued tasks still touch m_inFlight through this, so they must finish before the members go.
    m_pool.waitForDone();
}

template <typename Result, typename Work>
std::optional<QFuture<Result>> PasswordWorkers::submit(Work work)
{
    // fetch_add returns the count before adding, running work included. With a limit of 2, callers
    // seeing 0 and 1 pass; one seeing 2 undoes its increment.
    if (m_inFlight.fetch_add(1) >= m_queueMax) {
        m_inFlight.fetch_sub(1);
        return std::nullopt;
    }
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    m_pool.start([this, promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
        m_inFlight.fetch_sub(1);
    });
    return future;
}

std::optional<QFuture<QByteArray>> PasswordWorkers::hash(const QString &password)
{
    return submit<QByteArray>([password] { return hashPassword(password); });
}

std::optional<QFuture<bool>> PasswordWorkers::verify(const QString &password,
                                                     const QByteArray &storedHash)
{
    return submit<bool>([password, storedHash] {
        return verifyPassword(password, storedHash.isEmpty() ? decoyHash() : storedHash);
    });
}

} // namespace zarimok::server
