#include "ConnectFailure.h"

#include "media/MediaFailures.h"

namespace zarimok::livekit {

QString connectFailureText(const QString &sdkError)
{
    // The signalling handshake carries the HTTP status of a grant the server refused.
    static const QLatin1StringView refusals[] = {QLatin1StringView("401"), QLatin1StringView("403"),
                                                 QLatin1StringView("Unauthorized"),
                                                 QLatin1StringView("Forbidden")};
    for (QLatin1StringView refusal : refusals) {
        if (sdkError.contains(refusal, Qt::CaseInsensitive))
            return mediaRefusedText();
    }
    return mediaUnreachableText();
}

} // namespace zarimok::livekit
