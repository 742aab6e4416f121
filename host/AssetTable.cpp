#include "AssetTable.h"

#include "AssetImageProvider.h"
#include "HostLogging.h"
#include "PackedAssets.h"

#include <QBuffer>
#include <QQmlEngine>
#include <brotli/decode.h>

namespace zarimok {

namespace {

const PackedAsset *findEntry(QStringView key)
{
    for (const PackedAsset &entry : packedAssets()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<QByteArray> AssetTable::read(QStringView key)
{
    const PackedAsset *entry = findEntry(key);
    if (!entry)
        return std::nullopt;

    QByteArray plain(qsizetype(entry->plainSize), Qt::Uninitialized);
    size_t decodedSize = entry->plainSize;
    const BrotliDecoderResult result =
        BrotliDecoderDecompress(entry->packed.size(), entry->packed.data(), &decodedSize,
                                reinterpret_cast<uint8_t *>(plain.data()));
    // A stream that decodes to another length than was packed is damaged; handing
    // out a truncated picture or clip would only fail later and less clearly.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry->plainSize) {
        qCWarning(lcHostAssets) << "packaged resource is damaged:" << key;
        return std::nullopt;
    }
    return plain;
}

QStringList AssetTable::keys()
{
    QStringList result;
    for (const PackedAsset &entry : packedAssets())
        result.append(entry.key.toString());
    return result;
}

bool AssetTable::contains(QStringView key)
{
    return findEntry(key) != nullptr;
}

QIODevice *openAsset(QStringView key, QObject *parent)
{
    std::optional<QByteArray> bytes = AssetTable::read(key);
    if (!bytes)
        return nullptr;
    auto *device = new QBuffer(parent);
    device->setData(std::move(*bytes));
    device->open(QIODevice::ReadOnly);
    return device;
}

void installAssetImageProvider(QQmlEngine *engine)
{
    // The engine takes ownership of the provider.
    engine->addImageProvider(QStringLiteral("asset"), new AssetImageProvider);
}

} // namespace zarimok
