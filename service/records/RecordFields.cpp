/*
 * Holds the decoding rules the records share: what counts as an identifier, and how a FieldReader
 * walks one object and keeps its first error. The constructor settles whether there is an object
 * at all, and needed reads then either fill their target or record a failure. The error pointer is
 * borrowed, so the caller's string must outlive the reader; success leaves it untouched.
 */
#include "RecordFields.h"

#include <QVariant>
#include <cmath>

namespace zarimok {

std::optional<QString> idFromJson(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Integer literals are read as exact 64-bit integers; any other number is a double,
        // kept only when its value is an integer that a double holds exactly.
        const QVariant number = value.toVariant();
        // Taken before the double path to keep large integers exact: 9007199254740993 would become
        // 9007199254740992 as a double.
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        // 1.5 fails the trunc() test and 1e300 the limit. The limit also keeps the cast to qint64
        // in range.
        if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) <= exactLimit)
            return QString::number(qint64(d));
    }
    return std::nullopt;
}

FieldReader::FieldReader(const QJsonValue &value, QLatin1StringView record, QString *error)
    : m_object(value.toObject())
    , m_record(record)
    , m_error(error)
{
    if (!value.isObject()) {
        // Needed reads now return at once, so this message is not replaced by "missing" for each
        // field.
        m_ok = false;
        if (m_error)
            *m_error = QString(m_record) + u": not an object";
    }
}

void FieldReader::text(QLatin1StringView name, QString &out)
{
    if (!m_ok)
        return;
    const QJsonValue value = m_object.value(name);
    // Undefined means the key is absent; an explicit null is present and gives "not a string".
    if (!value.isString())
        return fail(name, value.isUndefined() ? QStringLiteral("missing")
                                              : QStringLiteral("not a string"));
    out = value.toString();
}

void FieldReader::id(QLatin1StringView name, QString &out)
{
    if (!m_ok)
        return;
    const QJsonValue value = m_object.value(name);
    std::optional<QString> decoded = idFromJson(value);
    if (!decoded)
        return fail(name, value.isUndefined() ? QStringLiteral("missing")
                                              : QStringLiteral("not an identifier"));
    out = std::move(*decoded);
}

void FieldReader::optionalId(QLatin1StringView name, QString &out) const
{
    // Needs no m_ok test: after a non-object the stored object is empty, so the result is empty
    // too. Unlike the needed reads, it overwrites `out` even when nothing usable is found.
    out = idFromJson(m_object.value(name)).value_or(QString());
}

void FieldReader::fail(QLatin1StringView name, const QString &why)
{
    if (!m_ok)
        return;
    m_ok = false;
    if (m_error)
        *m_error = QString(m_record) + u'.' + QString(name) + u": " + why;
}

std::optional<QStringList> idListFromJson(const QJsonValue &value, QString *error)
{
    const auto decode = [](const QJsonValue &item, QString *why) {
        std::optional<QString> id = idFromJson(item);
        if (!id && why)
            *why = QStringLiteral("not an identifier");
        return id;
    };
    // Uses the overload with a decoder because QString has no fromJson(). The list adds the
    // position: ["a", true] gives "[1] not an identifier".
    return listFromJson<QString>(value, decode, error);
}

QJsonArray idListToJson(const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(id);
    return array;
}

} // namespace zarimok
