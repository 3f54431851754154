#pragma once

#include "services/api_exception.h"

#include "support/wait_for.h"

#include <optional>

// Runs the task to its end; the ApiException it failed with, or nothing when it succeeded.
template <typename T> std::optional<ApiException> apiFailureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const ApiException &error) {
        return error;
    }
    return std::nullopt;
}
