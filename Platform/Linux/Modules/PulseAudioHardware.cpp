#include "Platform/Linux/Modules/PulseAudioHardware.h"

#include "Platform/Log.h"
#include "Platform/SubscriberList.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Everything below runs on the libpulse loop thread with the loop locked,
// except where a function says it runs on the main queue or the caller's thread.
struct PulseAudioHardware::Impl : std::enable_shared_from_this<PulseAudioHardware::Impl> {
    MainQueue& queue;
    std::string server;
    double retrySeconds;

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* retry = nullptr;
    bool stopping = false;

    // The list read in progress.
    bool reading = false;
    bool readAgain = false;
    int pendingReads = 0;
    AudioHardwareState building;
    bool connectedOnce = false;

    // Main queue side.
    AudioHardwareState state;
    std::shared_ptr<SubscriberList<int>> observers = std::make_shared<SubscriberList<int>>();

    // Writes sent and not yet answered (any thread, under `writesMutex`).
    std::mutex writesMutex;
    std::condition_variable writesDone;
    int64_t writesInFlight = 0;

    Impl(MainQueue& q, std::string s, double r) : queue(q), server(std::move(s)), retrySeconds(r) {}

    struct Request {
        std::weak_ptr<Impl> owner;
        Completion done;
    };

    // --- connection ---

    void connect() {
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Korvid");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "dev.korvid.Korvid");
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Korvid", props);
        pa_proplist_free(props);
        if (!context) {
            scheduleRetry();
            return;
        }
        pa_context_set_state_callback(context, &Impl::contextState, this);
        if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            disconnected();
    }

    static void contextState(pa_context* c, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            pa_context_set_subscribe_callback(c, &Impl::subscribed, self);
            if (pa_operation* op = pa_context_subscribe(
                    c,
                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                        PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER),
                    nullptr, nullptr))
                pa_operation_unref(op);
            if (!self->connectedOnce) Log::app().info("sound server connected");
            self->connectedOnce = true;
            self->read();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (c == self->context) self->disconnected();
            break;
        default: break;
        }
    }

    // Drops the connection, publishes an empty, unavailable mirror and tries again later.
    void disconnected() {
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        reading = false;
        readAgain = false;
        pendingReads = 0;
        if (connectedOnce) Log::app().notice("sound server connection lost");
        connectedOnce = false;
        publish(AudioHardwareState{});
        {
            // Writes in flight were lost with the connection.
            std::lock_guard lock(writesMutex);
            writesInFlight = 0;
        }
        writesDone.notify_all();
        scheduleRetry();
    }

    void scheduleRetry() {
        if (stopping || retry) return;
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, static_cast<pa_usec_t>(retrySeconds * 1e6));
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        retry = api->time_new(api, &when, &Impl::retryFired, this);
    }

    static void retryFired(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        api->time_free(event);
        self->retry = nullptr;
        if (!self->stopping && !self->context) self->connect();
    }

    static void subscribed(pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
        static_cast<Impl*>(userdata)->read();
    }

    // --- reading the lists ---

    void read() {
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY) return;
        if (reading) {
            readAgain = true;
            return;
        }
        reading = true;
        readAgain = false;
        building = AudioHardwareState{};
        building.available = true;
        pendingReads = 4;
        track(pa_context_get_server_info(context, &Impl::serverInfo, this));
        track(pa_context_get_sink_info_list(context, &Impl::sinkInfo, this));
        track(pa_context_get_source_info_list(context, &Impl::sourceInfo, this));
        track(pa_context_get_sink_input_info_list(context, &Impl::streamInfo, this));
    }

    void track(pa_operation* op) {
        if (op)
            pa_operation_unref(op);
        else
            readDone();  // the request could not be sent; the state callback reports the broken connection
    }

    void readDone() {
        if (--pendingReads > 0 || !reading) return;
        reading = false;
        publish(std::move(building));
        building = AudioHardwareState{};
        if (readAgain) read();
    }

    static std::map<std::string, std::string> properties(const pa_proplist* list) {
        std::map<std::string, std::string> out;
        void* iterator = nullptr;
        while (const char* key = pa_proplist_iterate(const_cast<pa_proplist*>(list), &iterator))
            if (const char* value = pa_proplist_gets(list, key)) out.emplace(key, value);
        return out;
    }

    static ChannelVolumes::Volumes volumes(const pa_cvolume& v) {
        return ChannelVolumes::Volumes(v.values, v.values + v.channels);
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (info) {
            self->building.defaultSink = info->default_sink_name ? info->default_sink_name : "";
            self->building.defaultSource = info->default_source_name ? info->default_source_name : "";
        }
        self->readDone();
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (eol != 0 || !info) {
            if (eol != 0) self->readDone();
            return;
        }
        AudioDeviceState d;
        d.index = info->index;
        d.name = info->name ? info->name : "";
        d.description = info->description ? info->description : "";
        d.properties = properties(info->proplist);
        d.activePort = info->active_port && info->active_port->name ? info->active_port->name : "";
        d.volumes = volumes(info->volume);
        d.muted = info->mute != 0;
        d.running = info->state == PA_SINK_RUNNING;
        self->building.sinks.push_back(std::move(d));
    }

    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (eol != 0 || !info) {
            if (eol != 0) self->readDone();
            return;
        }
        AudioDeviceState d;
        d.index = info->index;
        d.name = info->name ? info->name : "";
        d.description = info->description ? info->description : "";
        d.properties = properties(info->proplist);
        d.activePort = info->active_port && info->active_port->name ? info->active_port->name : "";
        d.volumes = volumes(info->volume);
        d.muted = info->mute != 0;
        d.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
        d.running = info->state == PA_SOURCE_RUNNING;
        self->building.sources.push_back(std::move(d));
    }

    static void streamInfo(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (eol != 0 || !info) {
            if (eol != 0) self->readDone();
            return;
        }
        AudioStreamState s;
        s.index = info->index;
        s.sink = info->sink;
        s.properties = properties(info->proplist);
        s.volumes = volumes(info->volume);
        s.muted = info->mute != 0;
        s.corked = info->corked != 0;
        s.hasVolume = info->has_volume != 0;
        s.volumeWritable = info->volume_writable != 0;
        self->building.streams.push_back(std::move(s));
    }

    // Hands a mirror to the main queue.
    void publish(AudioHardwareState next) {
        std::weak_ptr<Impl> weak = weak_from_this();
        queue.post([weak, next = std::move(next)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            self->state = std::move(next);
            self->observers->send(0);
        });
    }

    // --- writes (caller's thread) ---

    template <typename Send>
    void write(Completion done, Send send) {
        {
            std::lock_guard lock(writesMutex);
            ++writesInFlight;
        }
        auto* request = new Request{weak_from_this(), std::move(done)};
        pa_threaded_mainloop_lock(loop);
        pa_operation* op = nullptr;
        int error = PA_ERR_CONNECTIONTERMINATED;
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY) {
            op = send(context, &Impl::written, request);
            if (!op) error = pa_context_errno(context);
        }
        pa_threaded_mainloop_unlock(loop);
        if (op) {
            pa_operation_unref(op);
        } else {
            answer(request, error);
        }
    }

    static void written(pa_context* c, int success, void* userdata) {
        auto* request = static_cast<Request*>(userdata);
        const int error = success ? 0 : pa_context_errno(c);
        if (auto self = request->owner.lock()) {
            self->answer(request, error);
        } else {
            delete request;
        }
    }

    void answer(Request* request, int error) {
        Completion done = std::move(request->done);
        delete request;
        if (done) queue.post([done, error] { done(error); });
        {
            std::lock_guard lock(writesMutex);
            if (writesInFlight > 0) --writesInFlight;
        }
        writesDone.notify_all();
    }

    static pa_cvolume cvolume(const ChannelVolumes::Volumes& volumes) {
        pa_cvolume cv;
        pa_cvolume_init(&cv);
        cv.channels = static_cast<uint8_t>(std::min<size_t>(volumes.size(), PA_CHANNELS_MAX));
        for (uint8_t i = 0; i < cv.channels; ++i) cv.values[i] = std::min<uint32_t>(volumes[i], PA_VOLUME_MAX);
        return cv;
    }
};

PulseAudioHardware::PulseAudioHardware(MainQueue& queue, std::string server, double retrySeconds)
    : impl_(std::make_shared<Impl>(queue, std::move(server), retrySeconds)) {
    impl_->loop = pa_threaded_mainloop_new();
    if (!impl_->loop) {
        Log::app().error("sound server: no main loop");
        return;
    }
    pa_threaded_mainloop_set_name(impl_->loop, "dev.korvid.audio");
    pa_threaded_mainloop_lock(impl_->loop);
    if (pa_threaded_mainloop_start(impl_->loop) < 0) {
        pa_threaded_mainloop_unlock(impl_->loop);
        pa_threaded_mainloop_free(impl_->loop);
        impl_->loop = nullptr;
        Log::app().error("sound server: main loop did not start");
        return;
    }
    impl_->connect();
    pa_threaded_mainloop_unlock(impl_->loop);
}

PulseAudioHardware::~PulseAudioHardware() {
    if (!impl_->loop) return;
    pa_threaded_mainloop_lock(impl_->loop);
    impl_->stopping = true;
    if (impl_->retry) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(impl_->loop);
        api->time_free(impl_->retry);
        impl_->retry = nullptr;
    }
    if (impl_->context) {
        pa_context_set_state_callback(impl_->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(impl_->context, nullptr, nullptr);
        pa_context_disconnect(impl_->context);
        pa_context_unref(impl_->context);
        impl_->context = nullptr;
    }
    pa_threaded_mainloop_unlock(impl_->loop);
    pa_threaded_mainloop_stop(impl_->loop);
    pa_threaded_mainloop_free(impl_->loop);
    impl_->loop = nullptr;
}

const AudioHardwareState& PulseAudioHardware::state() const { return impl_->state; }

Cancellable PulseAudioHardware::observe(std::function<void()> changed) {
    return impl_->observers->add([changed = std::move(changed)](const int&) { changed(); });
}

static_assert(PA_ERR_CONNECTIONTERMINATED == AudioHardware::kNoConnection);
static_assert(PA_ERR_NOENTITY == AudioHardware::kNoEntity);

namespace {
void unavailable(MainQueue& queue, const AudioHardware::Completion& done) {
    if (done) queue.post([done] { done(PA_ERR_CONNECTIONTERMINATED); });
}
}  // namespace

void PulseAudioHardware::setDefaultSink(const std::string& name, Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    impl_->write(std::move(done), [name](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_default_sink(c, name.c_str(), cb, ud);
    });
}

void PulseAudioHardware::setDefaultSource(const std::string& name, Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    impl_->write(std::move(done), [name](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_default_source(c, name.c_str(), cb, ud);
    });
}

void PulseAudioHardware::setSinkVolume(const std::string& name, const ChannelVolumes::Volumes& volumes,
                                       Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    const pa_cvolume cv = Impl::cvolume(volumes);
    impl_->write(std::move(done), [name, cv](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_sink_volume_by_name(c, name.c_str(), &cv, cb, ud);
    });
}

void PulseAudioHardware::setSinkMute(const std::string& name, bool muted, Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    impl_->write(std::move(done), [name, muted](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_sink_mute_by_name(c, name.c_str(), muted ? 1 : 0, cb, ud);
    });
}

void PulseAudioHardware::setStreamVolume(uint32_t index, const ChannelVolumes::Volumes& volumes, Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    const pa_cvolume cv = Impl::cvolume(volumes);
    impl_->write(std::move(done), [index, cv](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_sink_input_volume(c, index, &cv, cb, ud);
    });
}

void PulseAudioHardware::setStreamMute(uint32_t index, bool muted, Completion done) {
    if (!impl_->loop) return unavailable(impl_->queue, done);
    impl_->write(std::move(done), [index, muted](pa_context* c, pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_sink_input_mute(c, index, muted ? 1 : 0, cb, ud);
    });
}

bool PulseAudioHardware::flush(double seconds) {
    std::unique_lock lock(impl_->writesMutex);
    return impl_->writesDone.wait_for(lock, std::chrono::duration<double>(seconds),
                                      [&] { return impl_->writesInFlight == 0; });
}
