#include "Platform/Linux/Modules/PulseAudioAppAudioTaps.h"

#include "IslandCore/Music/AudioLevelSupport.h"
#include "IslandCore/Music/LevelAnalyzer.h"
#include "Platform/Linux/ProcessTree.h"

#include <pulse/pulseaudio.h>

#include <cmath>

// One connection to the sound server on its own threaded main loop, shared
// by the taps (each keeps it alive while it runs).
struct PulseAudioAppAudioTaps::Connection {
    std::string server;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    explicit Connection(std::string s) : server(std::move(s)) {
        loop = pa_threaded_mainloop_new();
        if (!loop) return;
        pa_threaded_mainloop_set_name(loop, "dev.korvid.eq.io");
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }
    ~Connection() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        dropContext();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    // With the loop locked.
    void dropContext() {
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    static void signal(pa_context*, void* userdata) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
    }

    // With the loop locked: a ready context, connecting first when needed; else why not.
    std::string ready() {
        if (!loop) return "no main loop";
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY) return {};
        dropContext();
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Korvid Equalizer");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "dev.korvid.Korvid");
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Korvid Equalizer", props);
        pa_proplist_free(props);
        if (!context) return "no context";
        pa_context_set_state_callback(context, &Connection::signal, loop);
        if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
            0) {
            std::string why = pa_strerror(pa_context_errno(context));
            dropContext();
            return why;
        }
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) return {};
            if (!PA_CONTEXT_IS_GOOD(state)) {
                std::string why = pa_strerror(pa_context_errno(context));
                dropContext();
                return why;
            }
            pa_threaded_mainloop_wait(loop);
        }
    }

    // With the loop locked: runs the operation to its end.
    void await(pa_operation* operation) {
        if (!operation) return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
        pa_operation_unref(operation);
    }
};

namespace {

using Connection = PulseAudioAppAudioTaps::Connection;

struct StreamFacts {
    bool found = false;
    uint32_t sink = PA_INVALID_INDEX;
};

struct SinkFacts {
    bool found = false;
    std::string monitor;
    pa_sample_spec spec{};
    pa_channel_map map{};
};

// A record stream on one sink input's share of a sink's monitor, analysed where it arrives.
class PulseTap final : public PulseAudioAppAudioTap {
public:
    PulseTap(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    ~PulseTap() override { stop(); }

    // With the loop locked.
    std::string start(uint32_t streamIndex, const SinkFacts& sink) {
        channels_ = sink.spec.channels ? sink.spec.channels : 1;
        box_.sampleRate.store(sink.spec.rate ? double(sink.spec.rate) : 48000.0);
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sink.spec.rate ? sink.spec.rate : 48000, uint8_t(channels_)};
        stream_ = pa_stream_new(connection_->context, "Korvid Equalizer", &spec, &sink.map);
        if (!stream_) return std::string("create tap: ") + pa_strerror(pa_context_errno(connection_->context));
        if (pa_stream_set_monitor_stream(stream_, streamIndex) < 0) return fail("create tap: ");
        pa_stream_set_state_callback(stream_, &PulseTap::stateChanged, this);
        pa_stream_set_read_callback(stream_, &PulseTap::readable, this);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        // One fragment per tick of the bars: the server wakes this thread 30
        // times a second, and every tick finds the blocks finished since the last.
        attributes.fragsize = uint32_t(fragmentFrames(spec.rate) * frameBytes());
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream_, sink.monitor.c_str(), &attributes, flags) < 0)
            return fail("start device: ");
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) {
                if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_))
                    grantedFragmentFrames_ = granted->fragsize / frameBytes();
                return {};
            }
            if (!PA_STREAM_IS_GOOD(state)) return fail("start device: ");
            pa_threaded_mainloop_wait(connection_->loop);
        }
    }

    void stop() override {
        if (!connection_ || !connection_->loop) return;
        pa_threaded_mainloop_lock(connection_->loop);
        release();
        pa_threaded_mainloop_unlock(connection_->loop);
    }

    static size_t fragmentFrames(uint32_t rate) {
        return static_cast<size_t>(std::ceil(rate * AudioLevelSupport::tickInterval));
    }

    LevelBox& box() override { return box_; }
    bool failed() const override { return failed_.load(); }
    size_t grantedFragmentFrames() const override { return grantedFragmentFrames_; }

private:
    size_t frameBytes() const { return sizeof(float) * channels_; }

    // With the loop locked.
    void release() {
        if (!stream_) return;
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    std::string fail(const char* step) {
        std::string why = step;
        why += pa_strerror(pa_context_errno(connection_->context));
        release();
        return why;
    }

    // The sound server's thread. Once ready, a stream that fails or ends was
    // dropped by the server: the sink input it reads went away or moved.
    static void stateChanged(pa_stream* stream, void* userdata) {
        auto* self = static_cast<PulseTap*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->failed_.store(true);
        pa_threaded_mainloop_signal(self->connection_->loop, 0);
    }

    // The sound server's thread: every block into the analyzer.
    static void readable(pa_stream* stream, size_t, void* userdata) {
        auto* self = static_cast<PulseTap*>(userdata);
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            if (data) {
                const size_t frames = bytes / self->frameBytes();
                self->analyzer_.feed(static_cast<const float*>(data), frames, self->channels_, self->box_);
            }
            pa_stream_drop(stream);
        }
    }

    std::shared_ptr<Connection> connection_;
    pa_stream* stream_ = nullptr;
    size_t channels_ = 2;
    size_t grantedFragmentFrames_ = 0;
    LevelBox box_;
    LevelAnalyzer analyzer_;
    std::atomic<bool> failed_{false};
};

AppAudioTaps::Result buildTap(const std::shared_ptr<Connection>& connection, uint32_t streamIndex) {
    if (!connection->loop) return std::string("create tap: no main loop");
    pa_threaded_mainloop_lock(connection->loop);
    struct Unlock {
        pa_threaded_mainloop* loop;
        ~Unlock() { pa_threaded_mainloop_unlock(loop); }
    } unlock{connection->loop};

    if (auto why = connection->ready(); !why.empty()) return "create tap: " + why;
    struct Lookup {
        pa_threaded_mainloop* loop;
        StreamFacts stream;
        SinkFacts sink;
    } lookup{connection->loop, {}, {}};
    connection->await(pa_context_get_sink_input_info(
        connection->context, streamIndex,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
            auto* l = static_cast<Lookup*>(userdata);
            if (eol == 0 && info) {
                l->stream.found = true;
                l->stream.sink = info->sink;
            }
            pa_threaded_mainloop_signal(l->loop, 0);
        },
        &lookup));
    if (!lookup.stream.found) return std::string("create tap: the stream is gone");
    connection->await(pa_context_get_sink_info_by_index(
        connection->context, lookup.stream.sink,
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* l = static_cast<Lookup*>(userdata);
            if (eol == 0 && info) {
                l->sink.found = true;
                l->sink.monitor = info->monitor_source_name ? info->monitor_source_name : "";
                l->sink.spec = info->sample_spec;
                l->sink.map = info->channel_map;
            }
            pa_threaded_mainloop_signal(l->loop, 0);
        },
        &lookup));
    if (!lookup.sink.found || lookup.sink.monitor.empty()) return std::string("create aggregate device: no monitor");
    auto tap = std::make_unique<PulseTap>(connection);
    if (auto why = tap->start(streamIndex, lookup.sink); !why.empty()) return why;
    return std::unique_ptr<AppAudioTap>(std::move(tap));
}

}  // namespace

PulseAudioAppAudioTaps::PulseAudioAppAudioTaps(MainQueue& queue, std::string server)
    : queue_(queue), connection_(std::make_shared<Connection>(std::move(server))) {}

PulseAudioAppAudioTaps::~PulseAudioAppAudioTaps() { alive_.expire(); }

void PulseAudioAppAudioTaps::build(uint32_t streamIndex, std::function<void(Result)> completion) {
    auto connection = connection_;
    auto alive = alive_.guard();
    MainQueue* queue = &queue_;
    worker_.post([connection, alive, queue, streamIndex, completion = std::move(completion)]() mutable {
        auto result = std::make_shared<Result>(buildTap(connection, streamIndex));
        queue->post([alive, result, completion = std::move(completion)]() mutable {
            if (alive) {
                completion(std::move(*result));
            } else if (auto* tap = std::get_if<std::unique_ptr<AppAudioTap>>(result.get()); tap && *tap) {
                (*tap)->stop();
            }
        });
    });
}

bool PulseAudioAppAudioTaps::descendsFrom(int64_t pid, int64_t ancestor) {
    return ProcessTree::descendsFrom(pid, ancestor);
}
