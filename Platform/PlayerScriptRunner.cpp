#include "Platform/PlayerScriptRunner.h"

namespace {

class NoPlayerScripts final : public PlayerScriptRunner {
public:
    void run(std::string, Completion completion) override {
        if (completion) completion(Result{false, 0});
    }
};

}  // namespace

PlayerScriptRunner& PlayerScriptRunner::unavailable() {
    static NoPlayerScripts none;
    return none;
}
