#include "Services/Shell/HotKeyCenter.h"

#include "Platform/Fake/FakeHotKeyRegistrar.h"
#include "Platform/Fake/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Action = HotKeyCenter::Action;
using M = KeyCombo::Modifiers;

const KeyCombo kControlOptionS{1, M{M::control | M::option}};
const KeyCombo kOptionCommandV{9, M{M::option | M::command}};

class HotKeyCenterTest : public ::testing::Test {
protected:
    FakeHotKeyRegistrar registrar;
    LogCapture log;
    HotKeyCenter center{registrar};
};

TEST_F(HotKeyCenterTest, ModifierMaskOfEachMember) {
    EXPECT_EQ(HotKeyCenter::carbonModifiers(M{M::control}), 4096u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(M{M::option}), 2048u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(M{M::shift}), 512u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(M{M::command}), 256u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(M{15 | 64}), 4096u + 2048 + 512 + 256);
}

TEST_F(HotKeyCenterTest, RegisteringReplacesTheActionsRegistration) {
    EXPECT_TRUE(center.registerAction(Action::summonShelf, kControlOptionS));
    EXPECT_TRUE(center.registerAction(Action::summonShelf, kControlOptionS));
    ASSERT_EQ(registrar.registrations().size(), 1u) << "the first registration was removed before the second";
    const auto& only = registrar.registrations().begin()->second;
    EXPECT_EQ(only.keyCode, 1u);
    EXPECT_EQ(only.modifiers, 4096u + 2048u);
    EXPECT_EQ(only.id, (HotKeyID{HotKeyCenter::kSignature, 1}));

    EXPECT_TRUE(center.registerAction(Action::summonShelf, std::nullopt));
    EXPECT_TRUE(registrar.registrations().empty());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(HotKeyCenterTest, InvalidCombinationsAreRejectedSilently) {
    ASSERT_TRUE(center.registerAction(Action::clipboardHistory, kControlOptionS));
    for (const KeyCombo& combo : {KeyCombo{0, M{M::shift}}, KeyCombo{10, M{M::command}}, KeyCombo{52, M{M::command}}}) {
        EXPECT_FALSE(center.registerAction(Action::clipboardHistory, combo)) << combo.displayString();
    }
    EXPECT_TRUE(registrar.registrations().empty()) << "the earlier registration is gone";
    EXPECT_TRUE(center.failed().empty());
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(registrar.registerCalls(), 1);
}

TEST_F(HotKeyCenterTest, ARefusedCombinationIsLoggedAndMarkedFailed) {
    registrar.markTaken(9, 2048u + 256u, -9878);
    ASSERT_TRUE(center.registerAction(Action::summonShelf, kControlOptionS));
    ASSERT_TRUE(center.registerAction(Action::addClipboardToShelf, KeyCombo{0, M{M::command}}));

    EXPECT_FALSE(center.registerAction(Action::addClipboardToShelf, kOptionCommandV));
    EXPECT_EQ(center.failed(), std::set<Action>{Action::addClipboardToShelf});
    EXPECT_EQ(registrar.registrations().size(), 1u)
        << "its previous registration stays removed; the others are untouched";
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].category, "app");
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].message, "Hotkey \u2325\u2318V unavailable (-9878)");

    EXPECT_TRUE(center.registerAction(Action::addClipboardToShelf, std::nullopt));
    EXPECT_TRUE(center.failed().empty()) << "unassigning clears the failure";
}

TEST_F(HotKeyCenterTest, PressesRunTheirActionsHandler) {
    std::vector<Action> ran;
    center.handlers[Action::summonShelf] = [&] { ran.push_back(Action::summonShelf); };
    center.handlers[Action::clipboardHistory] = [&] { ran.push_back(Action::clipboardHistory); };

    EXPECT_EQ(registrar.press({HotKeyCenter::kSignature, 3}), HotKeyRegistrar::kStatusOK);
    EXPECT_EQ(registrar.press({HotKeyCenter::kSignature, 2}), HotKeyRegistrar::kStatusOK) << "no handler: still ours";
    EXPECT_EQ(registrar.press({HotKeyCenter::kSignature, 4}), HotKeyRegistrar::kStatusEventNotHandled);
    EXPECT_EQ(registrar.press({HotKeyCenter::kSignature, 0}), HotKeyRegistrar::kStatusEventNotHandled);
    EXPECT_EQ(registrar.press({0x41424344, 1}), HotKeyRegistrar::kStatusEventNotHandled);
    EXPECT_EQ(ran, std::vector<Action>{Action::clipboardHistory});
}

TEST_F(HotKeyCenterTest, SuspendingLiftsTheGrabsAndResumingMakesTheLatestOnes) {
    ASSERT_TRUE(center.registerAction(Action::summonShelf, kControlOptionS));
    ASSERT_TRUE(center.registerAction(Action::addClipboardToShelf, kOptionCommandV));
    center.suspend();
    center.suspend();  // counted
    EXPECT_TRUE(registrar.registrations().empty());

    // A change while suspended is kept, not made; a refusal shows only on resume.
    registrar.markTaken(49, 4096u + 2048u);
    EXPECT_TRUE(center.registerAction(Action::summonShelf, KeyCombo{49, M{M::control | M::option}}));
    EXPECT_TRUE(registrar.registrations().empty());
    EXPECT_TRUE(center.failed().empty());
    center.resume();
    EXPECT_TRUE(center.isSuspended());
    EXPECT_TRUE(registrar.registrations().empty());

    center.resume();
    EXPECT_FALSE(center.isSuspended());
    ASSERT_EQ(registrar.registrations().size(), 1u);
    EXPECT_EQ(registrar.registrations().begin()->second.keyCode, 9u);
    EXPECT_EQ(center.failed(), std::set<Action>{Action::summonShelf});
    center.resume();  // unbalanced: nothing
    EXPECT_EQ(registrar.registrations().size(), 1u);
}

TEST_F(HotKeyCenterTest, AHeldKeyIsGrabbedAloneUntilLetGoAndLiftedWhileSuspended) {
    const auto heldEscape = [&]() -> std::optional<HotKeyID> {
        for (const auto& [ref, registration] : registrar.registrations())
            if (registration.keyCode == 53 && registration.modifiers == 0) return registration.id;
        return std::nullopt;
    };
    ASSERT_TRUE(center.registerAction(Action::summonShelf, kControlOptionS));
    int presses = 0;
    Cancellable hold = center.holdKey(53, [&] { ++presses; });
    const auto id = heldEscape();
    ASSERT_TRUE(id) << "held with no modifier";
    EXPECT_EQ(registrar.press(*id), HotKeyRegistrar::kStatusOK);
    EXPECT_EQ(presses, 1);

    center.suspend();
    EXPECT_TRUE(registrar.registrations().empty());
    center.resume();
    ASSERT_TRUE(heldEscape()) << "held again on resume";
    EXPECT_EQ(registrar.registrations().size(), 2u);

    hold.cancel();
    EXPECT_FALSE(heldEscape());
    EXPECT_EQ(registrar.press(*id), HotKeyRegistrar::kStatusEventNotHandled) << "a late press of it is not ours";
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(registrar.registrations().size(), 1u) << "the action's grab stays";

    // A handler that lets its own key go.
    Cancellable once;
    once = center.holdKey(53, [&] {
        ++presses;
        once.cancel();
    });
    ASSERT_TRUE(heldEscape());
    registrar.press(*heldEscape());
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(heldEscape());

    // A key another program holds is logged.
    registrar.markTaken(53, 0, 10);
    Cancellable refused = center.holdKey(53, [] {});
    EXPECT_FALSE(heldEscape());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message, "Key 53 cannot be held (10)");
}

}  // namespace
