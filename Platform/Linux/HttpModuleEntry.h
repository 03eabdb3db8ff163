#pragma once

// What the HTTP module (libKorvidHttp.so, libcurl) exports: a table with the
// factory of its client.

#include "Platform/HttpClient.h"
#include "Platform/Linux/ModuleEntryHeader.h"

#include <memory>

class MainQueue;

struct HttpModuleEntry {
    static constexpr int kVersion = 1;
    static constexpr const char* kEntryName = "korvidHttpModule";
    static constexpr const char* kFileName = "libKorvidHttp.so";

    ModuleEntryHeader header{kVersion, sizeof(HttpModuleEntry)};
    // Completions are posted to `queue`, which outlives the client.
    std::unique_ptr<HttpClient> (*httpClient)(MainQueue& queue) = nullptr;
};
