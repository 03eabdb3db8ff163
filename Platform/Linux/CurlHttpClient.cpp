#include "Platform/Linux/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct Body {
    std::string data;
    bool tooLarge = false;
};

size_t append(char* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<Body*>(userdata);
    const size_t length = size * count;
    if (body->data.size() + length > CurlHttpClient::kMaxBody) {
        body->tooLarge = true;
        return 0;  // ends the transfer
    }
    body->data.append(data, length);
    return length;
}

}  // namespace

CurlHttpClient::CurlHttpClient(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpClient::~CurlHttpClient() { alive_->store(false); }

HttpClient::Response CurlHttpClient::fetch(const std::string& url) { return fetch(url, nullptr); }

HttpClient::Response CurlHttpClient::fetch(const std::string& url, const std::atomic<bool>* alive) {
    CURL* curl = curl_easy_init();
    if (!curl) return {std::nullopt, "Cannot start a request"};
    Body body;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (alive) {
        // A request still running when the client goes ends at once.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, alive);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                         +[](void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                             return static_cast<const std::atomic<bool>*>(flag)->load() ? 0 : 1;
                         });
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (body.tooLarge) return {std::nullopt, "The answer is too large"};
    if (code != CURLE_OK) return {std::nullopt, errorText[0] ? std::string(errorText) : curl_easy_strerror(code)};
    return {std::move(body.data), {}};
}

void CurlHttpClient::get(const std::string& url, std::function<void(Response)> completion) {
    auto alive = alive_;
    MainQueue* queue = &mainQueue_;
    worker_.post([url, completion = std::move(completion), alive, queue]() mutable {
        if (!alive->load()) return;
        auto response = fetch(url, alive.get());
        queue->post([alive, completion = std::move(completion), response = std::move(response)]() mutable {
            if (alive->load()) completion(std::move(response));
        });
    });
}
