#pragma once

#include <QJsonValue>
#include <QString>

namespace zarimok {

// JSON text written the way a browser's JSON writer does, so stored records
// keep their member order and their numbers read back exactly.

// The shortest text that reads back to the same number ("0.68", "1", "1e-7");
// "null" for NaN and the infinities, which JSON cannot carry.
QString jsonNumberText(double value);

// A quoted JSON string; control characters and lone surrogates are escaped.
QString jsonStringText(const QString &value);

// Any JSON value in compact form; object members in the object's own order.
QString jsonValueText(const QJsonValue &value);

} // namespace zarimok
