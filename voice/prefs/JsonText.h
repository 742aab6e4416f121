#pragma once

#include <QJsonValue>
#include <QString>

namespace zarimok {

// JSON text written the way a browser's JSON writer does, so stored numbers read back
// exactly. A record's member order is the caller's: it writes the members one by one.

// The shortest text that reads back to the same number ("0.68", "1", "1e-7");
// "null" for NaN and the infinities, which JSON cannot carry.
QString jsonNumberText(double value);

// A quoted JSON string; control characters and lone surrogates are escaped.
QString jsonStringText(const QString &value);

// Any JSON value in compact form. QJsonObject keeps no insertion order: members come out
// sorted by key.
QString jsonValueText(const QJsonValue &value);

} // namespace zarimok
