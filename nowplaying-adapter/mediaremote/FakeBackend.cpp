#include "nowplaying-adapter/mediaremote/FakeBackend.h"

#include "nowplaying-adapter/mediaremote/NotificationCenter.h"
#include "nowplaying-adapter/mediaremote/OwnedInfo.h"
#include "nowplaying-adapter/mediaremote/QueueDelivery.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using nlohmann::json;

std::vector<uint8_t> decodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

std::unique_ptr<OwnedInfo> infoFrom(const json& object) {
    auto info = std::make_unique<OwnedInfo>();
    for (const auto& [key, value] : object.items()) {
        if (value.is_string()) {
            info->addString(key, value.get<std::string>());
        } else if (value.is_number()) {
            info->addNumber(key, value.get<double>());
        } else if (value.is_object() && value.contains("date")) {
            info->addDate(key, value["date"].get<double>());
        } else if (value.is_object() && value.contains("base64")) {
            info->addData(key, decodeBase64(value["base64"].get<std::string>()));
        } else if (value.is_object() && value.contains("bytes")) {
            info->addData(key,
                          std::vector<uint8_t>(value["bytes"].get<std::size_t>(), value.value("fill", uint8_t{0})));
        } else {
            info->addOther(key);
        }
    }
    return info;
}

}  // namespace

FakeBackend::FakeBackend(const std::string& scenarioPath) {
    std::ifstream in(scenarioPath);
    scenario_ = json::parse(in, nullptr, false);
    if (!scenario_.is_object()) {
        std::fprintf(stderr, "libKorvidMediaRemote: cannot read the scenario %s; nothing is playing\n",
                     scenarioPath.c_str());
        scenario_ = json::object();
    }
}

void FakeBackend::answer(const std::string& query, KorvidMRQueue* queue, std::function<void()> work) {
    int64_t delayMs = 0;
    {
        std::lock_guard lock(mutex_);
        const json silent = scenario_.value("silent", json::array());
        for (const auto& name : silent)
            if (name == query) return;  // the handler is never called
        delayMs = scenario_.value("delayMs", json::object()).value(query, int64_t{0});
    }
    if (delayMs <= 0) {
        QueueDelivery::async(queue, std::move(work));
        return;
    }
    std::thread([queue, delayMs, work = std::move(work)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        QueueDelivery::async(queue, std::move(work));
    }).detach();
}

void FakeBackend::nowPlayingInfo(KorvidMRQueue* queue, KorvidMRInfoHandler handler, void* context) {
    std::shared_ptr<OwnedInfo> info;
    {
        std::lock_guard lock(mutex_);
        if (scenario_.contains("info") && scenario_["info"].is_object()) info = infoFrom(scenario_["info"]);
    }
    answer("info", queue, [info, handler, context] { handler(context, info ? info->info() : nullptr); });
}

void FakeBackend::isPlaying(KorvidMRQueue* queue, KorvidMRIsPlayingHandler handler, void* context) {
    bool playing;
    {
        std::lock_guard lock(mutex_);
        playing = scenario_.value("playing", false);
    }
    answer("playing", queue, [playing, handler, context] { handler(context, playing ? 1 : 0); });
}

void FakeBackend::processIdentifier(KorvidMRQueue* queue, KorvidMRPIDHandler handler, void* context) {
    int32_t pid;
    {
        std::lock_guard lock(mutex_);
        pid = scenario_.value("pid", int32_t{0});
    }
    answer("pid", queue, [pid, handler, context] { handler(context, pid); });
}

void FakeBackend::client(KorvidMRQueue* queue, KorvidMRClientHandler handler, void* context) {
    std::shared_ptr<KorvidMRClient> client;
    {
        std::lock_guard lock(mutex_);
        if (scenario_.contains("client") && scenario_["client"].is_object()) {
            const json& c = scenario_["client"];
            client = std::make_shared<KorvidMRClient>();
            if (c.contains("bundleId")) client->bundleId = c["bundleId"].get<std::string>();
            if (c.contains("parentBundleId")) client->parentBundleId = c["parentBundleId"].get<std::string>();
        }
    }
    answer("client", queue, [client, handler, context] { handler(context, client.get()); });
}

void FakeBackend::startNotifications(NotificationCenter& center) {
    json timeline;
    {
        std::lock_guard lock(mutex_);
        timeline = scenario_.value("timeline", json::array());
    }
    if (timeline.empty()) return;
    std::thread([this, &center, timeline] {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& step : timeline) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(step.value("afterMs", int64_t{0})));
            if (step.contains("set")) {
                std::lock_guard lock(mutex_);
                for (const auto& [key, value] : step["set"].items()) scenario_[key] = value;
            }
            const auto interval = std::chrono::milliseconds(step.value("intervalMs", int64_t{0}));
            bool first = true;
            for (const auto& name : step.value("post", json::array())) {
                if (!first) std::this_thread::sleep_for(interval);
                first = false;
                center.post(name.get<std::string>());
            }
        }
    }).detach();
}

void FakeBackend::log(const std::string& line) {
    std::string path;
    {
        std::lock_guard lock(mutex_);
        path = scenario_.value("log", std::string());
    }
    if (path.empty()) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

bool FakeBackend::sendCommand(int32_t command) {
    log("command " + std::to_string(command));
    std::lock_guard lock(mutex_);
    return scenario_.value("commandResult", true);
}

void FakeBackend::setElapsedTime(double seconds) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
    log("elapsed " + std::string(buffer, end));
}
