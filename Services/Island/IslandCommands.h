#pragma once

// How other parts of the application drive the island without knowing its
// controller: a set of replaceable hooks. It exists with harmless defaults
// from the start (dismiss, present and open do nothing; isOpen answers
// false, currentSection nothing, sections an empty list) until the island
// controller installs its own when it starts. Main thread only.
//
//   IslandCommands::shared().dismiss();                 // after the user picked something
//   IslandCommands::shared().present("clipboard");
//   if (auto& changed = IslandCommands::shared().onStateChange) changed(true, "music");
//
// A hook that is empty, or reset with nullptr, answers the default again.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class IslandCommands {
public:
    template <typename Signature>
    class Hook;

    template <typename R, typename... Args>
    class Hook<R(Args...)> {
    public:
        Hook& operator=(std::function<R(Args...)> body) {
            body_ = std::move(body);
            return *this;
        }
        // Calls what is installed; without anything, returns the neutral value.
        R operator()(Args... args) const {
            if (body_) return body_(std::forward<Args>(args)...);
            if constexpr (!std::is_void_v<R>) return R{};
        }
        // Whether something is installed.
        explicit operator bool() const { return static_cast<bool>(body_); }

    private:
        std::function<R(Args...)> body_;
    };

    // The one command surface of the process.
    static IslandCommands& shared();

    // Closes an open island (back to compact, unpinned).
    Hook<void()> dismiss;
    // Opens the island full and pinned on the section, with keyboard focus.
    Hook<void(const std::string& section)> present;
    // Opens a compact island full and pinned; a concealed island stays hidden.
    Hook<void()> open;
    // Whether the island is expanded or full.
    Hook<bool()> isOpen;
    // The selected section.
    Hook<std::optional<std::string>()> currentSection;
    // The island's section list.
    Hook<std::vector<std::string>()> sections;
    // Told when the island opens or closes and when an open island changes
    // section; the island never installs it, its observer does.
    Hook<void(bool open, const std::optional<std::string>& section)> onStateChange;
};
