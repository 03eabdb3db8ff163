#include "Platform/Linux/Modules/CanberraSoundPlayer.h"

#include <canberra.h>

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_) ca_context_destroy(context_);
}

void CanberraSoundPlayer::play(std::string_view name) {
    const auto event = soundThemeEvent(name);
    if (!event) return;
    std::lock_guard lock(mutex_);
    if (!context_ && !failed_) {
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            failed_ = true;
            return;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Korvid", CA_PROP_APPLICATION_ID,
                                "dev.korvid.Korvid", nullptr);
    }
    if (!context_) return;
    // Asynchronous: the sound plays on the library's own thread.
    ca_context_play(context_, 0, CA_PROP_EVENT_ID, event->c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr);
}
