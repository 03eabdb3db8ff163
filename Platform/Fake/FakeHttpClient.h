#pragma once

// Records requests; tests answer them in any order.

#include "Platform/HttpClient.h"

#include <vector>

class FakeHttpClient final : public HttpClient {
public:
    struct Request {
        std::string url;
        std::function<void(Response)> completion;
    };
    void get(const std::string& url, std::function<void(Response)> completion) override {
        requests.push_back({url, std::move(completion)});
    }
    void answer(size_t index, Response response) { requests.at(index).completion(std::move(response)); }

    std::vector<Request> requests;
};
