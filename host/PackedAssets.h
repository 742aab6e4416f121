#pragma once

#include <QStringView>
#include <cstddef>
#include <span>

namespace zarimok {

// One entry of the table that tools/pack-assets generates at build time.
struct PackedAsset
{
    QStringView key;                       // absolute path, e.g. "/assets/logo-RZ0u6W-1.png"
    std::span<const unsigned char> packed; // Brotli stream
    std::size_t plainSize;                 // size after decompression
};

std::span<const PackedAsset> packedAssets();

} // namespace zarimok
