#pragma once

// The system's global hot-key service: registers key combinations that work
// while another application is in front and reports their presses.
//
// Key codes are the positional codes of KeyCombo; modifiers are the platform
// hot-key mask (control 4096, option 2048, shift 512, command 256). Presses
// reach the installed handler on the main queue.

#include <cstdint>
#include <functional>
#include <optional>

struct HotKeyID {
    std::uint32_t signature = 0;  // four characters, e.g. 'KRVD'
    std::uint32_t id = 0;
    friend bool operator==(HotKeyID, HotKeyID) = default;
};

class HotKeyRegistrar {
public:
    static constexpr std::int32_t kStatusOK = 0;
    static constexpr std::int32_t kStatusEventNotHandled = -9874;
    // No hot-key service is reachable (for example no X display).
    static constexpr std::int32_t kStatusUnavailable = -1;
    // The key code has no key on this platform.
    static constexpr std::int32_t kStatusUnknownKey = -2;

    static constexpr std::uint32_t kControlMask = 4096;
    static constexpr std::uint32_t kOptionMask = 2048;
    static constexpr std::uint32_t kShiftMask = 512;
    static constexpr std::uint32_t kCommandMask = 256;

    struct Result {
        std::int32_t status = kStatusOK;
        std::optional<std::int64_t> ref;  // present on success
    };
    // Answers kStatusOK when the press was for this program, else kStatusEventNotHandled.
    using PressHandler = std::function<std::int32_t(HotKeyID)>;

    virtual ~HotKeyRegistrar() = default;

    virtual Result registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
    virtual void unregisterHotKey(std::int64_t ref) = 0;
    // Replaces the press handler; called on the main queue for every press of a registered combination.
    virtual void installPressHandler(PressHandler handler) = 0;
};
