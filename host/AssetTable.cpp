#include "AssetTable.h"

// Stand-in until the packed table is generated at build time: no entries yet.
namespace zarimok {

std::optional<QByteArray> AssetTable::read(QStringView) { return std::nullopt; }
QStringList AssetTable::keys() { return {}; }
QIODevice *openAsset(QStringView, QObject *) { return nullptr; }
void installAssetImageProvider(QQmlEngine *) {}

} // namespace zarimok
