// What a flowchart holds: blocks of commands, each started by one event, read from scene data.
//   {"name": "Operate", "on": {"event": "tapped", "object": "@Lever", "range": 2.5},
//    "commands": [{"call": {"target": "@Door", "operation": "Door.Open"}},
//                 {"wait": {"seconds": 3}},
//                 {"set": {"var": "LeverPulled", "value": true}}]}
// Events ("on"): {"event": "start"}, {"event": "tapped", "object", "range"?},
// {"event": "playerEnters", "object"}, {"event": "message", "message"}, {"event": "key", "key"};
// a block without "on" runs only when a jump or a menu option leads to it.
// Each command is an object with one key, the command's name:
//   say {who?, text, portrait?, until?}  a line in the dialogue box; waits for Continue, or for
//                 the event "until" names (shaped as "on", any but start) while the line shows
//   menu {who?, text?, options: [{text, block, cancel?}]}  waits for a choice, then jumps to its
//                 block; the back key picks the one option marked cancel, if there is one
//   call {target?, operation, arg?}  "Class.Operation" on the target (default: own object)
//   set {var, value}                 if {var, equals?, then?: [...], else?: [...]}
//   wait {seconds}                   scaled game time
//   activate {object, value?}        enable {target?, component, value?}
//   play {clip}   send {message}   jump {block}   stop {}  (ends this block)
// Object references ("@Clock") are resolved when the scene loads and kept as object ids;
// operations, component types, variables and block names are checked then too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

enum class FlowEvent { None, Start, Tapped, PlayerEnters, Message, Key };

// What starts a block. A block with no event runs only when another block jumps to it.
struct FlowTrigger {
    FlowEvent event = FlowEvent::None;
    uint64_t objectId = 0;   // tapped, playerEnters
    std::string objectName;  // for messages
    float range = 0;         // tapped: 0 for any distance of the player
    std::string name;        // message name or key name
};

enum class FlowCommandKind { Say, Menu, Call, Set, If, Wait, Activate, Enable, Play, Send, Jump, Stop };

struct FlowMenuOption {
    std::string text;
    std::string block;
    bool cancel = false;  // the back key's answer
};

// One command; each kind reads only its own fields.
struct FlowCommand {
    FlowCommandKind kind = FlowCommandKind::Stop;
    std::string where;                    // "command 3", "command 2, then 1": for messages
    std::string who, text, portrait;      // say; menu (optional prompt)
    FlowTrigger until;                    // say: what answers the line besides Continue
    std::vector<FlowMenuOption> options;  // menu
    uint64_t targetId = 0;                // call, activate, enable: 0 is the flowchart's own object
    std::string targetName;
    std::string operation, arg;                // call: "Class.Operation" and its optional argument
    std::string component;                     // enable: a registered behaviour type
    std::string var;                           // set, if
    bool value = true;                         // set, if (equals), activate, enable
    float seconds = 0;                         // wait, scaled game time
    std::string clip;                          // play
    std::string message;                       // send
    std::string block;                         // jump
    std::vector<FlowCommand> then, otherwise;  // if
};

struct FlowBlock {
    std::string name;
    FlowTrigger on;
    std::vector<FlowCommand> commands;
    Json source;  // as written, so the field reads back as scene data
};

// Every command of the list and of the lists nested in it, depth first.
void ForEachCommand(const std::vector<FlowCommand>& commands, const std::function<void(const FlowCommand&)>& visit);

// Variables as scene data: {"ClockInteracted": false}.
struct FlowVariables {
    std::map<std::string, bool, std::less<>> values;
};

template <>
struct FieldCodec<FlowVariables> {
    static constexpr bool kIsReference = false;
    static FlowVariables Read(const Json& j, RefResolver&);
    static Json Write(const FlowVariables& variables);
};

// Errors read "block \"Operate\", command 3: ...".
template <>
struct FieldCodec<std::vector<FlowBlock>> {
    static constexpr bool kIsReference = true;
    static std::vector<FlowBlock> Read(const Json& j, RefResolver& resolver);
    static Json Write(const std::vector<FlowBlock>& blocks);
};

}  // namespace engine
