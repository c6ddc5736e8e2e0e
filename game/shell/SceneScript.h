// The menu buttons of every screen: start, restart, main menu, pause, the five info pages and
// quitting. Each operation but ExitGame ticks once first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SceneScript : public engine::Behaviour {
public:
    void StartGame();
    void GameRestartRound(const std::string& name);
    void GotoMainMenu();
    void PausePressed();
    void ResumePressed();
    void InfoPressed();
    void NextInfo();
    void PrevInfo();
    void CloseInfo();
    void ExitGame();

protected:
    void Start() override;
    void Update() override;

public:
    std::string TingSound;  // played once at every button action
private:
    engine::AudioSource* aud = nullptr;  // own object's source, taken in Start
public:
    engine::GameObject* PausedCanvas = nullptr;
    engine::GameObject* InfoCanvas = nullptr;
    engine::GameObject* Info1 = nullptr;
    engine::GameObject* Info2 = nullptr;
    engine::GameObject* Info3 = nullptr;
    engine::GameObject* Info4 = nullptr;
    engine::GameObject* Info5 = nullptr;
private:
    int32_t infoNumber = 1;  // the info page shown, 1 to 5
    int32_t counter = 0;     // kept for scene data; no step reads it

    void Ting();
    void GoBack();
    void ShowInfoPage();

    TIPTOE_REGISTERED(SceneScript);
};
