/*
 * Keeps the fixed list of meme clips, built at first use, and finds one by id.
 */
#include "MemeClips.h"

#include "AssetKeys.h"

namespace zarimok {

const QList<MemeClip> &memeClips()
{
    static const QList<MemeClip> clips{
        {QStringLiteral("karakopek"), QStringLiteral("karakopek"), kKarakopekClipAsset.toString()},
        {QStringLiteral("zirvedek"), QStringLiteral("zirvedek"), kZirvedekClipAsset.toString()},
        {QStringLiteral("saat2"), QStringLiteral("saat2"), kSaat2ClipAsset.toString()},
    };
    return clips;
}

// The pointer leads into the static list, so callers don't own it; an unknown id gives null.
const MemeClip *findMemeClip(const QString &id)
{
    for (const MemeClip &clip : memeClips()) {
        if (clip.id == id)
            return &clip;
    }
    return nullptr;
}

} // namespace zarimok
