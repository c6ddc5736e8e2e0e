// Flowchart variables, blocks and the events that start them, with its registration.
#include "engine/flow/Flowchart.h"

#include <algorithm>

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/flow/FlowReach.h"
#include "engine/flow/FlowSystem.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The named variables and blocks must be this flowchart's own.
void CheckNames(const std::vector<FlowBlock>& blocks, const FlowVariables& variables) {
    auto hasBlock = [&](const std::string& name) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const FlowBlock& b) { return b.name == name; });
    };
    for (auto& block : blocks) {
        ForEachCommand(block.commands, [&](const FlowCommand& c) {
            std::string at = "block " + Quoted(block.name) + ", " + c.where;
            bool usesVariable = c.kind == FlowCommandKind::Set || c.kind == FlowCommandKind::If;
            // Variables must therefore be set before the blocks that use them.
            if (usesVariable && !variables.values.count(c.var)) {
                throw FieldError(at + ": flowchart has no variable " + Quoted(c.var));
            }
            if (c.kind == FlowCommandKind::Jump && !hasBlock(c.block)) {
                throw FieldError(at + ", jump: no block named " + Quoted(c.block));
            }
            for (size_t i = 0; i < c.options.size(); ++i) {
                if (hasBlock(c.options[i].block)) continue;
                // Options are numbered from 1 in the message.
                throw FieldError(at + ", menu, option " + std::to_string(i + 1) + ": no block named " +
                                 Quoted(c.options[i].block));
            }
        });
    }
}

bool WithinRange(const GameObject& object, const GameObject* player, float range) {
    // Zero or less means no limit, and then no player is needed either. With a limit, a scene
    // without a player never matches.
    if (range <= 0) return true;
    if (!player) return false;
    return InReach(object, *player, range);
}

}  // namespace

bool Flowchart::GetBooleanVariable(std::string_view name) const {
    auto it = m_variables.values.find(name);
    // An unknown name is a fault, not false, so a misspelling can't quietly pick a branch.
    // HasVariable asks without throwing.
    if (it == m_variables.values.end()) throw ConfigFault("flowchart has no variable " + Quoted(name));
    return it->second;
}

void Flowchart::SetBooleanVariable(std::string_view name, bool value) {
    auto it = m_variables.values.find(name);
    if (it == m_variables.values.end()) throw ConfigFault("flowchart has no variable " + Quoted(name));
    it->second = value;
}

bool Flowchart::HasVariable(std::string_view name) const { return m_variables.values.count(name) > 0; }

// Replaces the whole set, values included. Blocks already loaded aren't checked against it; their
// names are looked up again on each use.
void Flowchart::SetVariables(FlowVariables variables) { m_variables = std::move(variables); }

void Flowchart::SetBlocks(std::vector<Block> blocks) {
    // Comes first because it throws on a bad name: the old blocks then stay in place and keep
    // running.
    CheckNames(blocks, m_variables);
    // Running blocks keep the lists they run; the new ones start fresh.
    m_runner.StopAll();
    m_blocks = std::make_shared<const std::vector<Block>>(std::move(blocks));
    // The new blocks may name other volumes, so the next PlaceTriggerWatches has to look again.
    m_watchesPlaced = false;
}

// False for an unknown name, a block already running or an inactive object. True means it was
// started: it has run up to its first wait by then and may even be finished.
bool Flowchart::StartBlock(std::string_view name) {
    for (size_t i = 0; i < m_blocks->size(); ++i) {
        if ((*m_blocks)[i].name != name) continue;
        if (m_runner.IsRunning(i) || !gameObject().activeInHierarchy()) return false;
        m_runner.Start(*this, m_blocks, i);
        return true;
    }
    return false;
}

bool Flowchart::IsRunning(std::string_view blockName) const {
    for (size_t i = 0; i < m_blocks->size(); ++i) {
        // Comparing by index works because SetBlocks ends the running blocks before it puts in a
        // new list, so an index can't refer to an older one.
        if ((*m_blocks)[i].name == blockName) return m_runner.IsRunning(i);
    }
    return false;
}

// Reading clears it, so each enabling gives a single start event.
bool Flowchart::TakeStartPending() { return std::exchange(m_startPending, false); }

void Flowchart::StartBlocksOn(const FlowEvents& events) {
    auto blocks = m_blocks;  // a started block may replace them
    for (size_t i = 0; i < blocks->size(); ++i) {
        // Checked again for each block, since the one just started may have switched this
        // flowchart off.
        if (!isActiveAndEnabled()) return;
        // The list was replaced by a block just started: the rest of the old one must not start.
        if (blocks != m_blocks) return;
        // An event for a block that is still running is dropped, not kept for when it ends.
        if (!Matches((*blocks)[i].on, events) || m_runner.IsRunning(i)) continue;
        m_runner.Start(*this, blocks, i);
    }
}

// Serves both the triggers that start blocks and, through FlowRunner::Answers, the "until" of a
// line on show, so an event means the same in both places.
bool Flowchart::Matches(const FlowTrigger& on, const FlowEvents& events) const {
    switch (on.event) {
    case FlowEvent::None: return false;
    case FlowEvent::Start: return events.start;
    case FlowEvent::Tapped: {
        if (!events.tapped) return false;
        GameObject* object = FindObjectById(gameObject().scene(), on.objectId);
        if (!object || !object->activeInHierarchy()) return false;
        // A press on a child counts for the object, so a part with its own collider still taps the
        // whole.
        if (events.tapped != object && !events.tapped->IsDescendantOf(*object)) return false;
        return WithinRange(*object, events.player, on.range);
    }
    case FlowEvent::PlayerEnters:
        return std::find(events.entered.begin(), events.entered.end(), on.objectId) != events.entered.end();
    case FlowEvent::Message:
        return std::find(events.messages.begin(), events.messages.end(), on.name) != events.messages.end();
    // A key stays down for the whole frame while messages may go round several times in it. Those
    // rounds leave keys false, or one press could start the same block again in each.
    case FlowEvent::Key: return events.keys && Input::GetKeyDown(on.name);
    }
    return false;
}

void Flowchart::PlaceTriggerWatches() {
    if (m_watchesPlaced) return;
    // One pass per set of blocks: an object not found now isn't looked for again until SetBlocks
    // clears the flag.
    m_watchesPlaced = true;
    auto watch = [&](const FlowTrigger& trigger) {
        if (trigger.event != FlowEvent::PlayerEnters) return;
        GameObject* object = FindObjectById(gameObject().scene(), trigger.objectId);
        // One watch per object serves every flowchart that names it; a second would report the
        // same entry twice.
        if (!object || object->GetComponent<FlowTriggerWatch>()) return;
        object->AddComponent<FlowTriggerWatch>();
    };
    for (auto& block : *m_blocks) {
        watch(block.on);
        // Lines wait on volumes too, through their "until", so these need watches as much as the
        // block triggers.
        ForEachCommand(block.commands, [&](const FlowCommand& c) { watch(c.until); });
    }
}

// Only noted here; the flow step takes it up and starts the blocks. Enabling again later counts as
// a new start.
void Flowchart::OnEnable() { m_startPending = true; }

void Flowchart::OnDisable() {
    // Switched on and off again before the flow step, the flowchart gets no start event.
    m_startPending = false;
    // Switching the component off only stops new blocks; leaving the hierarchy ends them.
    if (!gameObject().activeInHierarchy()) m_runner.StopAll();
}

// Closes the boxes its blocks still show, since the dialogue is shared and would outlast this
// flowchart.
void Flowchart::OnDestroy() { m_runner.StopAll(); }

TIPTOE_REGISTER(Flowchart) {
    registry.Type<Flowchart>("Flowchart")
        .Property<FlowVariables>(
            "variables", [](const Flowchart& f) { return f.m_variables; },
            [](Flowchart& f, FlowVariables v) { f.SetVariables(std::move(v)); })
        .Property<std::vector<FlowBlock>>(
            "blocks", [](const Flowchart& f) { return *f.m_blocks; },
            [](Flowchart& f, std::vector<FlowBlock> b) { f.SetBlocks(std::move(b)); });
}

}  // namespace engine
