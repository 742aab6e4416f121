/*
 * Assembles the identity and window settings, checks them against the packaged resources, and can
 * run such a builder on a thread with its own stack size. Failure travels as the HostConfigError
 * alternative of the result, so a caller must test which alternative it holds before using the
 * configuration.
 */
#include "HostConfig.h"

#include "AssetKeys.h"
#include "AssetTable.h"
#include "HostLogging.h"

#include <QThread>
#include <exception>
#include <memory>
#include <optional>

namespace zarimok {

HostConfigResult buildHostConfig()
{
    HostConfig config;
    config.identity = {
        .productName = QStringLiteral("Zarimok"),
        .version = QStringLiteral(ZARIMOK_VERSION),
        .identifier = QStringLiteral("com.zarimok.app"),
        .organizationName = QStringLiteral("Zarimok"),
        .organizationDomain = QStringLiteral("zarimok.com"),
    };
    config.window = {
        .label = QStringLiteral("main"),
        .title = QStringLiteral("Zarimok"),
        .initialSize = QSize(1280, 800),
        .minimumSize = QSize(900, 600),
        .content = QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/Host/qml/MainWindow.qml")),
    };
    for (QStringView key :
         {kLogoAsset, kJoinClipAsset, kKarakopekClipAsset, kZirvedekClipAsset, kSaat2ClipAsset}) {
        // Only the key's presence is checked. Nothing is decompressed, so a damaged entry shows up
        // when it is first read.
        if (!AssetTable::contains(key)) {
            return HostConfigError{QStringLiteral("the packaged resources lack ") + key.toString()};
        }
    }
    return config;
}

HostConfigResult buildOnConfigThread(const std::function<HostConfigResult()> &builder)
{
    // Written by the worker and read after wait() returns, so it needs no lock.
    std::optional<HostConfigResult> result;
    std::unique_ptr<QThread> thread(QThread::create([&result, &builder] {
        // An exception that left the thread function would end the process, so it becomes an error
        // value here.
        try {
            result = builder();
        } catch (const std::exception &error) {
            result = HostConfigError{QString::fromLocal8Bit(error.what())};
        } catch (...) {
            result = HostConfigError{QStringLiteral("unknown failure")};
        }
    }));
    thread->setObjectName(QStringLiteral("zarimok-config"));
    // The stack size takes effect only if set before start().
    thread->setStackSize(kConfigThreadStackSize);
    thread->start();
    // Blocking is intended: nothing else exists yet that could run meanwhile.
    thread->wait();
    if (!result)
        return HostConfigError{QStringLiteral("the configuration thread could not run")};
    return std::move(*result);
}

} // namespace zarimok
