#include "Platform/HttpClient.h"

HttpClient& HttpClient::unavailable() {
    struct None final : HttpClient {
        void get(const std::string&, std::function<void(Response)> completion) override {
            completion({std::nullopt, "No network client"});
        }
    };
    static None none;
    return none;
}
