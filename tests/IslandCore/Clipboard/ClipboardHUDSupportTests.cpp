#include "IslandCore/Clipboard/ClipboardHUDSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ClipboardHUDSupport::Shortcut;

TEST(ClipboardHUDSupportTests, ClassifiesShortcutsByLetterOnLatinLayoutsAndByPositionOtherwise) {
    enum Mods { none = 0, cmd = 1, shift = 2, opt = 4, ctrl = 8 };
    struct Case {
        int64_t keyCode;
        std::optional<std::string> characters;
        int mods;
        std::optional<ClipboardAction> expected;
    };
    const auto copy = ClipboardAction::copy, cut = ClipboardAction::cut, paste = ClipboardAction::paste;
    const Case cases[] = {
        {8, "c", cmd, copy},
        {8, "c", cmd | shift, std::nullopt},
        {8, "c", cmd | opt, std::nullopt},
        {8, "c", cmd | ctrl, std::nullopt},
        {8, "c", none, std::nullopt},
        {7, "x", cmd, cut},
        {7, "X", cmd, cut},  // upper case is lowered first
        {9, "v", cmd, paste},
        {9, "v", cmd | shift, paste},
        {9, "v", cmd | opt, std::nullopt},
        {34, "c", cmd, copy},  // Dvorak: the c key elsewhere
        {8, "j", cmd, std::nullopt},  // ... and key code 8 types j
        {8, "\u0441", cmd, copy},  // Cyrillic es on the C position
        {9, "\u043C", cmd | shift, paste},
        {8, "\u00E7", cmd, std::nullopt},  // c with cedilla is another Latin letter
        {8, std::nullopt, cmd, copy},
        {8, "", cmd, copy},
        {8, "1", cmd, copy},  // not a letter: position decides
        {8, std::nullopt, cmd | shift, std::nullopt},
        {9, std::nullopt, cmd | shift, paste},
        {10, std::nullopt, cmd, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyCode) + " " + c.characters.value_or("-") + " " + std::to_string(c.mods));
        EXPECT_EQ(ClipboardHUDSupport::action(c.keyCode, c.characters, c.mods & cmd, c.mods & shift, c.mods & opt,
                                              c.mods & ctrl),
                  c.expected);
    }
}

TEST(ClipboardHUDSupportTests, AttributesAChangeToTheShortcutWithinTheWindow) {
    const Date at = Date::fromSecondsSince1970(1000);
    struct Case {
        std::optional<Shortcut> shortcut;
        double changeOffset;
        ClipboardAction expected;
    };
    const Case cases[] = {
        {std::nullopt, 0, ClipboardAction::copy},
        {Shortcut{ClipboardAction::cut, at}, 1.5, ClipboardAction::cut},
        {Shortcut{ClipboardAction::cut, at}, 1.6, ClipboardAction::copy},
        {Shortcut{ClipboardAction::cut, at}, -2, ClipboardAction::cut},
        {Shortcut{ClipboardAction::copy, at}, 0.5, ClipboardAction::copy},
        {Shortcut{ClipboardAction::paste, at}, 0.1, ClipboardAction::copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changeOffset);
        EXPECT_EQ(
            ClipboardHUDSupport::action(at.adding(c.changeOffset), c.shortcut, ClipboardHUDSupport::kShortcutWindow),
            c.expected);
    }
    EXPECT_EQ(ClipboardHUDSupport::message(ClipboardAction::cut), "Cut");
    EXPECT_EQ(kClipboardActionNames.fromString("paste"), ClipboardAction::paste);
    EXPECT_EQ(kClipboardActionNames.fromString("Paste"), std::nullopt);
}

}  // namespace
