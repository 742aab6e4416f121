#pragma once

#include "ApiError.h"

#include <functional>
#include <utility>
#include <variant>

namespace zarimok {

// The outcome of one request: exactly one of a value or a failure.
template <typename T> class ApiResult
{
public:
    ApiResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    ApiResult(ApiFailure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    // Only when !ok().
    const ApiFailure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, ApiFailure> m_state;
};

// The value of a successful request whose reply is not read.
struct Ack
{
    friend bool operator==(const Ack &, const Ack &) = default;
};

template <typename T> using ApiCallback = std::function<void(const ApiResult<T> &)>;

} // namespace zarimok
