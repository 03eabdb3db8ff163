#pragma once

// The one error value of the local API: an HTTP status, a snake_case code
// and an English sentence. Its body is {"error":{"code":…,"message":…}},
// compact, "/" escaped as "\/".
//
//   throw APIError(404, "not_found", "Use /v1");

#include <stdexcept>
#include <string>

struct APIError : std::exception {
    int status;
    std::string code;
    std::string message;

    APIError(int httpStatus, std::string errorCode, std::string errorMessage)
        : status(httpStatus), code(std::move(errorCode)), message(std::move(errorMessage)) {}

    const char* what() const noexcept override { return message.c_str(); }

    // The response body; empty when it cannot be written.
    std::string json() const;
};
