#pragma once

// One pair of wings beside the notch of the idle island, as a poster hands it
// to the live-activity centre. A poster builds a new activity for every post
// and never changes it afterwards; posting again under the same id replaces
// the earlier post.
//
// The wing builders are called whenever the island draws the wings. They
// normally read the poster's own published state, so the wings follow it
// without a new post; `contentChanged` tells the island when to call them
// again (leave it empty for wings that never change between posts).
//
//   auto activity = std::make_shared<LiveActivity>();
//   activity->id = "timer";
//   activity->sectionID = "timer";
//   activity->wingWidth = WingMetrics::wingWidth("12:04", 40, 90);
//   activity->leading = [] { return WingContent::icon("timer", WingTint::accent()); };
//   activity->trailing = [&service] { return WingContent::text(service.remainingText(), WingTint::accent()); };
//   activity->contentChanged = service.remaining.publisher().map([](const auto&) { return std::monostate{}; });
//   activity->onTap = [] { IslandCommands::shared().present("timer"); };
//   activities.post(activity, ActivityPriority::ongoing);

#include "IslandCore/Island/WingContent.h"
#include "Platform/Publisher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct LiveActivity {
    std::string id;
    // The island section the activity belongs to ("timer", "music", …); none
    // for activities of no section.
    std::optional<std::string> sectionID;
    // Width of each of the two wings, in points.
    double wingWidth = 0;
    std::function<WingContent()> leading;
    std::function<WingContent()> trailing;
    // Runs when the compact island is clicked while this activity is shown;
    // empty for none.
    std::function<void()> onTap;
    // Sends whenever the builders would answer something new.
    std::optional<Publisher<std::monostate>> contentChanged;

    // The builders' answers; empty content for a builder that is not set.
    WingContent leadingContent() const { return leading ? leading() : WingContent{}; }
    WingContent trailingContent() const { return trailing ? trailing() : WingContent{}; }
};

using LiveActivityRef = std::shared_ptr<const LiveActivity>;
