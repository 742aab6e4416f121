#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zarimok {

// The body of a reply whose status is outside 200..299.
struct ErrorBody
{
    // The line to show; empty when the service gave none.
    QString error;

    // Never fails: any value that is not an object, and an `error` that is missing, null, not
    // text or empty, all mean "no text". An empty text would show as a blank error line.
    static ErrorBody fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    friend bool operator==(const ErrorBody &, const ErrorBody &) = default;
};

} // namespace zarimok
