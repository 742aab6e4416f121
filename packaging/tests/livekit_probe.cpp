// Loads the LiveKit library the way the client does at its first voice join and prints the
// file it came from. The install check runs it from an installed bin/, where it must find
// the library under the installed tree, not in the build folder.

#include "livekit/LiveKitLibrary.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString error;
    const zarimok::livekit::LiveKitLibrary *library =
        zarimok::livekit::LiveKitLibrary::load(&error);
    if (!library) {
        std::fprintf(stderr, "livekit-probe: %s\n", qPrintable(error));
        return 1;
    }
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(library->initialize), &info) || !info.dli_fname) {
        std::fprintf(stderr, "livekit-probe: the loaded library has no file name\n");
        return 1;
    }
    std::printf("%s\n", info.dli_fname);
    return 0;
}
