#pragma once

// GET requests with libcurl, one at a time on a worker thread: TLS
// certificates and host names verified, 60 s for the whole request and
// answers above 1 MiB refused unless the request says otherwise. Completions are posted to the main queue and dropped
// once the client is gone.

#include "Platform/AliveToken.h"
#include "Platform/HttpClient.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialWorker.h"

#include <atomic>

class CurlHttpClient final : public HttpClient {
public:
    static constexpr long kTimeoutSeconds = 60;
    static constexpr size_t kMaxBody = 1 << 20;

    explicit CurlHttpClient(MainQueue& mainQueue);
    ~CurlHttpClient() override;

    void get(const std::string& url, std::function<void(Response)> completion) override;
    Cancellable send(Request request, std::function<void(Response)> completion) override;

    // One request on the calling thread.
    static Response fetch(const std::string& url);
    static Response fetch(const Request& request);

private:
    // Ends early once `alive` or `wanted` turns false.
    static Response fetch(const Request& request, const AliveToken::Guard* alive, const std::atomic<bool>* wanted);

    MainQueue& mainQueue_;
    AliveToken alive_;
    SerialWorker worker_;
};
