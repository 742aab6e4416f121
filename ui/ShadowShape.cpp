#include "ShadowShape.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarimok {

namespace {

constexpr int samplesDown = 8;

double deviationOf(qreal blur)
{
    return std::max(0.01, blur / 2);
}

// The error function, which is within 2e-8 of ±1 beyond ±4: most of a shadow's pixels lie
// that far from one edge or both.
double errorFunction(double x)
{
    return x > 4 ? 1.0 : x < -4 ? -1.0 : std::erf(x);
}

// The shadow along one row of pixels: the Gaussian summed over the box's rows within three
// deviations, each row's part across exact (the error function), down sampled at the middles
// of eight equal steps. What depends only on the row is worked out once for the whole row.
class ShadowRow
{
public:
    ShadowRow(const ShadowShape &shape, double y)
        : m_scale(M_SQRT1_2 / deviationOf(shape.blur))
    {
        const double deviation = deviationOf(shape.blur);
        const double halfWidth = shape.box.width() / 2.0;
        const double halfHeight = shape.box.height() / 2.0;
        const double corner =
            std::clamp(double(shape.corner), 0.0, std::min(halfWidth, halfHeight));
        const double start = std::clamp(-3 * deviation, y - halfHeight, y + halfHeight);
        const double end = std::clamp(3 * deviation, y - halfHeight, y + halfHeight);
        const double step = (end - start) / samplesDown;
        const double norm = 1 / (std::sqrt(2 * M_PI) * deviation);
        for (int i = 0; i < samplesDown; ++i) {
            const double offset = start + step * (i + 0.5);
            // Half the weight: the row's part is a difference of two error functions, halved.
            m_weight[i] =
                0.5 * norm * std::exp(-offset * offset / (2 * deviation * deviation)) * step;
            const double intoCorner = std::min(halfHeight - corner - std::abs(y - offset), 0.0);
            m_reach[i] = halfWidth - corner +
                         std::sqrt(std::max(0.0, corner * corner - intoCorner * intoCorner));
        }
    }

    double at(double x) const
    {
        double sum = 0;
        for (int i = 0; i < samplesDown; ++i)
            sum += m_weight[i] * (errorFunction((x + m_reach[i]) * m_scale) -
                                  errorFunction((x - m_reach[i]) * m_scale));
        return sum;
    }

private:
    double m_scale;
    std::array<double, samplesDown> m_weight{};
    std::array<double, samplesDown> m_reach{};
};

} // namespace

int ShadowShape::margin() const
{
    return int(std::ceil(3 * deviationOf(blur) - 1e-9));
}

double ShadowShape::coverage(QPointF fromCentre) const
{
    return ShadowRow(*this, fromCentre.y()).at(fromCentre.x());
}

double ShadowShape::holeCoverage(QPointF fromCentre) const
{
    if (!hole)
        return 0;
    const QRectF area =
        QRectF(QPointF(-box.width() / 2.0, -box.height() / 2.0), QSizeF(box)).marginsRemoved(*hole);
    if (area.width() <= 0 || area.height() <= 0)
        return 0;
    // The signed distance to the rounded rectangle, antialiased over one pixel.
    const double radius =
        std::clamp(double(holeCorner), 0.0, std::min(area.width(), area.height()) / 2);
    const double x = std::abs(fromCentre.x() - area.center().x()) - (area.width() / 2 - radius);
    const double y = std::abs(fromCentre.y() - area.center().y()) - (area.height() / 2 - radius);
    const double distance =
        std::hypot(std::max(x, 0.0), std::max(y, 0.0)) + std::min(std::max(x, y), 0.0) - radius;
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

QImage ShadowShape::paint(const QColor &color) const
{
    const int edge = margin();
    const QSize size(box.width() + 2 * edge, box.height() + 2 * edge);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const std::array<double, 4> tint{color.alphaF(), color.redF() * color.alphaF(),
                                     color.greenF() * color.alphaF(),
                                     color.blueF() * color.alphaF()};
    // The shadow is symmetric about the box's centre: one quarter is computed and mirrored;
    // the hole need not be.
    const int halfColumns = (size.width() + 1) / 2;
    const int halfRows = (size.height() + 1) / 2;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    for (int row = 0; row < halfRows; ++row) {
        const ShadowRow shadow(*this, row + 0.5 - centre.y());
        const int rows[2] = {row, size.height() - 1 - row};
        for (int column = 0; column < halfColumns; ++column) {
            const double value = shadow.at(column + 0.5 - centre.x());
            const int columns[2] = {column, size.width() - 1 - column};
            for (const int y : rows) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (const int x : columns) {
                    const double shown =
                        value * (1 - holeCoverage(QPointF(x + 0.5, y + 0.5) - centre));
                    const auto level = [shown](double channel) {
                        return int(std::lround(std::clamp(channel * shown, 0.0, 1.0) * 255));
                    };
                    line[x] = qRgba(level(tint[1]), level(tint[2]), level(tint[3]), level(tint[0]));
                }
            }
        }
    }
    return image;
}

int uniformShadowSide(const ShadowShape &shape)
{
    // The middle pixel lies a corner and three deviations inside each edge, neither edge nor
    // corner reaches it, and the hole's edges and corners lie beyond it too.
    double reach = std::max(0.0, shape.corner) + 3 * deviationOf(shape.blur);
    if (const std::optional<QMarginsF> &hole = shape.hole) {
        for (const qreal inset : {hole->left(), hole->top(), hole->right(), hole->bottom()})
            reach = std::max(reach, std::abs(inset) + std::max(0.0, shape.holeCorner) + 1);
    }
    return 2 * int(std::ceil(reach)) + 1;
}

} // namespace zarimok
