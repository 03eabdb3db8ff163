#pragma once

// The three system-wide shortcuts: registers each action's key combination
// with the hot-key service, runs the action's handler when it is pressed,
// and remembers which actions the service refused. Other parts of Korvid may
// hold a single key for a while (the island holds Escape while it may take
// the keyboard). Main thread only.

#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Platform/HotKeyRegistrar.h"

#include "IslandCore/Foundation/EnumNames.h"
#include "IslandCore/Foundation/KeyCombo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

class HotKeyCenter {
public:
    // The raw values double as the hot-key identifiers given to the service.
    enum class Action : std::uint32_t { summonShelf = 1, addClipboardToShelf = 2, clipboardHistory = 3 };
    static constexpr std::array<Action, 3> allActions{Action::summonShelf, Action::addClipboardToShelf,
                                                      Action::clipboardHistory};
    // The action ids of the "HotKeys" setting.
    static constexpr EnumNames<Action, 3> actionNames{{{{Action::summonShelf, "summonShelf"},
                                                        {Action::addClipboardToShelf, "addClipboardToShelf"},
                                                        {Action::clipboardHistory, "clipboardHistory"}}}};
    // 'KRVD', the signature of every identifier registered here.
    static constexpr std::uint32_t kSignature = 0x4B525644;

    // Installs the press handler on `registrar`; removes it when destroyed.
    explicit HotKeyCenter(HotKeyRegistrar& registrar);
    ~HotKeyCenter();
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // Replaces the action's registration. No combination: the action is left
    // unassigned (true). A combination that is not valid as a global shortcut:
    // false, nothing logged, not marked failed. A combination the service
    // refuses: logged, marked failed, false.
    bool registerAction(Action action, std::optional<KeyCombo> combo);

    // Holds `keyCode` (a positional code, no modifier) for as long as the
    // answer is active: its presses run `onPress` wherever the keyboard focus
    // is, and reach no other window. A key the service refuses is logged and
    // tried again on the next resume().
    Cancellable holdKey(std::uint32_t keyCode, std::function<void()> onPress);

    // While the user records a new shortcut, Korvid's own grabs (the held
    // keys' too) are lifted so that a held combination reaches the recorder. Registrations asked for
    // meanwhile are kept and made when the last suspension ends (counted).
    void suspend();
    void resume();
    bool isSuspended() const { return suspensions_ > 0; }

    // The platform hot-key mask of a modifier set.
    static std::uint32_t carbonModifiers(KeyCombo::Modifiers modifiers);

    // Actions whose last registration the service refused.
    const std::set<Action>& failed() const { return failed_; }
    // What each action does; set by the application at start-up.
    std::map<Action, std::function<void()>> handlers;

    // Runs the handler for a press; answers kStatusOK, or kStatusEventNotHandled
    // for an identifier that is not ours.
    std::int32_t handlePress(HotKeyID id);

private:
    struct HeldKey {
        std::uint32_t keyCode = 0;
        std::function<void()> onPress;
        std::optional<std::int64_t> ref;  // while registered
    };
    // Held keys' identifiers start here, above the actions'.
    static constexpr std::uint32_t kFirstHeldID = 1000;

    void registerHeld(std::uint32_t id, HeldKey& held);
    void releaseHeld(std::uint32_t id);

    HotKeyRegistrar& registrar_;
    std::map<std::uint32_t, HeldKey> held_;
    std::uint32_t nextHeldID_ = kFirstHeldID;
    std::set<Action> failed_;
    std::map<Action, std::int64_t> refs_;
    std::map<Action, std::optional<KeyCombo>> asked_;  // the last combination asked for, per action
    int suspensions_ = 0;
    AliveToken alive_;
};
