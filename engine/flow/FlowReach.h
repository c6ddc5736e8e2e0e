// What a tapped block shows of the object it names, so a press on a small device still lands
// and a press out of range explains itself:
//   - a tap target at least kMinTapTarget reference pixels across: a press that hits no such
//     object (nor the player) still taps the nearest one whose screen rectangle, widened round
//     its centre to that size, holds the point, as long as nothing solid hides its centre;
//   - a ring on the ground at the block's range round the object (while a press could hit
//     one of its solid colliders): bright while the player is within reach (her body touches
//     the ring, InReach), faint while the player is within twice the range, and blinking for
//     kRingFlashSeconds (unscaled) after a press on the object from out of range.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Camera;
class Flowchart;
class GameObject;
class Scene;

inline constexpr float kMinTapTarget = 88;  // reference pixels
inline constexpr float kRingFlashSeconds = 1.5f;
inline constexpr float kRingWidth = 0.14f;  // world units

// The rectangle, in window pixels, round what the camera sees of the object's solid colliders
// (its own and its children's); false when it has none in front of the camera.
bool ScreenRect(const GameObject& object, const Camera& camera, glm::vec2& min, glm::vec2& max);

// Whether the player stands within range of the object: her body, not only her centre, counts,
// so standing on the ring is within it (a player who walks onto the ring expects to be there).
bool InReach(const GameObject& object, const GameObject& player, float range);

// The object of an active tapped block of these flowcharts that the press at point takes
// when the ray hit (or missed) nothing of theirs; null when the point is near none.
GameObject* WidenedTapTarget(const std::vector<Flowchart*>& flowcharts, const Camera& camera, glm::vec2 point);

// One ring per object that a tapped block with a range names, each an object of its own at the
// scene's root ("ReachRing <object>") drawn as a flat translucent band.
class FlowReachRings {
public:
    enum class Look { Hidden, Near, Within, Flash };

    // Once a frame: places and colours the rings; tapped is this frame's pressed object.
    void Step(Scene& scene, const std::vector<Flowchart*>& flowcharts, const GameObject* player,
              const GameObject* tapped);
    void Clear() { m_rings.clear(); }

    // How the ring round the object looks now; Hidden when it has none.
    Look LookOf(const GameObject& object) const;

private:
    struct Ring {
        uint64_t objectId = 0;
        uint64_t ringId = 0;
        float range = 0;
        float flash = 0;  // unscaled seconds of blinking left
        Look look = Look::Hidden;
        bool seen = false;  // named by an active block in this step
    };
    Ring& RingFor(Scene& scene, const GameObject& object, float range);

    std::vector<Ring> m_rings;
};

}  // namespace engine
