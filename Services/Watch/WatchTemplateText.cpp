#include "Services/Watch/WatchTemplateText.h"

#include "Services/Shell/AppResources.h"
#include "Services/Watch/WatchRuleText.h"

#include <array>
#include <string_view>

namespace {

struct BuiltInText {
    std::string_view id;
    std::string_view hint;
};

constexpr std::array<BuiltInText, 8> kHints{{
    {"builtin.download", "Select the progress bar, its percentage or the status label"},
    {"builtin.upload", "Select the progress bar, its percentage or the status label"},
    {"builtin.build", "Select where the build or CI status shows; failures alert in red"},
    {"builtin.render", "Select the render progress, its time left or the preview"},
    {"builtin.threshold", "Select a number: a price, a count, a temperature\u2026"},
    {"builtin.changed", "Select any area; alerts when it looks different"},
    {"builtin.idle", "Select an area that is busy now; alerts when it settles"},
    {"builtin.countdown", "Select a countdown or time-left text"},
}};

}  // namespace

namespace WatchTemplateText {

std::string name(const WatchTemplate& watchTemplate) {
    for (const WatchTemplate& builtIn : WatchTemplate::builtIns())
        if (builtIn.id == watchTemplate.id) return AppResources::localized(builtIn.name);
    return watchTemplate.name;
}

std::string hint(const WatchTemplate& watchTemplate) {
    for (const BuiltInText& text : kHints)
        if (text.id == watchTemplate.id) return AppResources::localized(text.hint);
    return WatchRuleText::describe(watchTemplate.rule);
}

}  // namespace WatchTemplateText
