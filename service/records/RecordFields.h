#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarimok {

// Identifiers are opaque: they are only compared for equality, used as keys and put into
// request paths. The service may send one as a JSON string or as a JSON integer. A string is
// kept exactly as received. A number whose value is an integer is kept as its canonical
// decimal text (42, 42.0 and 4.2e1 all give "42"), so the same number from REST and from the
// gateway compares equal and goes into a path unchanged. A number with a fraction, or one too
// large to be held exactly, is refused: it cannot be kept without changing its value, and a
// changed identifier would silently name something else. Identifiers are always written back
// as strings.
std::optional<QString> idFromJson(const QJsonValue &value);

// Reads the fields of one record. Each call is a no-op once a field has failed; the first
// failure is written to the caller's error text, e.g. "Room.kind: missing".
class FieldReader
{
public:
    FieldReader(const QJsonValue &value, QLatin1StringView record, QString *error);

    bool ok() const { return m_ok; }
    const QJsonObject &object() const { return m_object; }

    // A needed JSON string.
    void text(QLatin1StringView name, QString &out);
    // A needed identifier.
    void id(QLatin1StringView name, QString &out);
    // An identifier that may be missing or null (then empty); any other value is dropped.
    void optionalId(QLatin1StringView name, QString &out) const;

    // A needed nested record.
    template <typename T> void record(QLatin1StringView name, T &out)
    {
        if (!m_ok)
            return;
        QString inner;
        std::optional<T> decoded = T::fromJson(m_object.value(name), &inner);
        if (!decoded)
            return fail(name, inner);
        out = std::move(*decoded);
    }

    // A needed array of records; one bad element fails the whole record.
    template <typename T> void list(QLatin1StringView name, QList<T> &out);

    void fail(QLatin1StringView name, const QString &why);

private:
    QJsonObject m_object;
    QLatin1StringView m_record;
    QString *m_error = nullptr;
    bool m_ok = true;
};

// Decodes a JSON array whose every element must decode; the first bad element fails the list.
template <typename T, typename Decode>
std::optional<QList<T>> listFromJson(const QJsonValue &value, Decode decode,
                                     QString *error = nullptr)
{
    if (!value.isArray()) {
        if (error)
            *error =
                value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not an array");
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString inner;
        std::optional<T> item = decode(array.at(i), &inner);
        if (!item) {
            if (error)
                *error = u'[' + QString::number(i) + u"] " + inner;
            return std::nullopt;
        }
        out.append(std::move(*item));
    }
    return out;
}

template <typename T>
std::optional<QList<T>> listFromJson(const QJsonValue &value, QString *error = nullptr)
{
    return listFromJson<T>(value, &T::fromJson, error);
}

template <typename T> QJsonArray listToJson(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return array;
}

// The users who are online: an array of identifiers.
std::optional<QStringList> idListFromJson(const QJsonValue &value, QString *error = nullptr);
QJsonArray idListToJson(const QStringList &ids);

template <typename T> void FieldReader::list(QLatin1StringView name, QList<T> &out)
{
    if (!m_ok)
        return;
    QString inner;
    std::optional<QList<T>> decoded = listFromJson<T>(m_object.value(name), &inner);
    if (!decoded)
        return fail(name, inner);
    out = std::move(*decoded);
}

} // namespace zarimok
