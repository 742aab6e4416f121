#include "IconSource.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIcon, "zarimok.ui.icon", QtInfoMsg)

using namespace Qt::StringLiterals;

namespace zarimok {

namespace {

const QString iconFolder = u":/qt/qml/Zarimok/Ui/icons/"_s;

QByteArray packagedSvg(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QByteArray svg;
    // Names come from QML; anything but a plain glyph name must not reach the path.
    const bool plainName = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
    QFile file(iconFolder + name + u".svg"_s);
    if (plainName && file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    else
        qCWarning(lcIcon) << "no packaged icon named" << name;
    cache.insert(name, svg);
    return svg;
}

} // namespace

QStringList iconNames()
{
    return {u"chevron-down"_s, u"hash"_s,     u"headphones"_s, u"log-out"_s,    u"maximize-2"_s,
            u"mic"_s,          u"mic-off"_s,  u"minimize-2"_s, u"monitor-up"_s, u"party-popper"_s,
            u"phone-off"_s,    u"plus"_s,     u"settings"_s,   u"signal"_s,     u"trash-2"_s,
            u"user-plus"_s,    u"volume-2"_s, u"volume-x"_s,   u"x"_s};
}

QByteArray iconSvg(const QString &name)
{
    QByteArray svg = packagedSvg(name);
    // The glyphs set their stroke on the root element as currentColor, which a renderer
    // without a surrounding document does not resolve.
    svg.replace("stroke=\"currentColor\"", "stroke=\"#000000\"");
    return svg;
}

} // namespace zarimok
