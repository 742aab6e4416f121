#pragma once

#include <QByteArray>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

// The voice benchmarks run next to a private PulseAudio daemon with a null sink
// (tests/support/with-pulseaudio.sh). Call first thing in main(): the first time, the
// process starts again inside the wrapper and this never returns; without a sound server it
// prints why nothing was measured and answers 0, the exit status; inside the wrapper it
// answers nothing and the benchmark goes on.
inline std::optional<int> runBesideSoundServer(int argc, char *argv[], const char *what)
{
    if (!qEnvironmentVariableIsSet("ZARIMOK_PULSE_SINK") &&
        !qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::vector<char *> args{const_cast<char *>("bash"),
                                 const_cast<char *>(ZARIMOK_PULSE_WRAPPER)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("bash", args.data());
        std::perror("bash");
        return 1;
    }
    if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP")) {
        std::printf("%s: not measured, no sound server (%s)\n", what,
                    qgetenv("ZARIMOK_PULSE_SKIP").constData());
        return 0;
    }
    return std::nullopt;
}
