/*
 * Builds request failures through one factory per kind, so that only a service failure holds an
 * ApiError, and picks the single line a view shows for them.
 */
#include "ApiError.h"

namespace zarimok {

using namespace Qt::StringLiterals;

ApiFailure::ApiFailure(Kind kind, QString detail, std::optional<ApiError> apiError, int status)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_apiError(std::move(apiError))
    , m_status(status)
{
}

ApiFailure ApiFailure::service(ApiError error)
{
    // A 404 gives the detail "HTTP 404"; the service's own text stays in the ApiError and out of
    // the logged detail.
    QString detail = u"HTTP "_s + QString::number(error.status);
    // Copied first because `error` is moved from in the next statement.
    const int status = error.status;
    return ApiFailure(Kind::Service, std::move(detail), std::move(error), status);
}

ApiFailure ApiFailure::network(QString detail)
{
    return ApiFailure(Kind::Network, std::move(detail), std::nullopt, 0);
}

ApiFailure ApiFailure::certificate(QString detail)
{
    return ApiFailure(Kind::Certificate, std::move(detail), std::nullopt, 0);
}

ApiFailure ApiFailure::badReply(QString detail, int status)
{
    return ApiFailure(Kind::BadReply, std::move(detail), std::nullopt, status);
}

ApiFailure ApiFailure::badRequest(QString detail)
{
    return ApiFailure(Kind::BadRequest, std::move(detail), std::nullopt, 0);
}

QString errorText(const ApiFailure &failure)
{
    // Testing for an ApiError is enough to recognise a service failure, as no other factory sets
    // one.
    if (const std::optional<ApiError> &error = failure.apiError())
        return errorText(*error);
    return somethingWentWrongText();
}

QString errorText(const ApiError &error)
{
    return error.message.isEmpty() ? requestFailedText() : error.message;
}

QString requestFailedText()
{
    return u"İstek başarısız"_s;
}

QString somethingWentWrongText()
{
    return u"Bir şeyler ters gitti"_s;
}

} // namespace zarimok
