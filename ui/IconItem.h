#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QSvgRenderer;

namespace zarimok {

// One packaged line icon, drawn as strokes in `color` and `size` pixels square.
class IconItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    // False when `name` is no packaged icon.
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    explicit IconItem(QQuickItem *parent = nullptr);
    ~IconItem() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    bool isValid() const { return m_valid; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void sizeChanged();
    void strokeWidthChanged();
    void validChanged();

private:
    void reload();

    QString m_name;
    QColor m_color{0xdb, 0xde, 0xe1};
    qreal m_size = 24;
    qreal m_strokeWidth = 2;
    QSvgRenderer *m_renderer = nullptr;
    bool m_valid = false;
};

} // namespace zarimok
