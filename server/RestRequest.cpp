/*
 * Reads a request's body as JSON and picks text fields from it, giving no value instead of a
 * partial result when something doesn't fit.
 */
#include "RestRequest.h"

#include "ErrorTexts.h"
#include "Validation.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

std::optional<QJsonObject> RestRequest::jsonObject() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON with an array at the top level is turned down as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!isValidUnicode(object))
        return std::nullopt;
    return object;
}

std::optional<QString> textField(const QJsonObject &object, QLatin1StringView name)
{
    // A missing name gives an undefined value, which fails the string test below. An empty string
    // passes it.
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

Allowed<QString> messageContent(const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> content = body ? textField(*body, "content"_L1) : std::nullopt;
    // Bad JSON, a missing field and a field of another type all get this one refusal.
    if (!content)
        return Refusal{400, errors::invalidBody()};
    return *content;
}

} // namespace zarimok::server
