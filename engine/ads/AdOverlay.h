// The full-screen "Advertisement" the local provider shows: UI objects made in the current
// scene (and gone with it), over everything else, with a countdown and a close button.
// It keeps time on the unscaled clock, so it counts down while the game is paused.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

class Button;
class Image;
class Scene;
class Text;

enum class AdKind { Interstitial, RewardedVideo };

class AdOverlay : public Behaviour {
public:
    static constexpr const char* kRootName = "AdOverlay";
    static constexpr const char* kCloseButtonName = "AdCloseButton";
    static constexpr int kSortOrder = 1000;

    // Builds the overlay in scene; it can be closed after lockSeconds of unscaled time.
    static AdOverlay& Build(Scene& scene, AdKind kind, float lockSeconds);
    // An overlay is up in scene.
    static bool Showing(const Scene& scene);
    static std::string KindName(AdKind kind);

    // The close button's operation; ignored until the countdown is over.
    void Close();
    bool closeable() const { return secondsLeft() <= 0; }
    float secondsLeft() const;

protected:
    void Update() override;

public:
    std::string kind;  // "interstitial" or "rewarded video"
    float lockSeconds = 0;

private:
    void Refresh();

    double m_shownAt = 0;         // unscaled seconds
    Text* m_countdown = nullptr;  // children of this object: they go together
    Button* m_closeButton = nullptr;
    Image* m_closeImage = nullptr;
};

}  // namespace engine
