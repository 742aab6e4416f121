#pragma once

#include "ApiResult.h"

#include <functional>
#include <optional>
#include <utility>

namespace zarimok {

// How a task run by the busy wrapper ends: with no failure, or with the failure that stopped it.
// Called exactly once.
using BusyFinish = std::function<void(const std::optional<ApiFailure> &failure)>;

// One step of a busy task: a reply callback that ends the task on failure and otherwise hands
// the value to `next`. Steps done before a failure keep their effect.
template <typename T>
ApiCallback<T> busyStep(BusyFinish finish, std::function<void(const T &)> next)
{
    return [finish = std::move(finish), next = std::move(next)](const ApiResult<T> &reply) {
        if (reply)
            next(reply.value());
        else
            finish(reply.failure());
    };
}

} // namespace zarimok
