#include "Platform/Linux/X11ClipboardReader.h"

#include <X11/Xlib.h>

#include <sys/eventfd.h>
#include <unistd.h>

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const char* displayName) {
    auto owner = X11ClipboardOwner::open(displayName);
    if (!owner) return nullptr;
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return nullptr;
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(std::move(owner), wakeFd));
}

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::openBeside(Display* display) {
    if (!display) return nullptr;
    return open(DisplayString(display));
}

X11ClipboardReader::X11ClipboardReader(std::unique_ptr<X11ClipboardOwner> owner, int wakeFd)
    : owner_(std::move(owner)), wakeFd_(wakeFd), thread_([this] { run(); }) {}

X11ClipboardReader::~X11ClipboardReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    owner_->interrupt();
    thread_.join();
    ::close(wakeFd_);
}

void X11ClipboardReader::post(Job job, std::chrono::milliseconds budget) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.emplace_back(std::move(job), budget);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void X11ClipboardReader::run() {
    while (true) {
        std::optional<std::pair<Job, std::chrono::milliseconds>> next;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (!jobs_.empty()) {
                next = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (next) {
            owner_->setDeadline(X11ClipboardOwner::Clock::now() + next->second);
            next->first(*owner_);
            owner_->setDeadline(std::nullopt);
            continue;
        }
        owner_->idle(wakeFd_);
        std::uint64_t posted = 0;
        [[maybe_unused]] const auto taken = ::read(wakeFd_, &posted, sizeof posted);
    }
}

bool X11ClipboardReader::hasOwner(Display* display) {
    if (!display) return false;
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) != None;
}
