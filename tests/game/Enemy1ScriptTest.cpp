// The single-device guards: one integer flag (0 home, 1 out, anything else: as it was), the
// device that counts as work for each class, the variable each one clears and when, the
// capsule once walking, and the sound guards' line on every frame they are not sent out. The
// typed tests run on all four classes; the rows give the points where they differ.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Image.h"
#include "fixtures/game/guards/GuardScene.h"
#include "game/guards/Enemy1Script.h"
#include "game/guards/Enemy2Script.h"
#include "game/guards/Enemy3Script.h"
#include "game/guards/Enemy4Script.h"

namespace guards_test {
namespace {

constexpr glm::vec3 kPost{0, 0, 0};
constexpr glm::vec3 kDevice{10, 0, 0};
constexpr glm::vec3 kOtherDevice{-10, 0, 0};  // a device of the other kind
constexpr glm::vec3 kAway{0, 0, -10};         // touches nothing
const std::string kLine = "Why the fuck!2";
const char* const kVariables[4] = {"ClockInteracted", "Sound1Interacted", "Sound2Interacted", "Sound3Interacted"};

// What one class does differently.
struct ClassRow {
    const char* deviceTag;  // the device it works on
    const char* otherTag;   // the other kind of device
    bool actsAtOther;       // meeting the other kind raises "CanAction"
    int ownVariable;        // index into kVariables
    bool clearedAtOnce;     // its variable is cleared in the step that ends the work
    float walkingRadius;
    int linesPerIdleFrame;
};

template <class Guard>
ClassRow Row() {
    if constexpr (std::is_same_v<Guard, Enemy1Script>) return {"clock", "sound", true, 0, true, 3.5f, 0};
    if constexpr (std::is_same_v<Guard, Enemy2Script>) return {"sound", "clock", false, 1, false, 1.0f, 1};
    if constexpr (std::is_same_v<Guard, Enemy3Script>) return {"sound", "clock", false, 2, false, 1.0f, 1};
    return {"sound", "clock", false, 3, false, 1.0f, 1};
}

template <class Guard>
class SingleDeviceTest : public PostedGuard {
protected:
    Guard* guard = nullptr;
    const ClassRow row = Row<Guard>();
    engine::Flowchart* chart = nullptr;  // holds all four variables, so a wrong clear shows

    SingleDeviceTest() {
        Guard::IsDistraction1 = 0;
        Enemy1Script::IsDistraction2 = 0;
        auto& post = Volume("Post", "startpos", kPost);
        auto& device = Volume("Device", row.deviceTag, kDevice);
        Volume("Other", row.otherTag, kOtherDevice);
        chart = &Object("Chart", {0, -20, 0}).template AddComponent<engine::Flowchart>();
        SetAll(true);
        guard = &PlaceGuard<Guard>(post.transform());
        guard->Distraction1 = &device.transform();
        guard->ClockFlowchart = chart;
        guard->Sound1Flowchart = chart;
        // Both kinds set alike, so a class that read the other's would still end on time.
        guard->ClockFactor = 0.5f;
        guard->MusicFactor = 0.5f;
        guard->ClockWorkingTimer = 0.05f;  // ends on the third work step
        guard->SoundWorkingTimer = 0.05f;
    }
    ~SingleDeviceTest() override {
        Guard::IsDistraction1 = 0;
        Enemy1Script::IsDistraction2 = 0;
    }

    void SetAll(bool value) {
        engine::FlowVariables vars;
        for (const char* v : kVariables) vars.values[v] = value;
        chart->SetVariables(vars);
    }
    std::array<bool, 4> Variables() const {
        std::array<bool, 4> now{};
        for (int i = 0; i < 4; ++i) now[i] = chart->GetBooleanVariable(kVariables[i]);
        return now;
    }
    // All four set but, when cleared, the class's own.
    std::array<bool, 4> AllBut(bool ownCleared) const {
        std::array<bool, 4> expected{true, true, true, true};
        expected[row.ownVariable] = !ownCleared;
        return expected;
    }
    void MoveTo(glm::vec3 p) { body->transform().SetPosition(p); }
    template <class T>
    T Read(const char* field) const {
        return guard->typeInfo()->FindField(field)->get(*guard).template get<T>();
    }
};

using Guards = ::testing::Types<Enemy1Script, Enemy2Script, Enemy3Script, Enemy4Script>;
TYPED_TEST_SUITE(SingleDeviceTest, Guards);

TYPED_TEST(SingleDeviceTest, OneSendsOutZeroCallsBackAnyOtherValueKeepsTheWay) {
    struct Case {
        const char* name;
        int32_t flag;
        glm::vec3 target;
        bool walks;  // "CanWalk" after the frame
    };
    const Case cases[] = {
        {"0: the post", 0, kPost, false},
        {"2 at rest: stays headed for the post", 2, kPost, false},
        {"1: the device", 1, kDevice, true},
        {"2 on the way: still the device", 2, kDevice, true},
        {"-1 on the way: still the device", -1, kDevice, true},
        {"0: back to the post", 0, kPost, true},
    };
    this->MoveTo(kAway);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam::IsDistraction1 = c.flag;
        this->ClearEvents();
        // Several physics steps in the frame: the line comes once per frame, not per step.
        this->Frame(0.1f);
        EXPECT_EQ(this->nav->destination(), c.target);
        EXPECT_TRUE(this->nav->enabled());
        EXPECT_EQ(this->anim->GetBool("CanWalk"), c.walks);
        EXPECT_EQ(this->Logged(kLine), c.flag == 1 ? 0 : this->row.linesPerIdleFrame);
    }
    this->ClearEvents();
    for (int i = 0; i < 5; ++i) this->Frame();
    EXPECT_EQ(this->Logged(kLine), 5 * this->row.linesPerIdleFrame);
}

TYPED_TEST(SingleDeviceTest, TwoGuardsOfAClassLeaveTogetherForTheirOwnDevices) {
    auto& other = this->Object("Guard2", kAway);
    auto& otherNav = other.template AddComponent<engine::NavMeshAgent>();
    other.template AddComponent<engine::Animator>().controller = "guard";
    this->Capsule(other, 0.4f, 1.8f);
    auto& second = other.template AddComponent<TypeParam>();
    auto& ownDevice = this->Object("Device2", {20, 0, 0});
    second.Distraction1 = &ownDevice.transform();
    second.StartPos = &other.transform();
    this->Frame();
    TypeParam::IsDistraction1 = 1;
    this->Frame();
    EXPECT_EQ(this->nav->destination(), kDevice);
    EXPECT_EQ(otherNav.destination(), glm::vec3(20, 0, 0));
    EXPECT_TRUE(other.template GetComponent<engine::Animator>()->GetBool("CanWalk"));
}

TYPED_TEST(SingleDeviceTest, CapsuleTakesItsClassRadiusOnceWalking) {
    this->MoveTo(kAway);
    this->Frame();
    EXPECT_FLOAT_EQ(this->capsule->radius, 0.4f);
    TypeParam::IsDistraction1 = 1;
    this->Frame();  // CanWalk: the animator enters "Walk" after Update
    EXPECT_FLOAT_EQ(this->capsule->radius, 0.4f);
    this->Frame();
    EXPECT_FLOAT_EQ(this->capsule->radius, this->row.walkingRadius);
    TypeParam::IsDistraction1 = 0;
    this->anim->SetBool("CanWalk", false);
    this->Frame();
    this->Frame();
    EXPECT_EQ(this->anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(this->capsule->radius, this->row.walkingRadius);
}

// Only its own kind of device is work; the clock guard still acts at a music system.
TYPED_TEST(SingleDeviceTest, OnlyItsOwnKindOfDeviceIsWork) {
    TypeParam::IsDistraction1 = 1;
    this->MoveTo(kOtherDevice);
    this->anim->SetBool("CanWalk", true);
    this->Steps(3);
    EXPECT_EQ(this->anim->GetBool("CanAction"), this->row.actsAtOther);
    EXPECT_EQ(this->template Read<int32_t>("counter"), 0);
    EXPECT_FALSE(this->portrait->enabled() || this->bar->enabled() || this->black->enabled());
    EXPECT_TRUE(this->nav->enabled());

    this->anim->SetBool("CanAction", false);
    this->MoveTo(kAway);
    this->Steps(1);
    this->MoveTo(kDevice);
    this->Steps(1);
    EXPECT_TRUE(this->anim->GetBool("CanAction"));
    EXPECT_FALSE(this->template Read<float>("WorkTimer") == 0);
    EXPECT_TRUE(this->portrait->enabled() && this->bar->enabled() && this->black->enabled());
    EXPECT_NEAR(this->bar->fillAmount(), 0.01f, 1e-6f);
    EXPECT_FALSE(this->nav->enabled());
}

TYPED_TEST(SingleDeviceTest, WorkEndsAndOnlyItsOwnVariableIsCleared) {
    TypeParam::IsDistraction1 = 1;
    this->MoveTo(kDevice);
    this->Steps(2);
    EXPECT_EQ(this->Variables(), this->AllBut(false));
    this->Steps(1);  // the third step outlasts the working time
    EXPECT_FLOAT_EQ(this->template Read<float>("WorkTimer"), 0);
    EXPECT_FALSE(this->anim->GetBool("CanAction"));
    EXPECT_TRUE(this->anim->GetBool("CanWalk"));
    EXPECT_EQ(this->Variables(), this->AllBut(this->row.clearedAtOnce));

    // Walked off, so no second phase ends during the wait; the device is operated again.
    this->MoveTo(kAway);
    this->SetAll(true);
    this->Steps(45);
    EXPECT_EQ(this->Variables(), this->AllBut(false));
    this->Steps(10);
    EXPECT_EQ(this->Variables(), this->AllBut(true));
}

// Each class has its own flag: the others', and the clock guard's second one that level 3
// raises with music system 1, leave it at its post.
TYPED_TEST(SingleDeviceTest, OtherFlagsLeaveTheGuardAtItsPost) {
    this->MoveTo(kAway);
    Enemy1Script::IsDistraction2 = 1;
    if (!std::is_same_v<TypeParam, Enemy1Script>) Enemy1Script::IsDistraction1 = 1;
    if (!std::is_same_v<TypeParam, Enemy2Script>) Enemy2Script::IsDistraction1 = 1;
    if (!std::is_same_v<TypeParam, Enemy3Script>) Enemy3Script::IsDistraction1 = 1;
    if (!std::is_same_v<TypeParam, Enemy4Script>) Enemy4Script::IsDistraction1 = 1;
    this->Frame();
    this->Frame();
    EXPECT_EQ(this->nav->destination(), kPost);
    EXPECT_FALSE(this->anim->GetBool("CanWalk"));
    Enemy1Script::IsDistraction1 = Enemy2Script::IsDistraction1 = 0;
    Enemy3Script::IsDistraction1 = Enemy4Script::IsDistraction1 = 0;
}

}  // namespace
}  // namespace guards_test
