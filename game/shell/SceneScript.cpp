// Menu buttons: scene loads by name, pause and info pages on the game time scale.
#include "game/shell/SceneScript.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/flow/FlowDialogue.h"
#include "engine/flow/FlowSystem.h"
#include "engine/input/Input.h"
#include "game/shell/SceneCatalogue.h"

TIPTOE_REGISTER(SceneScript) {
    registry.Type<SceneScript>("SceneScript")
        .Field("TingSound", &SceneScript::TingSound)
        .Field("aud", &SceneScript::aud)
        .Field("PausedCanvas", &SceneScript::PausedCanvas)
        .Optional()  // only screens that pause have one
        .Field("InfoCanvas", &SceneScript::InfoCanvas)
        .Field("Info1", &SceneScript::Info1)
        .Field("Info2", &SceneScript::Info2)
        .Field("Info3", &SceneScript::Info3)
        .Field("Info4", &SceneScript::Info4)
        .Field("Info5", &SceneScript::Info5)
        .Field("infoNumber", &SceneScript::infoNumber)
        .Field("counter", &SceneScript::counter)
        .Operation("StartGame", &SceneScript::StartGame)
        .Operation("GameRestartRound", &SceneScript::GameRestartRound)
        .Operation("GotoMainMenu", &SceneScript::GotoMainMenu)
        .Operation("PausePressed", &SceneScript::PausePressed)
        .Operation("ResumePressed", &SceneScript::ResumePressed)
        .Operation("InfoPressed", &SceneScript::InfoPressed)
        .Operation("NextInfo", &SceneScript::NextInfo)
        .Operation("PrevInfo", &SceneScript::PrevInfo)
        .Operation("CloseInfo", &SceneScript::CloseInfo)
        .Operation("ExitGame", &SceneScript::ExitGame);
}

// The stored "Level" is the last level started; levels without a start of their own begin at 1.
void SceneScript::StartGame() {
    Ting();
    switch (engine::Prefs::GetInt("Level")) {
    case 2: engine::SceneManager::LoadSceneAsync("Level2"); break;
    case 3: engine::SceneManager::LoadSceneAsync("Level3"); break;
    case 4: engine::SceneManager::LoadSceneAsync("Level4"); break;
    default: engine::SceneManager::LoadSceneAsync("Level1"); break;
    }
}

// The name comes from scene data: the scene manager loads only names of the build list.
void SceneScript::GameRestartRound(const std::string& name) {
    Ting();
    engine::SceneManager::LoadSceneAsync(name);
}

void SceneScript::GotoMainMenu() {
    Ting();
    engine::SceneManager::LoadSceneAsync("StartMenu");
}

void SceneScript::PausePressed() {
    Ting();
    engine::Require(PausedCanvas, "PausedCanvas").SetActive(true);
    engine::Time::SetTimeScale(0);
}

// Back to full speed, whatever the scale was before the pause.
void SceneScript::ResumePressed() {
    Ting();
    engine::Require(PausedCanvas, "PausedCanvas").SetActive(false);
    engine::Time::SetTimeScale(1);
}

void SceneScript::InfoPressed() {
    Ting();
    engine::Require(InfoCanvas, "InfoCanvas").SetActive(true);
    infoNumber = 1;
    engine::Time::SetTimeScale(0);
}

void SceneScript::NextInfo() {
    Ting();
    infoNumber = infoNumber >= 5 ? 1 : infoNumber + 1;
}

void SceneScript::PrevInfo() {
    Ting();
    infoNumber = infoNumber <= 1 ? 5 : infoNumber - 1;
}

void SceneScript::CloseInfo() {
    Ting();
    engine::Require(InfoCanvas, "InfoCanvas").SetActive(false);
    engine::Time::SetTimeScale(1);
}

void SceneScript::ExitGame() { engine::Quit(); }

void SceneScript::Start() {
    infoNumber = 1;
    aud = GetComponent<engine::AudioSource>();
}

void SceneScript::Update() {
    ShowInfoPage();
    if (engine::Input::GetKeyDown("back")) GoBack();
}

// The back key closes the info pages first; the pause page, drawn above any dialogue, it
// resumes; a dialogue's choice that can be cancelled it cancels; otherwise, in a level, it
// pauses. A scene's own back-key component (goBack, GOTOInit) still does its part as well.
void SceneScript::GoBack() {
    if (InfoCanvas && InfoCanvas->activeSelf()) {
        CloseInfo();
        return;
    }
    const bool paused = PausedCanvas && PausedCanvas->activeSelf();
    if (paused) {
        if (shell::CurrentLevel()) ResumePressed();
        return;
    }
    engine::FlowSystem* flow = engine::FlowSystem::Current();
    engine::FlowDialogue* dialogue = flow ? flow->existingDialogue() : nullptr;
    if (dialogue && dialogue->Cancel()) return;
    if (PausedCanvas && shell::CurrentLevel()) PausePressed();
}

void SceneScript::Ting() { engine::Require(aud, "aud").PlayOneShot(TingSound); }

// Exactly one page shows, also while the info frame is hidden; page 1 for any odd number.
void SceneScript::ShowInfoPage() {
    engine::GameObject* pages[] = {Info1, Info2, Info3, Info4, Info5};
    const char* names[] = {"Info1", "Info2", "Info3", "Info4", "Info5"};
    int shown = infoNumber >= 2 && infoNumber <= 5 ? infoNumber : 1;
    for (int i = 0; i < 5; ++i) {
        engine::Require(pages[i], names[i]).SetActive(i + 1 == shown);
    }
}
