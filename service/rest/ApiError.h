#pragma once

#include <QString>
#include <optional>

namespace zarimok {

// The service answered with a status outside 200..299.
struct ApiError
{
    int status = 0;
    // The service's `error` text, or "İstek başarısız" when it gave none.
    QString message;

    friend bool operator==(const ApiError &, const ApiError &) = default;
};

// Any way a request can fail. Only a service error carries text meant for the user; the
// detail of the other kinds is for the diagnostic log.
class ApiFailure
{
public:
    enum class Kind {
        // The service answered with an error status: see apiError().
        Service,
        // No answer: name resolution, connection, TLS or transfer failure.
        Network,
        // The service's certificate did not verify, so nothing was sent or read. Kept apart
        // from Network: the server was reached but cannot be trusted, which the user is told.
        Certificate,
        // An answer that is not JSON, or not the record the operation expects.
        BadReply,
        // The request was never sent because an argument would not fit its path.
        BadRequest,
    };

    static ApiFailure service(ApiError error);
    static ApiFailure network(QString detail);
    static ApiFailure certificate(QString detail);
    // `status` is the HTTP status the body came with, when it is known.
    static ApiFailure badReply(QString detail, int status = 0);
    static ApiFailure badRequest(QString detail);

    Kind kind() const { return m_kind; }
    bool isApiError() const { return m_kind == Kind::Service; }
    // Set only for Kind::Service.
    const std::optional<ApiError> &apiError() const { return m_apiError; }
    // What went wrong, for the log; never shown to the user.
    const QString &detail() const { return m_detail; }
    // The HTTP status of the answer behind the failure: always known for Kind::Service, known
    // for Kind::BadReply when the body was not JSON (a proxy's error page), else 0.
    int status() const { return m_status; }

private:
    ApiFailure(Kind kind, QString detail, std::optional<ApiError> apiError, int status);

    Kind m_kind;
    QString m_detail;
    std::optional<ApiError> m_apiError;
    int m_status = 0;
};

// The one line a view shows for a failure: the service's text for a service error, a generic
// line for everything else.
QString errorText(const ApiFailure &failure);
QString errorText(const ApiError &error);

// Shown for a service error without text of its own.
QString requestFailedText();
// Shown for every failure that is not a service error.
QString somethingWentWrongText();

} // namespace zarimok
