#pragma once

// Records requests; tests answer them in any order.

#include "Platform/HttpClient.h"

#include <memory>
#include <vector>

class FakeHttpClient final : public HttpClient {
public:
    struct Request {
        std::string url;
        std::function<void(Response)> completion;
        HttpClient::Request sent;  // the full request of send()
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    void get(const std::string& url, std::function<void(Response)> completion) override {
        requests.push_back({url, std::move(completion), {url, {}, 60, 1 << 20}});
    }
    Cancellable send(HttpClient::Request request, std::function<void(Response)> completion) override {
        std::string url = request.url;
        requests.push_back({std::move(url), std::move(completion), std::move(request)});
        return Cancellable([cancelled = requests.back().cancelled] { *cancelled = true; });
    }
    // Answers a request; one whose handle was cancelled is not answered.
    void answer(size_t index, Response response) {
        if (!*requests.at(index).cancelled) requests.at(index).completion(std::move(response));
    }

    std::vector<Request> requests;
};
