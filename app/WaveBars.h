#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace zarimok {

// The sign-in screen's wave: 18 bars, each rising from 12 px to 48 px and back over 1.2 s,
// bar i starting i x 80 ms after the item appears and resting at 16 px until then. One
// clock drives all of them; the row is one small picture, made again only when a bar has
// moved, from bar pictures painted once per height: far cheaper than 18 animated
// rectangles. Stands still while `running` is false.
class WaveBars : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    static constexpr int kBars = 18;

    explicit WaveBars(QQuickItem *parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool running);

    // Bar `bar`'s height `elapsedMs` after the wave appeared.
    static qreal barHeight(int bar, qint64 elapsedMs);

Q_SIGNALS:
    void runningChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    class Clock;

    void advanceTo(qint64 elapsedMs);
    void applyRunning();

    Clock *m_clock;
    bool m_running = true;
    std::array<qreal, kBars> m_heights{};
    // Each bar height's picture, by quarter pixels; used while the scene graph syncs.
    QHash<int, QImage> m_barPictures;
};

} // namespace zarimok
