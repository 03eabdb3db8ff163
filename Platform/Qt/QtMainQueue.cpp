#include "Platform/Qt/QtMainQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>

struct QtMainQueue::Core {
    QObject context;  // lives on the main thread; every queued call targets it

    bool onMainThread() const { return QThread::currentThread() == context.thread(); }

    void post(std::function<void()> work) {
        QMetaObject::invokeMethod(&context, std::move(work), Qt::QueuedConnection);
    }

    void runOnMain(std::function<void()> work) {
        if (onMainThread())
            work();
        else
            post(std::move(work));
    }
};

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration toDuration(double seconds) {
    if (!std::isfinite(seconds)) return seconds > 0 ? std::chrono::hours(24 * 365 * 100) : Clock::duration::zero();
    seconds = std::clamp(seconds, 0.0, 100.0 * 365 * 24 * 3600);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
}

// Qt timers take an int of milliseconds; longer delays re-arm until the
// deadline is reached.
void fireAt(QObject* context, Clock::time_point deadline, Qt::TimerType type,
            std::shared_ptr<std::atomic<bool>> cancelled, std::shared_ptr<std::function<void()>> work) {
    QTimer::singleShot(millisecondsUntil(deadline), type, context, [context, deadline, type, cancelled, work] {
        if (cancelled->load()) return;
        if (Clock::now() < deadline - std::chrono::milliseconds(1)) {
            fireAt(context, deadline, type, cancelled, work);
            return;
        }
        (*work)();
    });
}

}  // namespace

QtMainQueue::QtMainQueue() : core_(std::make_shared<Core>()) {}

QtMainQueue::~QtMainQueue() { closePosters(); }

void QtMainQueue::post(std::function<void()> work) { core_->post(std::move(work)); }

WorkItem QtMainQueue::postAfter(double seconds, std::function<void()> work) {
    auto flag = WorkItem::makeFlag();
    auto deadline = Clock::now() + toDuration(seconds);
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    std::weak_ptr<Core> weakCore = core_;
    core_->runOnMain([weakCore, deadline, flag, shared] {
        if (auto core = weakCore.lock()) fireAt(&core->context, deadline, Qt::PreciseTimer, flag, shared);
    });
    return WorkItem(flag);
}

Cancellable QtMainQueue::scheduleRepeating(double interval, double tolerance, std::function<void()> tick) {
    struct TimerState {
        std::atomic<bool> cancelled{false};
        QPointer<QTimer> timer;
    };
    auto state = std::make_shared<TimerState>();
    const auto ms =
        std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(toDuration(interval)).count(), 1, INT_MAX);
    const bool coarse = std::isfinite(tolerance) && std::isfinite(interval) && tolerance >= 0.05 * interval;
    auto shared = std::make_shared<std::function<void()>>(std::move(tick));
    std::weak_ptr<Core> weakCore = core_;

    core_->runOnMain([weakCore, state, ms, coarse, shared] {
        auto core = weakCore.lock();
        if (!core || state->cancelled.load()) return;
        auto* timer = new QTimer(&core->context);
        timer->setInterval(static_cast<int>(ms));
        timer->setTimerType(coarse ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, &core->context, [state, shared] {
            if (!state->cancelled.load()) (*shared)();
        });
        state->timer = timer;
        timer->start();
    });

    return Cancellable([weakCore, state] {
        state->cancelled.store(true);
        auto core = weakCore.lock();
        if (!core) return;
        core->runOnMain([state] {
            if (!state->timer) return;
            state->timer->stop();
            state->timer->deleteLater();  // may be running its own timeout right now
        });
    });
}

Date QtMainQueue::now() const {
    using namespace std::chrono;
    auto since = duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    return Date::fromSecondsSince1970(since);
}
