#include "Services/API/APIMusic.h"

namespace {

class NowPlayingMusic final : public APIMusic {
public:
    explicit NowPlayingMusic(NowPlayingService& service) : service_(service) {}
    const Published<std::optional<NowPlayingSnapshot>>& snapshot() const override { return service_.snapshot(); }
    void send(const NowPlayingService::Command& command) override { service_.send(command); }
    void skip(double seconds) override { service_.skip(seconds); }

private:
    NowPlayingService& service_;
};

class SilentMusic final : public APIMusic {
public:
    const Published<std::optional<NowPlayingSnapshot>>& snapshot() const override { return nothing_; }
    void send(const NowPlayingService::Command&) override {}
    void skip(double) override {}

private:
    Published<std::optional<NowPlayingSnapshot>> nothing_;
};

}  // namespace

std::unique_ptr<APIMusic> APIMusic::silent() { return std::make_unique<SilentMusic>(); }

std::unique_ptr<APIMusic> APIMusic::over(NowPlayingService& service) {
    return std::make_unique<NowPlayingMusic>(service);
}
