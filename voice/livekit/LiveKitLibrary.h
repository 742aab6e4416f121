#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace zarimok::livekit {

// The SDK's C entry points, resolved from its library at the first join. The library
// is never loaded at start-up, and a program that never joins never maps it.
struct LiveKitLibrary
{
    using EventCallback = void (*)(const uint8_t *data, size_t length);
    void (*initialize)(EventCallback callback, bool captureLogs, const char *sdk,
                       const char *sdkVersion) = nullptr;
    uint64_t (*request)(const uint8_t *data, size_t length, const uint8_t **response,
                        size_t *responseLength) = nullptr;
    bool (*dropHandle)(uint64_t handle) = nullptr;

    // Loads the library once per process from the installed tree's private library
    // folder, the folder beside the program or the build tree's; later calls answer the
    // same result. On failure the answer is null and error says why.
    static const LiveKitLibrary *load(QString *error);

    // Where the library is looked for, most preferred first.
    static QStringList searchFolders();
};

} // namespace zarimok::livekit
