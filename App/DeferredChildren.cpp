#include "App/DeferredChildren.h"

#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

struct DeferredChildren::State {
    explicit State(MainQueue& mainQueue) : queue(mainQueue) {}
    MainQueue& queue;
    bool open = false;
    std::vector<Child*> noted;  // in the order they were started
};

class DeferredChildren::Child final : public LineStreamChild {
public:
    Child(std::shared_ptr<State> state, std::unique_ptr<LineStreamChild> child, std::filesystem::path executable,
          ExitHandler onExit)
        : state_(std::move(state)),
          child_(std::move(child)),
          executable_(std::move(executable)),
          onExit_(std::move(onExit)) {}

    ~Child() override {
        forget();
        *reportsExit_ = false;
    }

    std::error_code start() override {
        if (phase_ != Phase::made) return std::make_error_code(std::errc::operation_not_permitted);
        if (state_->open) {
            phase_ = Phase::started;
            return child_->start();
        }
        // What the start would refuse at once, it refuses now.
        if (::access(executable_.c_str(), X_OK) != 0) return {errno, std::generic_category()};
        phase_ = Phase::noted;
        state_->noted.push_back(this);
        return {};
    }

    void send(std::string_view line) override {
        if (phase_ == Phase::noted)
            waitingLines_.emplace_back(line);
        else if (phase_ == Phase::started)
            child_->send(line);
    }

    void stop() override {
        forget();
        *reportsExit_ = false;
        phase_ = Phase::stopped;
        waitingLines_.clear();
        child_->stop();
    }

    int32_t pid() const override { return child_->pid(); }

    // The noted start, now.
    void startNoted() {
        phase_ = Phase::started;
        if (const std::error_code error = child_->start()) {
            Log::app().error("Cannot start %{public}s: %{public}s", executable_.filename().string(), error.message());
            waitingLines_.clear();
            state_->queue.post([reports = reportsExit_, onExit = onExit_] {
                if (*reports && onExit) onExit(-1);
            });
            return;
        }
        for (const std::string& line : waitingLines_) child_->send(line);
        waitingLines_.clear();
    }

private:
    enum class Phase { made, noted, started, stopped };

    void forget() {
        auto& noted = state_->noted;
        noted.erase(std::remove(noted.begin(), noted.end(), this), noted.end());
    }

    std::shared_ptr<State> state_;
    std::unique_ptr<LineStreamChild> child_;
    std::filesystem::path executable_;
    ExitHandler onExit_;
    Phase phase_ = Phase::made;
    std::vector<std::string> waitingLines_;
    // Off once the child is stopped or gone: a failed start is then not reported.
    std::shared_ptr<bool> reportsExit_ = std::make_shared<bool>(true);
};

DeferredChildren::DeferredChildren(MainQueue& queue, double latest) : state_(std::make_shared<State>(queue)) {
    latest_ = queue.postAfter(latest, [this] { open(); });
}

DeferredChildren::~DeferredChildren() { latest_.cancel(); }

LineStreamChild::Factory DeferredChildren::factory(LineStreamChild::Factory children) {
    return [state = state_, children = std::move(children)](
               LineStreamChild::Spec spec, LineStreamChild::LineHandler onLine,
               LineStreamChild::ExitHandler onExit) -> std::unique_ptr<LineStreamChild> {
        std::filesystem::path executable = spec.executable;
        auto child = children(std::move(spec), std::move(onLine), onExit);
        return std::make_unique<Child>(state, std::move(child), std::move(executable), std::move(onExit));
    };
}

void DeferredChildren::open() {
    if (state_->open) return;
    state_->open = true;
    latest_.cancel();
    // A start may stop or make other children; each is taken off the list first.
    while (!state_->noted.empty()) {
        Child* next = state_->noted.front();
        state_->noted.erase(state_->noted.begin());
        next->startNoted();
    }
}

bool DeferredChildren::isOpen() const { return state_->open; }
