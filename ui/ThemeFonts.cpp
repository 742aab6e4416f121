#include "ThemeFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>
#include <QStringList>

Q_LOGGING_CATEGORY(lcThemeFonts, "zarimok.ui.fonts", QtInfoMsg)

using namespace Qt::StringLiterals;

namespace zarimok {

namespace {

constexpr QLatin1StringView packagedFaces[] = {
    QLatin1StringView("NotoSans-Regular.ttf"),  QLatin1StringView("NotoSans-Italic.ttf"),
    QLatin1StringView("NotoSans-Medium.ttf"),   QLatin1StringView("NotoSans-SemiBold.ttf"),
    QLatin1StringView("NotoSans-Bold.ttf"),     QLatin1StringView("NotoSansMono-Regular.ttf"),
    QLatin1StringView("NotoSansMono-Bold.ttf"),
};

// The faces are packaged uncompressed: registered in place, FreeType reads only the pages
// it needs from the program's image, where reading the file would copy every face whole
// onto the heap.
int registerFace(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(path);
    return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
}

} // namespace

bool loadThemeFonts()
{
    static bool loaded = false;
    static bool complete = false;
    if (loaded)
        return complete;
    loaded = true;
    complete = true;

    for (const QLatin1StringView face : packagedFaces) {
        const QString path = u":/qt/qml/Zarimok/Ui/fonts/"_s + face;
        if (registerFace(path) < 0) {
            qCWarning(lcThemeFonts) << "could not register packaged font" << path;
            complete = false;
        }
    }

    // A locally installed "gg sans" wins; otherwise the packaged Noto Sans serves,
    // then the usual sans-serif faces.
    QFont::insertSubstitutions(QString::fromUtf16(themeFontFamily),
                               {u"Noto Sans"_s, u"Helvetica Neue"_s, u"Helvetica"_s, u"Arial"_s});
    QFont::insertSubstitutions(QString::fromUtf16(themeMonoFamily),
                               {u"SFMono-Regular"_s, u"Menlo"_s, u"Monaco"_s, u"Consolas"_s,
                                u"Liberation Mono"_s, u"Courier New"_s, u"Noto Sans Mono"_s});

    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont base(QString::fromUtf16(themeFontFamily));
        base.setPixelSize(16);
        base.setWeight(QFont::Normal);
        base.setStyleHint(QFont::SansSerif);
        base.setHintingPreference(QFont::PreferNoHinting);
        QGuiApplication::setFont(base);
    }
    return complete;
}

} // namespace zarimok
