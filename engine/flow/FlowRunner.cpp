// Running blocks: each command in turn until one waits, then on again in a later frame.
#include "engine/flow/FlowRunner.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/flow/Flowchart.h"

namespace engine {
namespace {

// A loop of jumps without a wait goes on in the next frame instead of freezing this one.
constexpr int kMaxCommandsPerStep = 1000;

// The shared box, built on first use. Null just when there is no flow system, so Ask is the one
// caller: the others use ExistingDialogue, which never builds a box merely to close it or look for
// an answer.
FlowDialogue* Dialogue() {
    FlowSystem* system = FlowSystem::Current();
    return system ? &system->dialogue() : nullptr;
}

FlowDialogue* ExistingDialogue() {
    FlowSystem* system = FlowSystem::Current();
    return system ? system->existingDialogue() : nullptr;
}

}  // namespace

// A destroyed object counts as gone even while the scene still lists it, so a command can't act on
// something about to leave.
GameObject* FindObjectById(const Scene& scene, uint64_t id) {
    for (auto& object : scene.objects()) {
        if (object->id() == id && !object->destroyed()) return object.get();
    }
    return nullptr;
}

FlowRunner::~FlowRunner() { StopAll(); }

// Finished executions can stay in the list while a step is under way, so done has to be checked
// here and in running().
bool FlowRunner::IsRunning(size_t block) const {
    for (auto& e : m_executions) {
        if (!e->done && e->block == block) return true;
    }
    return false;
}

size_t FlowRunner::running() const {
    size_t count = 0;
    for (auto& e : m_executions) count += e->done ? 0 : 1;
    return count;
}

// Callers check IsRunning first; this adds an execution regardless. The block index must lie
// within blocks, since Enter doesn't check it. Holding the shared pointer keeps the command lists
// alive even if the flowchart replaces its blocks meanwhile.
void FlowRunner::Start(Flowchart& owner, Blocks blocks, size_t block) {
    auto e = std::make_unique<Execution>();
    e->blocks = std::move(blocks);
    Enter(*e, block);
    // Stays valid after the move and when the vector grows: the execution itself lives on the
    // heap. It joins the list before it runs, so a command can already find it through IsRunning,
    // JumpTo or StopAll.
    Execution& started = *e;
    m_executions.push_back(std::move(e));
    // Steps nest when a command starts another block: inside Resume the depth goes 1, 2, 1, and
    // the inner RemoveFinished erases nothing. Otherwise the outer loop's reference and index
    // would go stale.
    ++m_depth;
    Run(owner, started);
    --m_depth;
    RemoveFinished();
}

void FlowRunner::Resume(Flowchart& owner, const FlowEvents& events) {
    ++m_depth;
    // By index: a command may start another block of this flowchart.
    for (size_t i = 0; i < m_executions.size(); ++i) {
        Execution& e = *m_executions[i];
        if (e.done) continue;
        switch (e.waiting) {
        case Waiting::Time:
            // The frame check makes even a zero wait yield: at time 5.0 in frame 100 wakeAt is 5.0
            // and already reached, but the block goes on in frame 101 at the earliest.
            if (Time::time() < e.wakeAt || Time::frameCount() <= e.waitFrame) continue;
            e.waiting = Waiting::Nothing;
            break;
        case Waiting::Box:
            // The command wants the box but hasn't got it. The player may have entered the volume
            // meanwhile, which makes the line needless; otherwise it asks again, and even on
            // success the block keeps waiting for the answer.
            if (!AlreadyDone(owner, *e.asking)) {
                Ask(e);
                continue;
            }
            Answered(e);
            break;
        case Waiting::Answer:
            TakeAnswer(owner, e);
            // TakeAnswer may have finished the command, shown it again or left it alone. The
            // events count only if it still waits for an answer, so a line the player has just
            // closed isn't answered twice.
            if (e.waiting == Waiting::Answer && Answers(owner, e, events)) Answered(e);
            if (e.waiting != Waiting::Nothing) continue;
            break;
        // A block that used up its command budget in an earlier step: it has nothing to wait for
        // and simply runs on.
        case Waiting::Nothing: break;
        }
        Run(owner, e);
    }
    --m_depth;
    RemoveFinished();
}

// May be called several times in a frame, once per round of messages. It leaves timers, unshown
// boxes and the player's own answers to Resume.
void FlowRunner::Hear(Flowchart& owner, const FlowEvents& events) {
    ++m_depth;
    for (size_t i = 0; i < m_executions.size(); ++i) {
        Execution& e = *m_executions[i];
        if (e.done || e.waiting != Waiting::Answer || !Answers(owner, e, events)) continue;
        Answered(e);
        Run(owner, e);
    }
    --m_depth;
    RemoveFinished();
}

void FlowRunner::StopAll() {
    for (auto& e : m_executions) {
        CloseBox(*e);
        // Only marked, because a command of this very execution may be what led here; Run then
        // sees done and stops, and the outermost step erases it.
        e->done = true;
    }
    RemoveFinished();
}

void FlowRunner::Run(Flowchart& owner, Execution& e) {
    // Leaving a finished list costs a turn too. When the budget runs out the block stays in
    // Waiting::Nothing, which Resume takes up in the next frame.
    for (int budget = kMaxCommandsPerStep; !e.done && budget > 0; --budget) {
        if (e.stack.empty()) {
            e.done = true;
            break;
        }
        Frame& frame = e.stack.back();
        if (frame.next >= frame.list->size()) {
            // The list below goes on after its If, whose position was moved past it before the
            // branch was pushed.
            e.stack.pop_back();
            continue;
        }
        // Advance before executing: an If may grow the stack and a Jump clears it, so frame can't
        // be used afterwards. It also makes a block that waits go on with the next command. The
        // command itself stays valid, as e.blocks owns it.
        const FlowCommand& c = (*frame.list)[frame.next++];
        bool goOn = true;
        try {
            goOn = Execute(owner, e, c);
        } catch (const std::exception& error) {
            // A fault ends this block alone; the flowchart's other blocks go on.
            Component::ReportFault(owner, Where(e, c), error);
            CloseBox(e);
            e.done = true;
        }
        // A command may have switched off the flowchart's own object.
        if (!owner.gameObject().activeInHierarchy()) {
            // The command just run may have been a say or menu whose box is now open.
            CloseBox(e);
            e.done = true;
        }
        if (!goOn) break;
    }
}

bool FlowRunner::Execute(Flowchart& owner, Execution& e, const FlowCommand& c) {
    GameObject* target = &owner.gameObject();
    // Id 0 means the flowchart's own object. A missing target matters only to the kinds that use
    // it, and even then the block logs it and goes on.
    if (c.targetId != 0) target = FindObjectById(owner.gameObject().scene(), c.targetId);
    bool needsTarget =
        c.kind == FlowCommandKind::Call || c.kind == FlowCommandKind::Activate || c.kind == FlowCommandKind::Enable;
    if (needsTarget && !target) {
        LogTrouble(owner, e, c, "object \"" + c.targetName + "\" is gone");
        return true;
    }
    switch (c.kind) {
    case FlowCommandKind::Say:
        if (AlreadyDone(owner, c)) return true;
        [[fallthrough]];
    case FlowCommandKind::Menu:
        e.asking = &c;
        // Set before Ask, which moves on to Answer only once it has a ticket. If the box can't be
        // had, the block stays here and Resume tries again.
        e.waiting = Waiting::Box;
        Ask(e);
        return false;
    case FlowCommandKind::Call:
        if (!Registry::Get().CallOperation(*target, c.operation, c.arg)) {
            LogTrouble(owner, e, c, "call of \"" + c.operation + "\" on \"" + target->name + "\" failed");
        }
        return true;
    case FlowCommandKind::Set: owner.SetBooleanVariable(c.var, c.value); return true;
    case FlowCommandKind::If: {
        // Compares with the wanted value instead of testing for true: with the variable false and
        // c.value false, the then branch runs.
        const auto& branch = owner.GetBooleanVariable(c.var) == c.value ? c.then : c.otherwise;
        if (!branch.empty()) e.stack.push_back({&branch, 0});
        return true;
    }
    case FlowCommandKind::Wait:
        e.wakeAt = Time::time() + c.seconds;
        e.waitFrame = Time::frameCount();
        e.waiting = Waiting::Time;
        return false;
    case FlowCommandKind::Activate: target->SetActive(c.value); return true;
    case FlowCommandKind::Enable:
        for (auto& component : target->components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            const TypeInfo* type = component->typeInfo();
            // Only the first component that matches is switched, even if the object has several of
            // that type.
            if (!behaviour || !type || !type->Is(c.component)) continue;
            behaviour->SetEnabled(c.value);
            return true;
        }
        LogTrouble(owner, e, c, "object \"" + target->name + "\" has no " + c.component);
        return true;
    case FlowCommandKind::Play: Audio::PlayOneShot(c.clip); return true;
    case FlowCommandKind::Send:
        // Only queues the message. The flow step delivers it later, so no other block starts in
        // the middle of this one.
        if (FlowSystem* system = FlowSystem::Current()) system->Send(c.message);
        return true;
    case FlowCommandKind::Jump: JumpTo(owner, e, c.block); return true;
    case FlowCommandKind::Stop: e.done = true; return false;
    }
    return true;
}

void FlowRunner::Enter(Execution& e, size_t block) {
    e.block = block;
    // Drops what was left of the old block, including If branches around the jump, so a jump never
    // returns. A block may jump to itself and starts again from its top.
    e.stack.clear();
    e.stack.push_back({&(*e.blocks)[block].commands, 0});
    e.waiting = Waiting::Nothing;
}

void FlowRunner::JumpTo(Flowchart& owner, Execution& e, const std::string& block) {
    for (size_t i = 0; i < e.blocks->size(); ++i) {
        if ((*e.blocks)[i].name != block) continue;
        // The block is already running elsewhere: this one ends rather than run it twice.
        for (auto& other : m_executions) {
            // The jumping execution is left out, or a block could not loop to itself. If A jumps
            // to B while B waits on a line, A ends and B keeps waiting.
            if (other.get() != &e && !other->done && other->block == i) {
                Log::Debug("flowchart \"" + owner.gameObject().name + "\": block \"" + block + "\" is running already");
                e.done = true;
                return;
            }
        }
        Enter(e, i);
        return;
    }
    e.done = true;  // names are checked at load; blocks replaced since
}

void FlowRunner::Ask(Execution& e) {
    FlowDialogue* dialogue = Dialogue();
    if (!dialogue) return;
    const FlowCommand& c = *e.asking;
    if (c.kind == FlowCommandKind::Say) {
        e.ticket = dialogue->ShowLine(c.who, c.text, c.portrait);
    } else {
        std::vector<std::string> texts;
        size_t cancel = 0;
        for (auto& option : c.options) {
            texts.push_back(option.text);
            // Counted from 1, with 0 for no cancel option: for Yes and No, where No cancels, this
            // gives 2. With several, the last one wins.
            if (option.cancel) cancel = texts.size();
        }
        e.ticket = dialogue->ShowMenu(c.who, c.text, texts, cancel);
    }
    // No ticket, no box: waiting stays at Box for the next try.
    if (e.ticket == 0) return;
    e.waiting = Waiting::Answer;
    e.shownAfter = FlowSystem::Current() ? FlowSystem::Current()->messagesSent() : 0;
}

void FlowRunner::TakeAnswer(Flowchart& owner, Execution& e) {
    FlowDialogue* dialogue = ExistingDialogue();
    size_t choice = 0;
    if (dialogue && dialogue->TakeAnswer(e.ticket, choice)) {
        const FlowCommand& c = *e.asking;
        e.ticket = 0;
        e.asking = nullptr;
        e.waiting = Waiting::Nothing;
        // A choice outside the options jumps nowhere, and the block goes on after the menu.
        if (c.kind == FlowCommandKind::Menu && choice < c.options.size()) JumpTo(owner, e, c.options[choice].block);
        return;
    }
    // The box went away unanswered (its scene object was removed): show it again.
    if (!dialogue || !dialogue->Shows(e.ticket)) {
        e.waiting = Waiting::Box;
        Ask(e);
    }
}

bool FlowRunner::Answers(const Flowchart& owner, const Execution& e, const FlowEvents& events) const {
    const FlowCommand& c = *e.asking;
    if (c.kind != FlowCommandKind::Say || c.until.event == FlowEvent::None) return false;
    if (c.until.event != FlowEvent::Message || events.firstMessage >= e.shownAfter)
        return owner.Matches(c.until, events);
    // Only the messages sent since the line showed.
    FlowEvents later;
    // With firstMessage 4, shownAfter 6 and three messages, skip is 2 and only the third is heard.
    // The minimum covers a line shown after the whole batch: shownAfter 9 would skip 5, cut to 3,
    // leaving none.
    const size_t skip = std::min<uint64_t>(e.shownAfter - events.firstMessage, events.messages.size());
    later.messages.assign(events.messages.begin() + static_cast<std::ptrdiff_t>(skip), events.messages.end());
    return owner.Matches(c.until, later);
}

bool FlowRunner::AlreadyDone(const Flowchart& owner, const FlowCommand& c) const {
    if (c.kind != FlowCommandKind::Say || c.until.event != FlowEvent::PlayerEnters) return false;
    GameObject* volume = FindObjectById(owner.gameObject().scene(), c.until.objectId);
    // Without an active volume and its watch nothing is known of the player, so the line shows as
    // usual.
    auto* watch = volume && volume->activeInHierarchy() ? volume->GetComponent<FlowTriggerWatch>() : nullptr;
    return watch && watch->holdsPlayer();
}

// As if Continue was pressed: the box closes and the block goes on.
void FlowRunner::Answered(Execution& e) {
    CloseBox(e);
    e.asking = nullptr;
    e.waiting = Waiting::Nothing;
}

void FlowRunner::CloseBox(Execution& e) {
    // Makes closing twice harmless, and covers a block that never got its box.
    if (e.ticket == 0) return;
    if (FlowDialogue* dialogue = ExistingDialogue()) dialogue->Close(e.ticket);
    e.ticket = 0;
}

void FlowRunner::RemoveFinished() {
    if (m_depth > 0) return;
    std::erase_if(m_executions, [](const std::unique_ptr<Execution>& e) { return e->done; });
}

std::string FlowRunner::Where(const Execution& e, const FlowCommand& c) const {
    return "block \"" + (*e.blocks)[e.block].name + "\", " + c.where;
}

void FlowRunner::LogTrouble(const Flowchart& owner, const Execution& e, const FlowCommand& c,
                            const std::string& what) const {
    Log::Error("object \"" + owner.gameObject().name + "\", component Flowchart, " + Where(e, c) + ": " + what);
}

}  // namespace engine
