#include "WaveBars.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>
#include <memory>

namespace zarimok {

namespace {

constexpr qreal kBarWidth = 5;
constexpr qreal kGap = 6;
constexpr qreal kRowHeight = 56;
constexpr qreal kRestingHeight = 16;
constexpr qreal kLow = 12;
constexpr qreal kHigh = 48;
constexpr qint64 kPeriodMs = 1200;
constexpr qint64 kStaggerMs = 80;
const QColor kTop(0x8b, 0x7c, 0xff);
const QColor kBottom(0x00, 0xa8, 0xfc);

// Ease in and out as cubic-bezier(0.42, 0, 0.58, 1).
const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

// Heights are drawn to a quarter pixel: a smaller change shows nothing.
qreal quantized(qreal height)
{
    return std::round(height * 4) / 4;
}

// One bar of a given height, its gradient spanning its own height, standing on the bottom
// edge of a picture as tall as the row.
QImage paintedBar(qreal height, qreal ratio)
{
    QImage picture(QSize(int(std::ceil(kBarWidth * ratio)), int(std::ceil(kRowHeight * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF rect(0, kRowHeight - height, kBarWidth, height);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, kTop);
    gradient.setColorAt(1, kBottom);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect, kBarWidth / 2, kBarWidth / 2);
    return picture;
}

// The row's picture, replaced whenever a bar has moved. One picture rather than one per bar:
// the software scene graph then repaints one rectangle, which everything beneath it copies
// from in a single pass, rather than a region of 18 slivers that makes each of them work
// through its whole height.
class WaveNode : public QSGNode
{
public:
    explicit WaveNode(QQuickWindow *window)
        : m_image(window->createImageNode())
    {
        // Shown at its own size: copied, never smoothed.
        m_image->setFiltering(QSGTexture::Nearest);
        appendChildNode(m_image);
    }

    void show(QSGTexture *texture, const QRectF &rect)
    {
        m_image->setTexture(texture);
        m_image->setRect(rect);
        m_texture.reset(texture);
    }

private:
    QSGImageNode *m_image;
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

// Runs on the same animation timer as every other animation of the window, forever.
class WaveBars::Clock : public QAbstractAnimation
{
public:
    explicit Clock(WaveBars *wave)
        : QAbstractAnimation(wave)
        , m_wave(wave)
    {
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int elapsedMs) override { m_wave->advanceTo(elapsedMs); }

private:
    WaveBars *m_wave;
};

WaveBars::WaveBars(QQuickItem *parent)
    : QQuickItem(parent)
    , m_clock(new Clock(this))
{
    setFlag(ItemHasContents, true);
    setImplicitSize(kBars * kBarWidth + (kBars - 1) * kGap, kRowHeight);
    m_heights.fill(kRestingHeight);
}

qreal WaveBars::barHeight(int bar, qint64 elapsedMs)
{
    const qint64 sinceStart = elapsedMs - bar * kStaggerMs;
    if (sinceStart < 0)
        return kRestingHeight;
    const qint64 half = kPeriodMs / 2;
    const qint64 intoCycle = sinceStart % kPeriodMs;
    const qreal rise = intoCycle < half
                           ? easeInOut().valueForProgress(qreal(intoCycle) / half)
                           : easeInOut().valueForProgress(qreal(kPeriodMs - intoCycle) / half);
    return kLow + (kHigh - kLow) * rise;
}

void WaveBars::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    applyRunning();
    Q_EMIT runningChanged();
}

void WaveBars::componentComplete()
{
    QQuickItem::componentComplete();
    m_clock->start();
    applyRunning();
}

void WaveBars::applyRunning()
{
    if (!isComponentComplete())
        return;
    if (m_running && m_clock->state() == QAbstractAnimation::Paused)
        m_clock->resume();
    else if (!m_running && m_clock->state() == QAbstractAnimation::Running)
        m_clock->pause();
}

void WaveBars::advanceTo(qint64 elapsedMs)
{
    bool moved = false;
    for (int bar = 0; bar < kBars; ++bar) {
        const qreal height = quantized(barHeight(bar, elapsedMs));
        if (height != m_heights[size_t(bar)]) {
            m_heights[size_t(bar)] = height;
            moved = true;
        }
    }
    if (moved)
        update();
}

QSGNode *WaveBars::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!window() || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // A bar's picture depends only on its height, which comes in a few hundred quarter-pixel
    // steps: each is painted once, on first use, and then copied into the row.
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSizeF row(implicitWidth(), implicitHeight());
    QImage picture((row * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int bar = 0; bar < kBars; ++bar) {
        const qreal height = m_heights[size_t(bar)];
        QImage &barPicture = m_barPictures[int(height * 4)];
        if (barPicture.isNull() || barPicture.devicePixelRatio() != ratio)
            barPicture = paintedBar(height, ratio);
        painter.drawImage(QPointF(bar * (kBarWidth + kGap), 0), barPicture);
    }
    painter.end();
    auto *node = old ? static_cast<WaveNode *>(old) : new WaveNode(window());
    node->show(window()->createTextureFromImage(picture), QRectF(QPointF(0, 0), row));
    return node;
}

} // namespace zarimok
