// The dialogue box of flowcharts: a compact strip at the top of the screen with the speaker's
// portrait and name, the line in large text, and a Continue button ("DialogueContinue"), or the
// options of a menu ("DialogueOption1".."N"). A tap anywhere on the box also continues a line. It is built from UI
// components in the current scene when first needed, so it draws like any UI and its buttons work at time scale 0. One
// box at a time: a block that wants it while it is shown waits its turn, so a line that asks for an action names the
// event that answers it ("until", FlowRunner.h) rather than stay up over the next one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Image;
class Scene;
class Text;

class FlowDialogue : public Behaviour {
public:
    // Operations of the box's buttons.
    void Continue();
    // "1".."N": the option of the menu shown; anything else is ignored.
    void Choose(const std::string& option);
    // The back key: picks the menu's cancel option; false when no menu with one is shown.
    bool Cancel();

    // Builds the box, hidden, on a new object of the scene.
    static FlowDialogue& Create(Scene& scene);

    // Engine side, for the flowcharts' say and menu. Show returns a ticket, 0 while the box
    // is taken; portrait "" picks "face-<who>" when there is such a sprite.
    uint64_t ShowLine(const std::string& who, const std::string& text, const std::string& portrait);
    // cancel: the option (1..N) the back key picks, 0 for none.
    uint64_t ShowMenu(const std::string& who, const std::string& text, const std::vector<std::string>& options,
                      size_t cancel = 0);
    // True once the box shown for ticket was answered: choice is the option's index, 0 for a line.
    bool TakeAnswer(uint64_t ticket, size_t& choice);
    // The box no longer shows this ticket, answered or not.
    bool Shows(uint64_t ticket) const { return ticket != 0 && ticket == m_ticket; }
    void Close(uint64_t ticket);

    bool showing() const { return m_ticket != 0; }
    const std::string& speaker() const;
    const std::string& line() const;

private:
    uint64_t Open(const std::string& who, const std::string& text, const std::string& portrait);
    void ShowOptions(const std::vector<std::string>& options);
    void Hide();

    GameObject* m_panel = nullptr;  // the box's own children
    GameObject* m_continue = nullptr;
    Image* m_portrait = nullptr;
    Text* m_speaker = nullptr;
    Text* m_text = nullptr;
    std::vector<GameObject*> m_options;
    size_t m_optionCount = 0;  // 0 while a line is shown
    size_t m_cancel = 0;       // the back key's option, 0 for none
    uint64_t m_ticket = 0;     // the box shown; 0 when hidden
    uint64_t m_lastTicket = 0;
    uint64_t m_answered = 0;
    size_t m_choice = 0;
};

}  // namespace engine
