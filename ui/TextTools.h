#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The text and avatar rules for QML, which cannot upper-case with Turkish rules itself.
class TextTools : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Reading a family makes sure the packaged faces behind it are registered.
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

public:
    explicit TextTools(QObject *parent = nullptr);

    QString fontFamily() const;
    QString monoFamily() const;

    Q_INVOKABLE QString turkishUpper(const QString &text) const;
    Q_INVOKABLE QString invariantUpper(const QString &text) const;
    Q_INVOKABLE QString initialLetter(const QString &name) const;
    Q_INVOKABLE QColor avatarColor(const QString &name) const;
    Q_INVOKABLE int avatarDotDiameter(qreal avatarSize) const;
};

} // namespace zarimok
