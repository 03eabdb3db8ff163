#pragma once

// Plain HTTP GET requests for small answers (weather forecasts, place
// searches). The answer comes back on the main queue: the body whatever the
// status, or the transport's error text.
//
// Backends: CurlHttpClient (libcurl on a worker thread) in the application,
// FakeHttpClient in tests.

#include "Platform/SharedInstance.h"

#include <functional>
#include <optional>
#include <string>

class HttpClient : public SharedInstance<HttpClient> {
public:
    struct Response {
        std::optional<std::string> body;  // none when the request failed
        std::string error;                // why it failed
    };

    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, std::function<void(Response)> completion) = 0;

    // Stand-in while App/ installed none: every request fails.
    static HttpClient& unavailable();
};
