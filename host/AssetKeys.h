#pragma once

#include <QStringView>

namespace zarimok {

// Keys of the packaged resources, exactly as the views name them.
inline constexpr QStringView kLogoAsset = u"/assets/logo-RZ0u6W-1.png";
inline constexpr QStringView kJoinClipAsset = u"/assets/zarim-BejvWWH_.mp4";
inline constexpr QStringView kKarakopekClipAsset = u"/assets/karakopek-Brodx88U.mp4";
inline constexpr QStringView kZirvedekClipAsset = u"/assets/zirvedek-BDP0hEZX.mp4";
inline constexpr QStringView kSaat2ClipAsset = u"/assets/saat2-DkV6boVx.mp4";

} // namespace zarimok
