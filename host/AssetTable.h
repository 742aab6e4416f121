#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;
class QObject;
class QQmlEngine;

namespace zarimok {

// The packaged resources, stored Brotli-compressed inside the executable and
// decompressed on request. Safe to call from any thread.
class AssetTable
{
public:
    // The plain bytes of the entry with exactly this key, or nothing.
    static std::optional<QByteArray> read(QStringView key);
    static QStringList keys();
    static bool contains(QStringView key);
};

// A read-only device over the plain bytes of an entry (for a media player),
// or nullptr when the key is unknown.
QIODevice *openAsset(QStringView key, QObject *parent = nullptr);

// Makes "image://asset/<key without the leading slash>" show a packaged picture.
void installAssetImageProvider(QQmlEngine *engine);

} // namespace zarimok
