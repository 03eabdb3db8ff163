#include "Platform/Linux/Modules/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct Body {
    std::string data;
    size_t limit = CurlHttpClient::kMaxBody;
    bool tooLarge = false;
};

struct Flags {
    const AliveToken::Guard* alive = nullptr;
    const std::atomic<bool>* wanted = nullptr;
};

size_t append(char* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<Body*>(userdata);
    const size_t length = size * count;
    if (body->data.size() + length > body->limit) {
        body->tooLarge = true;
        return 0;  // ends the transfer
    }
    body->data.append(data, length);
    return length;
}

HttpClient::Request request(const std::string& url) {
    HttpClient::Request request;
    request.url = url;
    return request;
}

}  // namespace

CurlHttpClient::CurlHttpClient(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() { alive_.expire(); }

HttpClient::Response CurlHttpClient::fetch(const std::string& url) { return fetch(request(url), nullptr, nullptr); }

HttpClient::Response CurlHttpClient::fetch(const Request& request) { return fetch(request, nullptr, nullptr); }

HttpClient::Response CurlHttpClient::fetch(const Request& request, const AliveToken::Guard* alive,
                                           const std::atomic<bool>* wanted) {
    CURL* curl = curl_easy_init();
    if (!curl) return {std::nullopt, "Cannot start a request"};
    Body body;
    body.limit = request.maxBody;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBody));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    Flags flags{alive, wanted};
    if (alive || wanted) {
        // A request still running when the client goes, or that was cancelled, ends at once.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &flags);
        curl_easy_setopt(
            curl, CURLOPT_XFERINFOFUNCTION, +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                const auto* f = static_cast<const Flags*>(data);
                const bool go = (!f->alive || f->alive->alive()) && (!f->wanted || f->wanted->load());
                return go ? 0 : 1;
            });
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return {std::nullopt, "The answer is too large", status, true};
    if (code != CURLE_OK)
        return {std::nullopt, errorText[0] ? std::string(errorText) : curl_easy_strerror(code), status, false};
    return {std::move(body.data), {}, status, false};
}

void CurlHttpClient::get(const std::string& url, std::function<void(Response)> completion) {
    auto alive = alive_.guard();
    MainQueue* queue = &mainQueue_;
    worker_.post([url, completion = std::move(completion), alive, queue]() mutable {
        if (!alive) return;
        auto response = fetch(request(url), &alive, nullptr);
        queue->post([alive, completion = std::move(completion), response = std::move(response)]() mutable {
            if (alive) completion(std::move(response));
        });
    });
}

Cancellable CurlHttpClient::send(Request request, std::function<void(Response)> completion) {
    auto alive = alive_.guard();
    auto wanted = std::make_shared<std::atomic<bool>>(true);
    MainQueue* queue = &mainQueue_;
    worker_.post([request = std::move(request), completion = std::move(completion), alive, wanted, queue]() mutable {
        if (!alive || !wanted->load()) return;
        auto response = fetch(request, &alive, wanted.get());
        queue->post([alive, wanted, completion = std::move(completion), response = std::move(response)]() mutable {
            if (alive && wanted->load()) completion(std::move(response));
        });
    });
    return Cancellable([wanted] { wanted->store(false); });
}
