#include "Platform/Linux/ModuleHttpClient.h"

#include "Platform/MainQueue.h"

ModuleHttpClient::Module& ModuleHttpClient::programModule() {
    static Module module("The HTTP client");
    return module;
}

ModuleHttpClient::ModuleHttpClient(MainQueue& mainQueue, Module& module) : mainQueue_(mainQueue), module_(module) {}

ModuleHttpClient::~ModuleHttpClient() { alive_.expire(); }

HttpClient* ModuleHttpClient::made() {
    if (!tried_) {
        tried_ = true;
        if (const HttpModuleEntry* entry = module_.entry()) client_ = entry->httpClient(mainQueue_);
    }
    return client_.get();
}

void ModuleHttpClient::fail(std::function<void(Response)> completion) {
    Response response;
    response.error = module_.failure();
    mainQueue_.post([alive = alive_.guard(), completion = std::move(completion), response = std::move(response)] {
        if (alive) completion(response);
    });
}

void ModuleHttpClient::get(const std::string& url, std::function<void(Response)> completion) {
    if (HttpClient* client = made())
        client->get(url, std::move(completion));
    else
        fail(std::move(completion));
}

Cancellable ModuleHttpClient::send(Request request, std::function<void(Response)> completion) {
    if (HttpClient* client = made()) return client->send(std::move(request), std::move(completion));
    fail(std::move(completion));
    return {};
}
