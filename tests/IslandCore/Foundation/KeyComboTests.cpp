#include "IslandCore/Foundation/KeyCombo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using M = KeyCombo::Modifiers;

TEST(KeyComboTest, KeyTableHasTheUsableKeysInOrder) {
    EXPECT_EQ(KeyCombo::keyNames.size(), 68u);
    for (std::size_t i = 1; i < KeyCombo::keyNames.size(); ++i)
        EXPECT_LT(KeyCombo::keyNames[i - 1].first, KeyCombo::keyNames[i].first);
    EXPECT_EQ(KeyCombo::keyName(1), "S");
    EXPECT_EQ(KeyCombo::keyName(22), "6");
    EXPECT_EQ(KeyCombo::keyName(36), "\u21A9");
    EXPECT_EQ(KeyCombo::keyName(122), "F1");
    EXPECT_EQ(KeyCombo::keyName(126), "\u2191");
    for (std::uint32_t missing : {10u, 52u, 54u, 95u, 127u, 4096u}) EXPECT_FALSE(KeyCombo::keyName(missing)) << missing;
}

TEST(KeyComboTest, ValidityAndDisplay) {
    struct Case {
        std::uint32_t keyCode;
        std::uint64_t modifiers;
        bool valid;
        const char* display;
        const char* linuxName;
    };
    const Case cases[] = {
        {0, M::shift, false, "\u21E7A", "Shift+A"},
        {0, M::control | M::shift, true, "\u2303\u21E7A", "Ctrl+Shift+A"},
        {10, M::command, false, "\u2318?", "Super+?"},
        {52, M::command, false, "\u2318?", "Super+?"},
        {200, M::control, false, "\u2303?", "Ctrl+?"},
        {49, M::control | M::option | M::shift | M::command, true, "\u2303\u2325\u21E7\u2318Space",
         "Ctrl+Alt+Shift+Super+Space"},
        {9, M::option | M::command, true, "\u2325\u2318V", "Alt+Super+V"},
        {1, M::control | M::option, true, "\u2303\u2325S", "Ctrl+Alt+S"},
        {1, 0, false, "S", "S"},
        {1, 16, false, "S", "S"},  // an unknown bit alone is no modifier
        {53, M::command | 32, true, "\u2318\u238B", "Super+Escape"},
        {36, M::option, true, "\u2325\u21A9", "Alt+Return"},
        {123, M::control, true, "\u2303\u2190", "Ctrl+Left"},
        {51, M::control, true, "\u2303\u232B", "Ctrl+Backspace"},
    };
    for (const auto& c : cases) {
        const KeyCombo combo{c.keyCode, M{c.modifiers}};
        EXPECT_EQ(combo.isValidGlobal(), c.valid) << c.keyCode << "/" << c.modifiers;
        EXPECT_EQ(combo.displayString(), c.display) << c.keyCode << "/" << c.modifiers;
        EXPECT_EQ(combo.linuxDisplayString(), c.linuxName) << c.keyCode << "/" << c.modifiers;
    }
}

TEST(KeyComboTest, StoredFormRoundTripsAndKeepsUnknownBits) {
    const auto decoded = KeyCombo::fromJson(nlohmann::json::parse(R"({"keyCode":1,"modifiers":3})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (KeyCombo{1, M{M::control | M::option}}));
    EXPECT_EQ(decoded->toJson(), nlohmann::json::parse(R"({"keyCode":1,"modifiers":3})"));

    const KeyCombo odd{126, M{M::command | 0x1000}};
    EXPECT_EQ(odd.toJson()["modifiers"], 0x1008);
    EXPECT_EQ(KeyCombo::fromJson(odd.toJson()), odd);
}

TEST(KeyComboTest, StoredFormRejectsWhatDoesNotConvertExactly) {
    for (const char* text : {R"({"keyCode":1})", R"({"modifiers":3})", R"({"keyCode":-1,"modifiers":3})",
                             R"({"keyCode":4294967296,"modifiers":3})", R"({"keyCode":1.5,"modifiers":3})",
                             R"({"keyCode":"1","modifiers":3})", R"({"keyCode":1,"modifiers":-3})", "[1,3]"}) {
        EXPECT_FALSE(KeyCombo::fromJson(nlohmann::json::parse(text))) << text;
    }
    EXPECT_EQ(KeyCombo::fromJson(nlohmann::json::parse(R"({"keyCode":9.0,"modifiers":10,"extra":true})")),
              (KeyCombo{9, M{10}}));
}

}  // namespace
