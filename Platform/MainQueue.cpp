#include "Platform/MainQueue.h"

#include <mutex>

struct MainQueue::Poster::Line {
    std::mutex mutex;
    MainQueue* queue;  // null once the queue closed its posters
};

MainQueue::MainQueue() : line_(std::make_shared<Poster::Line>()) { line_->queue = this; }

MainQueue::~MainQueue() { closePosters(); }

void MainQueue::closePosters() {
    // Waits for a post in progress, so the queue is not destroyed under it.
    std::lock_guard lock(line_->mutex);
    line_->queue = nullptr;
}

bool MainQueue::Poster::post(std::function<void()> work) const {
    if (!line_) return false;
    std::lock_guard lock(line_->mutex);
    if (!line_->queue) return false;
    line_->queue->post(std::move(work));
    return true;
}
