#pragma once

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace zarimok::test {

// Returns once everything already queued on this thread (queued calls, Qt.callLater, posted
// events) has run: the later event that proves queued work did, or did not, do something.
inline bool waitForQueuedWork(int timeoutMs = 5000)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *reached; }, timeoutMs);
}

} // namespace zarimok::test
