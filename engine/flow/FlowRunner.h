// The interpreter behind a Flowchart: its running blocks, each a stack of command lists with
// the command to run next, stepped once a frame by the flow system. A block runs at once up
// to its first command that waits (wait, say, menu) and goes on in a later frame.
// A say with "until" is answered, as by Continue, by its event happening while the line shows:
// a tap, key or message before it showed does not count, but a player already standing in its
// volume has done what it asks, so such a line is passed over without showing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/flow/FlowBlock.h"

namespace engine {

class Flowchart;
class GameObject;
class Scene;

// What happened this frame, for the blocks that wait on events.
struct FlowEvents {
    bool start = false;                  // this flowchart became active
    const GameObject* tapped = nullptr;  // the object a press's ray hit
    const GameObject* player = nullptr;  // the object tagged ContentRules::playerTag, if any
    std::vector<uint64_t> entered;       // objects whose trigger the player entered
    std::vector<std::string> messages;
    uint64_t firstMessage = 0;  // how many messages were sent before messages[0]
    bool keys = false;          // this pass hears key presses (once a frame)
};

// Null when the object is gone (or in another scene).
GameObject* FindObjectById(const Scene& scene, uint64_t id);

class FlowRunner {
public:
    using Blocks = std::shared_ptr<const std::vector<FlowBlock>>;

    FlowRunner() = default;
    FlowRunner(const FlowRunner&) = delete;
    FlowRunner& operator=(const FlowRunner&) = delete;
    ~FlowRunner();

    bool IsRunning(size_t block) const;
    size_t running() const;
    // Runs the block up to its first wait.
    void Start(Flowchart& owner, Blocks blocks, size_t block);
    // Goes on with blocks whose wait is over, or whose line this frame's events answer.
    void Resume(Flowchart& owner, const FlowEvents& events);
    // Goes on with blocks whose line these events (messages sent meanwhile) answer.
    void Hear(Flowchart& owner, const FlowEvents& events);
    // Ends every running block and closes its dialogue box.
    void StopAll();

private:
    enum class Waiting { Nothing, Time, Box, Answer };
    struct Frame {
        const std::vector<FlowCommand>* list;
        size_t next;
    };
    struct Execution {
        Blocks blocks;
        size_t block = 0;
        std::vector<Frame> stack;
        Waiting waiting = Waiting::Nothing;
        double wakeAt = 0;                    // scaled game time
        int64_t waitFrame = 0;                // a wait lasts into a later frame
        const FlowCommand* asking = nullptr;  // the say or menu that wants the box
        uint64_t ticket = 0;                  // the box shown for it
        uint64_t shownAfter = 0;              // messages sent before the line showed
        bool done = false;
    };

    void Run(Flowchart& owner, Execution& e);
    // False when the block waits (or ended).
    bool Execute(Flowchart& owner, Execution& e, const FlowCommand& c);
    void Enter(Execution& e, size_t block);
    void JumpTo(Flowchart& owner, Execution& e, const std::string& block);
    void Ask(Execution& e);
    void TakeAnswer(Flowchart& owner, Execution& e);
    // The line's "until": heard in events, or already done (the player stands in its volume).
    bool Answers(const Flowchart& owner, const Execution& e, const FlowEvents& events) const;
    bool AlreadyDone(const Flowchart& owner, const FlowCommand& c) const;
    void Answered(Execution& e);
    void CloseBox(Execution& e);
    void RemoveFinished();
    // "block \"Operate\", command 3", for log lines.
    std::string Where(const Execution& e, const FlowCommand& c) const;
    void LogTrouble(const Flowchart& owner, const Execution& e, const FlowCommand& c, const std::string& what) const;

    std::vector<std::unique_ptr<Execution>> m_executions;
    int m_depth = 0;  // steps under way: finished blocks leave once none is
};

}  // namespace engine
