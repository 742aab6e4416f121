/*
 * Finds the LiveKit library on disk, maps it and resolves its C entry points into one table of
 * function pointers that lasts as long as the process. load() is the way in: its first call
 * searches the folders from searchFolders() in order, and the outcome, good or bad, is kept for
 * later callers. The first folder that holds the library file decides the result, so a broken copy
 * there is reported and later folders are not tried.
 */
#include "LiveKitLibrary.h"

#include "LiveKitLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <mutex>

Q_LOGGING_CATEGORY(lcLiveKit, "zarimok.voice.livekit", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLiveKitSdk, "zarimok.voice.livekit.sdk", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLiveKitAudio, "zarimok.voice.livekit.audio", QtInfoMsg)

namespace zarimok::livekit {

namespace {

constexpr auto kStubName = "libnapi-stubs.so";
constexpr auto kLibraryName = "liblivekit_ffi.so";

// dlerror() hands out the latest failure once and then clears it, so call this straight after the
// dl call that failed, before any other.
QString dlText()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// Fills target from the symbol table. A missing symbol leaves target null and names itself in
// error; since loadFrom() chains the calls with &&, the error names the first one missing.
template <typename Fn> bool resolve(void *handle, const char *name, Fn *&target, QString *error)
{
    target = reinterpret_cast<Fn *>(dlsym(handle, name));
    if (!target)
        *error = QStringLiteral("LiveKit library lacks %1").arg(QString::fromLatin1(name));
    return target != nullptr;
}

struct Loaded
{
    LiveKitLibrary library;
    QString error;
    bool ok = false;
};

Loaded loadFrom(const QStringList &folders)
{
    Loaded result;
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(kLibraryName));
        if (!QFileInfo::exists(path))
            continue;
        // The library was built as a Node addon: its napi_* imports must resolve
        // before it can be mapped, so the stubs go first and globally.
        const QByteArray stub = QDir(folder).filePath(QLatin1String(kStubName)).toLocal8Bit();
        if (!dlopen(stub.constData(), RTLD_NOW | RTLD_GLOBAL)) {
            result.error =
                QStringLiteral("LiveKit library stub could not be loaded: %1").arg(dlText());
            return result;
        }
        // RTLD_NOW makes an unresolved import fail here, with a message, rather than at some later
        // call. The handle is not kept, as nothing here unmaps the library and the resolved
        // pointers must stay valid.
        void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.error = QStringLiteral("LiveKit library could not be loaded: %1").arg(dlText());
            return result;
        }
        LiveKitLibrary &lib = result.library;
        result.ok = resolve(handle, "livekit_ffi_initialize", lib.initialize, &result.error) &&
                    resolve(handle, "livekit_ffi_request", lib.request, &result.error) &&
                    resolve(handle, "livekit_ffi_drop_handle", lib.dropHandle, &result.error);
        if (result.ok)
            qCInfo(lcLiveKit) << "loaded" << path;
        return result;
    }
    result.error =
        QStringLiteral("LiveKit library not found in %1").arg(folders.join(QLatin1String(", ")));
    return result;
}

} // namespace

QStringList LiveKitLibrary::searchFolders()
{
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        // An installed program finds its private library folder by the same relative path
        // from bin/ wherever the tree was installed or unpacked; the build tree keeps the
        // folder beside the program.
        folders << QDir::cleanPath(programDir.filePath(QStringLiteral(ZARIMOK_LIVEKIT_INSTALL_DIR)))
                << programDir.filePath(QStringLiteral("livekit"));
    }
#ifdef ZARIMOK_LIVEKIT_BUILD_DIR
    folders << QStringLiteral(ZARIMOK_LIVEKIT_BUILD_DIR);
#endif
    return folders;
}

const LiveKitLibrary *LiveKitLibrary::load(QString *error)
{
    static std::once_flag once;
    static Loaded loaded;
    // Callers arriving together wait for the one search. A failure is remembered too, so a library
    // installed afterwards is found only by a new process.
    std::call_once(once, [] { loaded = loadFrom(searchFolders()); });
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace zarimok::livekit
