#pragma once

#include <QString>

namespace zarimok {

// The lines a failed media connection shows the user; the SDK's own words go to the log.
inline QString mediaUnreachableText()
{
    return QStringLiteral("Ses sunucusuna ulaşılamadı");
}

inline QString mediaRefusedText()
{
    return QStringLiteral("Ses izni alınamadı");
}

} // namespace zarimok
