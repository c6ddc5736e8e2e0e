// The ad buttons: caches both kinds when it starts, and shows an interstitial or a rewarded
// video, writing first whether one was ready.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class AdCall : public engine::Behaviour {
public:
    void ShowInterstial();
    void ShowRewardedVideo();

protected:
    void Start() override;

public:
    engine::Text* Message = nullptr;  // receives the status line
};
