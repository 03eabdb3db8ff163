#pragma once

// HttpClient of the HTTP module (CurlHttpClient in libKorvidHttp.so), loaded
// and made at the first request. When the module cannot be loaded (logged
// once, see BackendModule) every request fails: its completion comes on the
// main queue with no body and the module's failure as the error, as for a
// request that could not be sent. Main queue only, as HttpClient's callers are.

#include "Platform/AliveToken.h"
#include "Platform/HttpClient.h"
#include "Platform/Linux/BackendModule.h"
#include "Platform/Linux/HttpModuleEntry.h"

#include <memory>

class MainQueue;

class ModuleHttpClient final : public HttpClient {
public:
    using Module = LoadableModule<HttpModuleEntry>;

    // The HTTP module of the running program.
    static Module& programModule();

    explicit ModuleHttpClient(MainQueue& mainQueue, Module& module = programModule());
    ~ModuleHttpClient() override;
    ModuleHttpClient(const ModuleHttpClient&) = delete;
    ModuleHttpClient& operator=(const ModuleHttpClient&) = delete;

    void get(const std::string& url, std::function<void(Response)> completion) override;
    Cancellable send(Request request, std::function<void(Response)> completion) override;

private:
    // The client, made at the first call; nullptr when the module is unavailable.
    HttpClient* made();
    void fail(std::function<void(Response)> completion);

    MainQueue& mainQueue_;
    Module& module_;
    bool tried_ = false;
    std::unique_ptr<HttpClient> client_;
    AliveToken alive_;
};
