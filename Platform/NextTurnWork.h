#pragma once

// Work run once on the main queue's next turn, however often it is asked for
// before then; never after its owner is gone. For readers of published
// values, which are announced before they are stored:
//
//   NextTurnWork refresh_{queue, [this] { refresh(); }};
//   changes_ = model.objectWillChange().publisher().sink([this](const auto&) { refresh_.schedule(); });

#include "Platform/MainQueue.h"

#include <functional>
#include <memory>

class NextTurnWork {
public:
    NextTurnWork(MainQueue& queue, std::function<void()> work)
        : queue_(queue), state_(std::make_shared<State>(State{std::move(work), false})) {}
    ~NextTurnWork() { state_->work = nullptr; }
    NextTurnWork(const NextTurnWork&) = delete;
    NextTurnWork& operator=(const NextTurnWork&) = delete;

    void schedule() {
        if (state_->pending) return;
        state_->pending = true;
        queue_.post([state = std::weak_ptr<State>(state_)] {
            const auto s = state.lock();
            if (!s || !s->work) return;
            s->pending = false;
            s->work();
        });
    }
    bool isPending() const { return state_->pending; }

private:
    struct State {
        std::function<void()> work;
        bool pending;
    };
    MainQueue& queue_;
    std::shared_ptr<State> state_;
};
