// Flowcharts: data-driven dialogue and scripting. A Flowchart component holds named boolean
// variables, which the game reads and sets by name, and blocks of commands, each started by
// an event:
//   start         the flowchart's object becomes active (scene start included) with the
//                 component enabled: dialogues begin by activating their flowchart object;
//   tapped        a pointer press, not taken by a UI button, whose ray from the main camera hits
//                 a collider of the object (or of one of its children), or lands close beside it
//                 (FlowReach.h), optionally only while the player (the object tagged as
//                 ContentRules.h says) is within range of it; a range shows as a ring round it;
//   playerEnters  the player enters a trigger volume on the object (a hidden
//                 FlowTriggerWatch on that object listens for it);
//   message       a named message sent by a block, heard by every flowchart of the scene;
//   key           a key press, for desktop shortcuts.
// Commands: say, menu, call, set, if, wait, activate, enable, play, send, jump and stop (see
// FlowBlock.h for their fields). The FlowSystem steps running blocks once a frame, after
// Update: wait counts scaled game time, while say and menu wait for the dialogue box's buttons,
// which work at time scale 0; a say's "until" event (one of the above but start) answers it too,
// so a line asking for an action goes once the player does it (FlowRunner.h). A tap on an object
// only a line names lands when its ray hits the object, without the widening. A running block
// does not start again until it ends; deactivating the flowchart's object ends its running
// blocks; a disabled Flowchart starts no block, though blocks already running go on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/flow/FlowBlock.h"
#include "engine/flow/FlowRunner.h"

namespace engine {

class Flowchart : public Behaviour {
public:
    using Block = FlowBlock;
    using Command = FlowCommand;

    // An unknown name is a configuration fault.
    bool GetBooleanVariable(std::string_view name) const;
    void SetBooleanVariable(std::string_view name, bool value);
    bool HasVariable(std::string_view name) const;
    const std::map<std::string, bool, std::less<>>& variables() const { return m_variables.values; }
    void SetVariables(FlowVariables variables);

    const std::vector<Block>& blocks() const { return *m_blocks; }
    // Throws FieldError naming the block and command of a variable or block it does not hold.
    void SetBlocks(std::vector<Block> blocks);

    // Starts a block as its event would; false when there is no such block or it is running.
    bool StartBlock(std::string_view name);
    bool IsRunning(std::string_view blockName) const;
    size_t runningBlocks() const { return m_runner.running(); }

    // Engine side, the flow system's frame step.
    bool TakeStartPending();
    void StartBlocksOn(const FlowEvents& events);
    void ResumeBlocks(const FlowEvents& events) { m_runner.Resume(*this, events); }
    // Lines that these messages answer go on.
    void HearBlocks(const FlowEvents& events) { m_runner.Hear(*this, events); }
    void StopBlocks() { m_runner.StopAll(); }
    // Puts a FlowTriggerWatch on every object a playerEnters block or line names (once per blocks).
    void PlaceTriggerWatches();
    // Whether this frame's events hold what starts a block or answers a line.
    bool Matches(const FlowTrigger& on, const FlowEvents& events) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    TIPTOE_REGISTERED(Flowchart);

    FlowVariables m_variables;
    std::shared_ptr<const std::vector<Block>> m_blocks = std::make_shared<const std::vector<Block>>();
    FlowRunner m_runner;
    bool m_startPending = false;
    bool m_watchesPlaced = false;
};

}  // namespace engine
