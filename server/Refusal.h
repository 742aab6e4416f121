#pragma once

#include <QString>
#include <variant>

namespace zarimok::server {

// Why the service will not do what was asked, the same whichever way the request came: REST
// answers `status` with `text` in `error`, the gateway sends `text` in an ERROR frame.
struct Refusal
{
    int status = 400;
    QString text;
};

// What a rule gives: the value it allows, or why it will not.
template <typename T> using Allowed = std::variant<T, Refusal>;

} // namespace zarimok::server
