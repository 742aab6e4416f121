/*
 * Reads an error reply through Qt's lenient conversions, which turn each wrong type into an empty
 * value.
 */
#include "ErrorBody.h"

namespace zarimok {

using namespace Qt::StringLiterals;

ErrorBody ErrorBody::fromJson(const QJsonValue &value)
{
    return ErrorBody{value.toObject().value("error"_L1).toString()};
}

QJsonObject ErrorBody::toJson() const
{
    return {{u"error"_s, error}};
}

} // namespace zarimok
