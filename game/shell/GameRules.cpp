// What the game's code relies on in scene data, set when the game module loads: the player's
// tag, every tag the game compares, and what the player must be able to walk to.
#include "engine/core/ContentRules.h"

namespace shell {
namespace {

bool SetRules() {
    engine::ContentRules& rules = engine::ContentRules::Game();
    rules.playerTag = "Player";
    rules.tags = {"startpos", "Player", "Ground", "clock", "sound", "patrol", "TurnFTags", "TurnBTags"};
    rules.reachTags = {"startpos", "clock", "sound", "patrol"};
    rules.reachTypes = {"ExitScript"};
    return true;
}

[[maybe_unused]] const bool kRulesSet = SetRules();

}  // namespace
}  // namespace shell
