#pragma once

// Line-stream children that a test scripts: the factory records every child
// a service made, in order, with its launch spec and the lines sent to it;
// the test emits its output lines and its exit through the virtual queue, as
// the real line reader delivers them.

#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/LineStreamChild.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The children the service made, in order.
class ScriptedChildren {
public:
    struct Child {
        LineStreamChild::Spec spec;
        LineStreamChild::LineHandler onLine;
        LineStreamChild::ExitHandler onExit;
        bool started = false;
        bool stopped = false;
        Date startedAt;
        int32_t pid = 0;
        std::vector<std::string> sent;
    };

    explicit ScriptedChildren(VirtualMainQueue& queue) : queue_(queue) {}

    LineStreamChild::Factory factory() {
        return [this](LineStreamChild::Spec spec, LineStreamChild::LineHandler onLine,
                      LineStreamChild::ExitHandler onExit) {
            auto child = std::make_shared<Child>();
            child->spec = std::move(spec);
            child->onLine = std::move(onLine);
            child->onExit = std::move(onExit);
            child->pid = 1000 + static_cast<int32_t>(children.size());
            children.push_back(child);
            return std::make_unique<Scripted>(*this, child);
        };
    }

    // What a child started from now on does at once (e.g. exit).
    std::function<void(ScriptedChildren&, const std::shared_ptr<Child>&)> onStart;
    std::error_code startError;
    std::vector<std::shared_ptr<Child>> children;

    Child& last() { return *children.back(); }
    std::vector<Date> startTimes() const {
        std::vector<Date> out;
        for (const auto& c : children)
            if (c->started) out.push_back(c->startedAt);
        return out;
    }

    // Delivers through the queue, as the line reader does.
    void emit(const std::shared_ptr<Child>& child, const std::string& line) {
        queue_.post([child, line] { child->onLine(line); });
    }
    void exit(const std::shared_ptr<Child>& child, int32_t status) {
        queue_.post([child, status] { child->onExit(status); });
    }
    void emit(const std::string& line) {
        emit(children.back(), line);
        queue_.runDue();
    }

private:
    class Scripted final : public LineStreamChild {
    public:
        Scripted(ScriptedChildren& owner, std::shared_ptr<Child> child) : owner_(owner), child_(std::move(child)) {}
        std::error_code start() override {
            if (owner_.startError) return owner_.startError;
            child_->started = true;
            child_->startedAt = owner_.queue_.now();
            if (child_->spec.onRunning) child_->spec.onRunning(child_->pid);
            if (owner_.onStart) owner_.onStart(owner_, child_);
            return {};
        }
        void send(std::string_view line) override {
            if (child_->started && !child_->stopped) child_->sent.emplace_back(line);
        }
        void stop() override { child_->stopped = true; }
        int32_t pid() const override { return child_->started ? child_->pid : 0; }

    private:
        ScriptedChildren& owner_;
        std::shared_ptr<Child> child_;
    };

    VirtualMainQueue& queue_;
};
