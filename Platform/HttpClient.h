#pragma once

// Plain HTTP GET requests for small answers (weather forecasts, place
// searches). The answer comes back on the main queue: the body whatever the
// status, or the transport's error text.
//
// Backends: CurlHttpClient (libcurl on a worker thread) in the application,
// FakeHttpClient in tests.

#include "Platform/Cancellable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HttpClient {
public:
    struct Response {
        std::optional<std::string> body;  // none when the request failed
        std::string error;  // why it failed
        int64_t status = 0;  // the HTTP status; 0 without an HTTP answer
        bool tooLarge = false;  // failed because the body passed the request's cap
    };

    // A GET with its own headers, time limit for the whole exchange and cap
    // on the body.
    struct Request {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        int64_t timeoutSeconds = 60;
        size_t maxBody = 1 << 20;
    };

    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, std::function<void(Response)> completion) = 0;

    // Sends `request`; the completion comes on the main queue unless the
    // returned handle was cancelled first (a cancelled request ends without
    // an answer). The default ignores headers, limits and cancelling.
    virtual Cancellable send(Request request, std::function<void(Response)> completion) {
        get(request.url, std::move(completion));
        return {};
    }
};
