/*
 * Maps a request path to the plain bytes and media type of a packed asset. lookupResource
 * normalizes the path, derives four candidate keys from it and reads the first one that AssetTable
 * contains. The media type is worked out last, because mediaTypeOf looks at the bytes before it
 * falls back on the key's extension. No state is kept here between calls.
 */
#include "ResourceLookup.h"

#include "AssetTable.h"

#include <array>

namespace zarimok {

namespace {

struct ExtensionType
{
    QStringView extension;
    QStringView mediaType;
};

constexpr std::array kExtensionTypes{
    ExtensionType{u"html", u"text/html"},     ExtensionType{u"htm", u"text/html"},
    ExtensionType{u"js", u"text/javascript"}, ExtensionType{u"mjs", u"text/javascript"},
    ExtensionType{u"css", u"text/css"},       ExtensionType{u"json", u"application/json"},
    ExtensionType{u"svg", u"image/svg+xml"},  ExtensionType{u"png", u"image/png"},
    ExtensionType{u"jpg", u"image/jpeg"},     ExtensionType{u"jpeg", u"image/jpeg"},
    ExtensionType{u"gif", u"image/gif"},      ExtensionType{u"webp", u"image/webp"},
    ExtensionType{u"ico", u"image/x-icon"},   ExtensionType{u"mp4", u"video/mp4"},
    ExtensionType{u"mp3", u"audio/mpeg"},     ExtensionType{u"wav", u"audio/wav"},
    ExtensionType{u"ogg", u"audio/ogg"},      ExtensionType{u"woff", u"font/woff"},
    ExtensionType{u"woff2", u"font/woff2"},   ExtensionType{u"ttf", u"font/ttf"},
    ExtensionType{u"txt", u"text/plain"},     ExtensionType{u"wasm", u"application/wasm"},
};

} // namespace

QString normalizedResourcePath(QStringView requestPath)
{
    QStringView path = requestPath;
    // This slash is removed before decoding and the leading one after it, so the two ends treat an
    // encoded slash differently: "/clips%2F" becomes "clips/", while "%2Fclips" becomes "clips".
    if (path.endsWith(u'/'))
        path.chop(1);
    // fromUtf8 turns every invalid sequence into U+FFFD.
    QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8()));
    if (decoded.startsWith(u'/'))
        decoded.remove(0, 1);
    if (decoded.isEmpty())
        decoded = QStringLiteral("index.html");
    return decoded;
}

QString mediaTypeOf(QStringView key, const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    // An MP4 file starts with a four-byte box length that varies, so the signature is looked for
    // at offset 4.
    if (bytes.size() >= 8 && bytes.mid(4, 4) == "ftyp")
        return QStringLiteral("video/mp4");

    const qsizetype slash = key.lastIndexOf(u'/');
    const qsizetype dot = key.lastIndexOf(u'.');
    // A dot counts only in the last segment: in "/v1.2/readme" the dot is at 3 and the slash at 5,
    // so there is no extension. With neither present both are -1 and the test fails too.
    if (dot > slash) {
        const QStringView extension = key.mid(dot + 1);
        for (const ExtensionType &entry : kExtensionTypes) {
            if (extension.compare(entry.extension, Qt::CaseInsensitive) == 0)
                return entry.mediaType.toString();
        }
    }
    return QStringLiteral("application/octet-stream");
}

ResourceLookupResult lookupResource(QStringView requestPath)
{
    const QString path = normalizedResourcePath(requestPath);
    const QString base = u'/' + path;
    const std::array<QString, 4> candidates{base, base + u".html", base + u"/index.html",
                                            QStringLiteral("/index.html")};
    for (const QString &key : candidates) {
        if (!AssetTable::contains(key))
            continue;
        std::optional<QByteArray> bytes = AssetTable::read(key);
        // Leaving the loop keeps a later candidate from answering in place of the entry that was
        // asked for.
        if (!bytes)
            break; // damaged entry, already logged
        Resource resource{std::move(*bytes), {}};
        resource.mediaType = mediaTypeOf(key, resource.bytes);
        return resource;
    }
    return ResourceNotFound{path};
}

} // namespace zarimok
