#include "Platform/AppAudioTap.h"

AppAudioTaps& AppAudioTaps::unavailable() {
    struct None final : AppAudioTaps {
        void build(uint32_t, std::function<void(Result)> completion) override {
            completion(std::string("create tap: no sound server"));
        }
        bool descendsFrom(int64_t pid, int64_t ancestor) override { return pid == ancestor; }
    };
    static None none;
    return none;
}
