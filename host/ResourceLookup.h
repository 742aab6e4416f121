#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <variant>

namespace zarimok {

// A packaged resource as served by path.
struct Resource
{
    QByteArray bytes; // plain, decompressed
    QString mediaType;
};

struct ResourceNotFound
{
    QString path; // the request path after decoding, without the leading "/"

    QString message() const { return QStringLiteral("asset not found: ") + path; }
};

using ResourceLookupResult = std::variant<Resource, ResourceNotFound>;

// Answers a request path from the AssetTable. The path loses one trailing
// "/", is percent-decoded (invalid UTF-8 becomes U+FFFD) and loses one
// leading "/"; an empty path means "index.html". The keys tried, in order,
// are "/<path>", "/<path>.html", "/<path>/index.html" and "/index.html".
//
// The views are native Qt Quick, so the table holds only the logo and the
// clips and has no "/index.html": the start-document fallback finds nothing,
// and a path without a resource of its own answers ResourceNotFound rather
// than some unrelated document.
ResourceLookupResult lookupResource(QStringView requestPath);

// Step one of the lookup, exposed for tests and diagnostics.
QString normalizedResourcePath(QStringView requestPath);

// The media type of a resource: from its bytes where they carry a signature
// (JPEG, MP4), else from the key's extension.
QString mediaTypeOf(QStringView key, const QByteArray &bytes);

} // namespace zarimok
