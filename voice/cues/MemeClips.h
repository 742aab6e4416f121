#pragma once

#include <QList>
#include <QString>

namespace zarimok {

// A clip that anyone in a voice room can play for everybody there.
struct MemeClip
{
    QString id;   // what VOICE_MEME carries
    QString name; // shown in the stage's meme menu
    QString src;  // key in the AssetTable
};

// In menu order.
const QList<MemeClip> &memeClips();
const MemeClip *findMemeClip(const QString &id);

} // namespace zarimok
