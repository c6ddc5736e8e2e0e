// Level 4: posts to street lights, guards, sight and cones; the win scene at the exit.
#include "game/levels/Level4Manager.h"

#include <cstdint>

#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/flow/Flowchart.h"
#include "game/guards/CSNewVision.h"
#include "game/guards/Enemy1Script.h"
#include "game/guards/Enemy1Sight.h"
#include "game/guards/Enemy2Script.h"
#include "game/guards/Enemy3Script.h"
#include "game/guards/Enemy4Script.h"
#include "game/guards/csAreaVision.h"
#include "game/levels/KeypadLevel.h"

namespace {

// How far a guard sees while its post is idle, and below it while the post is operated. The guard
// of post 2 gets the same two distances although that post has no street light.
constexpr float kLitSight = 5;
constexpr float kDarkSight = 1;

// One post in one frame: operated, its light (if it has one) goes dark, its guard leaves, sees
// less far and shows the short cone; idle, all the other way.
struct Post {
    bool operated;
    // A reference to the guard script's shared flag, so Run can write it even through a const
    // Post.
    int32_t& guardFlag;
    engine::GameObject* guard;
    const char* guardName;
    engine::GameObject* vision;
    const char* visionName;
    engine::GameObject* light;  // null: the post has none
    const char* lightName;
};

// Writes the full state on every call, for idle posts as well, so a post that goes idle is
// restored without remembering the frame before. With post 1 operated, StreetLight1 goes off,
// Enemy1Script::IsDistraction1 becomes 1 and the guard's SightDist drops from 5 to 1.
void Run(const Post& post) {
    // The name decides whether the post has a light. A null name skips the step, while a name with
    // a null light still goes to Require, so a forgotten street light is not taken for a post
    // without one.
    if (post.lightName) engine::Require(post.light, post.lightName).SetActive(!post.operated);
    post.guardFlag = post.operated ? 1 : 0;
    auto& guard = engine::Require(post.guard, post.guardName);
    engine::Require(guard.GetComponent<Enemy1Sight>(), "Enemy1Sight").SightDist =
        post.operated ? kDarkSight : kLitSight;
    auto& vision = engine::Require(post.vision, post.visionName);
    // Both cone components sit on the same vision object and get opposite values, so exactly one
    // of them is enabled after each call.
    engine::Require(vision.GetComponent<csAreaVision>(), "csAreaVision").SetEnabled(!post.operated);
    engine::Require(vision.GetComponent<CSNewVision>(), "CSNewVision").SetEnabled(post.operated);
}

}  // namespace

void Level4Manager::GotoEndLevelScene() {}

// The exit flag is shared and must be down before the first Update, which would otherwise stop
// time and load the win scene straight away.
void Level4Manager::Start() {
    levels::StartLevel(4);
    IsExitFound = false;
}

void Level4Manager::Update() {
    // Must run before the table is built, because each row copies its interaction flag by value.
    ReadPostVariables();
    // Built anew each frame from the flags just read. The numbers of a row do not all agree: post
    // 3 is driven by IsSound2Interacted, belongs to Enemy3 and switches StreetLight2, since post 2
    // takes no light and the first post uses the clock's flag.
    const Post posts[] = {
        {IsClockInteracted, Enemy1Script::IsDistraction1, Enemy1, "Enemy1", Enemy1Vision, "Enemy1Vision", StreetLight1,
         "StreetLight1"},
        {IsSound1Interacted, Enemy2Script::IsDistraction1, Enemy2, "Enemy2", Enemy2Vision, "Enemy2Vision", nullptr,
         nullptr},
        {IsSound2Interacted, Enemy3Script::IsDistraction1, Enemy3, "Enemy3", Enemy3Vision, "Enemy3Vision", StreetLight2,
         "StreetLight2"},
        {IsSound3Interacted, Enemy4Script::IsDistraction1, Enemy4, "Enemy4", Enemy4Vision, "Enemy4Vision", StreetLight3,
         "StreetLight3"},
    };
    for (const Post& post : posts) Run(post);
    if (IsExitFound) {
        // Time stops before the load is requested, because the load is asynchronous and the level
        // stays up until it completes.
        engine::Time::SetTimeScale(0);
        engine::SceneManager::LoadSceneAsync("Level4WinScreen");
    }
}

// The variable names run one behind the posts: post 1 answers to ClockInteracted and posts 2 to 4
// to Sound1Interacted to Sound3Interacted. The strings must match the variables in the flowcharts.
void Level4Manager::ReadPostVariables() {
    IsClockInteracted = engine::Require(Post1Flowchart, "Post1Flowchart").GetBooleanVariable("ClockInteracted");
    IsSound1Interacted = engine::Require(Post2Flowchart, "Post2Flowchart").GetBooleanVariable("Sound1Interacted");
    IsSound2Interacted = engine::Require(Post3Flowchart, "Post3Flowchart").GetBooleanVariable("Sound2Interacted");
    IsSound3Interacted = engine::Require(Post4Flowchart, "Post4Flowchart").GetBooleanVariable("Sound3Interacted");
}

// Player and the four post objects are optional, as no method above reads them. Flowcharts,
// guards, vision objects and street lights are needed from the first Update on. The interaction
// flags are registered too, but ReadPostVariables overwrites them every frame.
TIPTOE_REGISTER(Level4Manager) {
    registry.Type<Level4Manager>("Level4Manager")
        .Field("Post1Flowchart", &Level4Manager::Post1Flowchart)
        .Field("Post2Flowchart", &Level4Manager::Post2Flowchart)
        .Field("Post3Flowchart", &Level4Manager::Post3Flowchart)
        .Field("Post4Flowchart", &Level4Manager::Post4Flowchart)
        .Field("Player", &Level4Manager::Player)
        .Optional()
        .Field("Enemy1", &Level4Manager::Enemy1)
        .Field("Enemy2", &Level4Manager::Enemy2)
        .Field("Enemy3", &Level4Manager::Enemy3)
        .Field("Enemy4", &Level4Manager::Enemy4)
        .Field("Enemy1Vision", &Level4Manager::Enemy1Vision)
        .Field("Enemy2Vision", &Level4Manager::Enemy2Vision)
        .Field("Enemy3Vision", &Level4Manager::Enemy3Vision)
        .Field("Enemy4Vision", &Level4Manager::Enemy4Vision)
        .Field("Post1Object", &Level4Manager::Post1Object)
        .Optional()
        .Field("Post2Object", &Level4Manager::Post2Object)
        .Optional()
        .Field("Post3Object", &Level4Manager::Post3Object)
        .Optional()
        .Field("Post4Object", &Level4Manager::Post4Object)
        .Optional()
        .Field("StreetLight1", &Level4Manager::StreetLight1)
        .Field("StreetLight2", &Level4Manager::StreetLight2)
        .Field("StreetLight3", &Level4Manager::StreetLight3)
        .Field("IsClockInteracted", &Level4Manager::IsClockInteracted)
        .Field("IsSound1Interacted", &Level4Manager::IsSound1Interacted)
        .Field("IsSound2Interacted", &Level4Manager::IsSound2Interacted)
        .Field("IsSound3Interacted", &Level4Manager::IsSound3Interacted)
        .Operation("GotoEndLevelScene", &Level4Manager::GotoEndLevelScene);
    registry.Static("Level4Manager.IsExitFound", &Level4Manager::IsExitFound);
}
