// Makes the hicolor theme's PNG icons from the logo: the rounded square of the window
// icon at each size, with transparent corners.
// Usage: zarimok-icon-sizes <logo> <output folder> <icon name> <size>...
// writes <output folder>/<size>x<size>/apps/<icon name>.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The corner radius of the window icon, as a share of its side (230 of 1024).
constexpr double kCornerShare = 230.0 / 1024.0;

QImage roundedIcon(const QImage &logo, int size)
{
    // Halving first keeps the downscale from skipping source pixels, which a single smooth
    // step from 1024 to 16 would.
    QImage scaled = logo;
    while (scaled.width() >= size * 2)
        scaled = scaled.scaled(scaled.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled = scaled.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    const double radius = kCornerShare * size;
    corners.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(corners);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

int fail(const QString &line)
{
    std::fprintf(stderr, "zarimok-icon-sizes: %s\n", qPrintable(line));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return fail(QStringLiteral("usage: zarimok-icon-sizes <logo> <folder> <name> <size>..."));
    const QImage logo(args.at(1));
    if (logo.isNull() || logo.width() != logo.height())
        return fail(QStringLiteral("%1 is not a square picture").arg(args.at(1)));
    const QDir folder(args.at(2));
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > logo.width())
            return fail(QStringLiteral("bad size %1").arg(args.at(i)));
        const QString sub = QStringLiteral("%1x%1/apps").arg(size);
        if (!folder.mkpath(sub))
            return fail(QStringLiteral("cannot create %1").arg(folder.filePath(sub)));
        const QString path = folder.filePath(sub + u'/' + args.at(3) + QStringLiteral(".png"));
        if (!roundedIcon(logo, size).save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
