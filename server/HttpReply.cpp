/*
 * Builds failure replies from a status and a text, with ErrorBody supplying the JSON.
 */
#include "HttpReply.h"

#include "Records.h"

namespace zarimok::server {

HttpReply HttpReply::error(int status, const QString &text)
{
    return {status, ErrorBody{text}.toJson()};
}

} // namespace zarimok::server
