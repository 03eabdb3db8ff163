#include "Platform/Linux/ModuleSoundPlayer.h"

ModuleSoundPlayer::Module& ModuleSoundPlayer::programModule() {
    static Module module("The sound player");
    return module;
}

ModuleSoundPlayer::ModuleSoundPlayer(Module& module) : module_(module) {}

void ModuleSoundPlayer::play(std::string_view name) {
    // A name no backend can play loads nothing.
    if (!soundThemeEvent(name)) return;
    std::call_once(made_, [this] {
        if (const SoundModuleEntry* entry = module_.entry()) player_ = entry->soundPlayer();
    });
    if (player_) player_->play(name);
}
