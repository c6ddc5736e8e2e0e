// The dialogue box: built once per scene from UI components, then shown and hidden per line.
#include "engine/flow/FlowDialogue.h"

#include <cctype>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace engine {
namespace {

// In front of the game's own canvases.
constexpr int32_t kSortOrder = 100;
// A compact strip along the top, between the HUD's corners, at most a quarter of the height,
// so the character's surroundings stay in view.
constexpr glm::vec2 kPanelSize{780, 176};
// With the gap below, rows sit 84 + 12 = 96 apart.
constexpr glm::vec2 kOptionSize{760, 84};
constexpr float kOptionGap = 12;

const glm::vec4 kPanelColour{0.07f, 0.08f, 0.11f, 0.92f};
const glm::vec4 kButtonColour{0.22f, 0.5f, 0.92f, 1};
const glm::vec4 kSpeakerColour{1, 0.84f, 0.4f, 1};

// A rounded button whose click runs operation on the box, with a centred label.
GameObject& MakeButton(Scene& scene, GameObject& parent, GameObject& box, const std::string& name,
                       const std::string& operation, const std::string& arg) {
    // The button gets no position here: Create places Continue, and ShowOptions places the menu's
    // options. The label must stay the button's first child, because SetLabel looks for it there.
    GameObject& button = scene.CreateObject(name, &parent);
    auto& image = button.AddComponent<Image>();
    image.color = kButtonColour;
    image.sprite = "rounded";
    // The operation is looked up by name, so it must match one registered for FlowDialogue at the
    // end of the file.
    button.AddComponent<Button>().onClick.push_back({&box, operation, arg});
    GameObject& label = scene.CreateObject(name + "Label", &button);
    // Anchored from corner to corner with no size of its own, so the label covers the button
    // whatever size that is given later.
    Place(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddText(label, "", 38, glm::vec4(1), "center");
    return button;
}

void SetLabel(GameObject& button, const std::string& text) {
    if (button.children().empty()) return;
    if (auto* label = button.children().front()->GetComponent<Text>()) label->text = text;
}

std::string DefaultPortrait(const std::string& who) {
    std::string sprite = "face-";
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    // "Ann" becomes "face-ann"; spaces are kept.
    for (char ch : who) sprite += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The empty result makes Open switch the portrait off and widen the words.
    return Image::IsSprite(sprite) ? sprite : "";
}

}  // namespace

void FlowDialogue::Continue() {
    // The whole panel is a button for this operation too, so a tap beside the options of a menu
    // arrives here and must not answer it.
    if (m_ticket == 0 || m_optionCount != 0) return;
    // The ticket is saved before Hide sets it to 0; TakeAnswer compares against this copy.
    m_answered = m_ticket;
    m_choice = 0;
    Hide();
}

void FlowDialogue::Choose(const std::string& option) {
    if (m_ticket == 0 || m_optionCount == 0) return;
    size_t index = 0;
    for (char ch : option) {
        // Checking index before each further digit stops a long number from overflowing. With 3
        // options, "1234" reaches 12 after two digits and is dropped at the third.
        if (!std::isdigit(static_cast<unsigned char>(ch)) || index > m_optionCount) return;
        index = index * 10 + static_cast<size_t>(ch - '0');
    }
    // Catches "0", the empty string, which leaves index at 0, and a last digit that went past the
    // end, such as "12" with 3 options.
    if (index < 1 || index > m_optionCount) return;
    m_answered = m_ticket;
    m_choice = index - 1;
    Hide();
}

bool FlowDialogue::Cancel() {
    if (m_ticket == 0 || m_optionCount == 0 || m_cancel == 0) return false;
    // Goes through Choose so the back key and a tap record the same answer. ShowMenu keeps
    // m_cancel within the options, so Choose accepts it.
    Choose(std::to_string(m_cancel));
    return true;
}

// The other methods use the child pointers set here without checking them, so a box has to be made
// by this function rather than by adding the component alone.
FlowDialogue& FlowDialogue::Create(Scene& scene) {
    GameObject& root = scene.CreateObject("FlowDialogue");
    root.AddComponent<Canvas>().sortOrder = kSortOrder;
    auto& box = root.AddComponent<FlowDialogue>();

    GameObject& panel = scene.CreateObject("DialoguePanel", &root);
    Place(panel, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 12}, kPanelSize);
    auto& background = panel.AddComponent<Image>();
    background.color = kPanelColour;
    background.sprite = "rounded";
    // A press on the box is the box's, never the level's; a tap on it moves a line on, as
    // Continue does.
    panel.AddComponent<Button>().onClick.push_back({&root, "FlowDialogue.Continue", ""});
    box.m_panel = &panel;

    GameObject& portrait = scene.CreateObject("DialoguePortrait", &panel);
    // The face spans 12 to 108 from the left edge, and the words start at 120.
    Place(portrait, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {96, 96});
    box.m_portrait = &portrait.AddComponent<Image>();

    GameObject& speaker = scene.CreateObject("DialogueSpeaker", &panel);
    Place(speaker, {0, 0}, {0, 0}, {0, 0}, {120, 8}, {476, 36});
    box.m_speaker = &AddText(speaker, "", 30, kSpeakerColour, "left");

    GameObject& line = scene.CreateObject("DialogueText", &panel);
    // The words end at 120 + 476 = 596. The Continue button starts at 780 - 14 - 148 = 618, which
    // leaves 22 between them.
    Place(line, {0, 0}, {0, 0}, {0, 0}, {120, 44}, {476, 124});
    box.m_text = &AddText(line, "", 27, glm::vec4(1), "left");

    GameObject& next = MakeButton(scene, panel, root, "DialogueContinue", "FlowDialogue.Continue", "");
    // Wide enough for its word at the label size below; the line's text ends just left of it.
    Place(next, {1, 1}, {1, 1}, {1, 1}, {-14, -14}, {148, 72});
    SetLabel(next, "Continue");
    if (auto* label = next.children().front()->GetComponent<Text>()) label->size = 30;
    box.m_continue = &next;

    // Only the panel is switched on and off. The root stays active, and the hidden panel agrees
    // with m_ticket being 0.
    panel.SetActive(false);
    return box;
}

uint64_t FlowDialogue::ShowLine(const std::string& who, const std::string& text, const std::string& portrait) {
    // Tested before anything is changed, so a refused call leaves the box on screen as it was.
    if (m_ticket != 0) return 0;
    // An empty list hides the option buttons left from an earlier menu and brings Continue back.
    ShowOptions({});
    m_cancel = 0;
    return Open(who, text, portrait);
}

uint64_t FlowDialogue::ShowMenu(const std::string& who, const std::string& text,
                                const std::vector<std::string>& options, size_t cancel) {
    if (m_ticket != 0) return 0;
    ShowOptions(options);
    // A number past the last option counts as no cancel option.
    m_cancel = cancel <= options.size() ? cancel : 0;
    return Open(who, text, "");
}

bool FlowDialogue::TakeAnswer(uint64_t ticket, size_t& choice) {
    if (ticket == 0 || ticket != m_answered) return false;
    // An answer can be taken once; a second call with the same ticket returns false. There is a
    // single slot, so an answer must be collected before a later box is answered.
    m_answered = 0;
    choice = m_choice;
    return true;
}

void FlowDialogue::Close(uint64_t ticket) {
    // An old ticket cannot close a box that someone else has opened since. No answer is recorded,
    // so TakeAnswer stays false for a box closed this way.
    if (ticket != 0 && ticket == m_ticket) Hide();
}

const std::string& FlowDialogue::speaker() const { return m_speaker->text; }
const std::string& FlowDialogue::line() const { return m_text->text; }

// Expects the options and m_cancel to be set already, and the box to be free.
uint64_t FlowDialogue::Open(const std::string& who, const std::string& text, const std::string& portrait) {
    m_speaker->text = who;
    m_text->text = text;
    std::string sprite = portrait.empty() ? DefaultPortrait(who) : portrait;
    m_portrait->sprite = sprite;
    m_portrait->SetEnabled(!sprite.empty());
    // Without a face the words start at the strip's edge instead of beside an empty square.
    const float left = sprite.empty() ? 24.0f : 120.0f;
    for (Text* words : {m_speaker, m_text}) {
        if (auto* rect = words->gameObject().GetComponent<RectTransform>()) {
            rect->pos.x = left;
            // Keeps the right edge at 596 in both cases: 476 wide beside a face, 572 without one.
            rect->size.x = 596 - left;
        }
    }
    // Counting up from 1 keeps 0 free to mean "no box" and gives each box a number that earlier
    // holders do not have.
    m_ticket = ++m_lastTicket;
    m_panel->SetActive(true);
    return m_ticket;
}

void FlowDialogue::ShowOptions(const std::vector<std::string>& options) {
    Scene& scene = gameObject().scene();
    // Buttons are kept and reused from menu to menu. Each one's number is fixed when it is made
    // and equals its place in m_options plus one, so the list must not be reordered.
    while (m_options.size() < options.size()) {
        std::string number = std::to_string(m_options.size() + 1);
        m_options.push_back(
            &MakeButton(scene, *m_panel, gameObject(), "DialogueOption" + number, "FlowDialogue.Choose", number));
    }
    // Stacked below the strip, the first on top.
    for (size_t i = 0; i < m_options.size(); ++i) {
        GameObject& option = *m_options[i];
        option.SetActive(i < options.size());
        if (i >= options.size()) continue;
        // The third option (i = 2) is 192 further down than the first, so its top lies 204 below
        // the strip.
        float fromTop = static_cast<float>(i) * (kOptionSize.y + kOptionGap);
        if (!option.GetComponent<RectTransform>()) option.AddComponent<RectTransform>();
        auto& rect = *option.GetComponent<RectTransform>();
        // Anchored to the middle of the panel's bottom edge with the pivot on the option's own top
        // edge, so a positive y moves it down, away from the strip.
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        rect.pivot = {0.5f, 0};
        rect.pos = {0, kOptionGap + fromTop};
        rect.size = kOptionSize;
        SetLabel(option, options[i]);
    }
    m_optionCount = options.size();
    m_continue->SetActive(options.empty());
}

// Leaves m_answered and m_choice alone, since the block that asked collects them after the box is
// gone. The options disappear with the panel, their parent.
void FlowDialogue::Hide() {
    m_ticket = 0;
    m_optionCount = 0;
    m_cancel = 0;
    m_panel->SetActive(false);
}

TIPTOE_REGISTER(FlowDialogue) {
    registry.Type<FlowDialogue>("FlowDialogue")
        .Operation("Continue", &FlowDialogue::Continue)
        .Operation("Choose", &FlowDialogue::Choose);
}

}  // namespace engine
