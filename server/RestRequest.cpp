/*
 * Reads request bodies in steps that each give up early: parse to an object, pick a string field,
 * then check the message text.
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
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Checked on the whole object, so handlers reading any field through here get text that passed
    // isValidUnicode.
    if (!isValidUnicode(object))
        return std::nullopt;
    return object;
}

std::optional<QString> textField(const QJsonObject &object, QLatin1StringView name)
{
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::variant<QString, HttpReply> messageContent(const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> content = body ? textField(*body, "content"_L1) : std::nullopt;
    if (!content)
        return HttpReply::error(400, errors::invalidBody());
    // An empty problem means the text is acceptable; otherwise the problem itself becomes the 400
    // reply's text.
    if (const QString problem = messageContentProblem(*content); !problem.isEmpty())
        return HttpReply::error(400, problem);
    return *content;
}

} // namespace zarimok::server
