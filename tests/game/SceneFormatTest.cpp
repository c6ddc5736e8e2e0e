// The scene format of the classes that share one implementation: each is registered under its
// own name with its own fields in their order, and the same references optional, whatever it
// shares with its family. Scene files, scenarios and flowcharts depend on exactly this.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace {

// One expected registration. Both lists are compared element by element with what the registry
// reports, so a swapped pair of fields fails just as a missing or renamed one does.
struct Format {
    const char* type;
    std::vector<std::string> fields;    // in order
    std::vector<std::string> optional;  // in order
};

// Shared by the three guard rows of the table: Enemy1AI and TTenemyAI expect it whole, Enemy2AI
// expects it less two names. An edit here changes what all three must register, so a field meant
// for one guard belongs in that guard's row.
const std::vector<std::string> kGuardFields = {"Nav",
                                               "Anim",
                                               "Distraction1",
                                               "Distraction2",
                                               "Distraction3",
                                               "ClockFlowchart",
                                               "Sound1Flowchart",
                                               "Sound2Flowchart",
                                               "ClockFixing",
                                               "SoundFixing",
                                               "coll",
                                               "StartPos",
                                               "ClockFactor",
                                               "MusicFactor",
                                               "EnemyImage",
                                               "EnemyBluePortion",
                                               "EnemyBlackImage",
                                               "SoundWorkingTimer",
                                               "ClockWorkingTimer",
                                               "WorkTimer",
                                               "counter"};

// Takes the list by value, so kGuardFields itself stays whole for the other rows, and keeps the
// order of what remains. Without ClockFixing and SoundFixing, the 21 guard fields become 19 and
// coll follows straight after Sound2Flowchart. A name in gone that is not in the list has no
// effect.
std::vector<std::string> Without(std::vector<std::string> fields, const std::vector<std::string>& gone) {
    std::erase_if(fields, [&](const std::string& f) { return std::find(gone.begin(), gone.end(), f) != gone.end(); });
    return fields;
}

TEST(SceneFormatTest, FamilyClassesKeepTheirNamesFieldsAndOptionalReferences) {
    const std::vector<std::string> cone = {"angulo",      "rango",    "meshFilter",      "oldPosition",
                                           "oldRotation", "oldScale", "initialPosition", "initialUV"};
    // Near-identical rows differ on purpose: Sound2Flowchart is optional for Enemy1AI alone, and
    // PatrolScript1 has no counter. An empty last list means that no field may be optional.
    const Format formats[] = {
        {"Enemy1AI", kGuardFields, {"Distraction2", "Distraction3", "Sound2Flowchart"}},
        {"Enemy2AI", Without(kGuardFields, {"ClockFixing", "SoundFixing"}), {"Distraction2", "Distraction3"}},
        {"TTenemyAI", kGuardFields, {"Distraction2", "Distraction3"}},
        {"csAreaVision", cone, {}},
        {"CSNewVision", cone, {}},
        {"PatrolScript", {"patrolPoint", "counter", "Patroling", "anim", "NavAgent", "x"}, {}},
        {"PatrolScript1", {"patrolPoint", "Patroling", "anim", "NavAgent", "x"}, {}},
        {"Level1Manager",
         {"ClockFlowchart", "Sound1Flowchart", "Sound2Flowchart", "Player", "Enemy1", "Enemy2", "KeyObject",
          "ClockObject", "MusicSystem1", "MusicSystem2", "KeypadCanvas", "IsClockInteracted", "IsSound1Interacted",
          "IsSound2Interacted", "KeyImage"},
         {}},
        {"Level2Manager", {"KeypadCanvas", "KeyObject", "KeyImage"}, {}},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.type);
        const engine::TypeInfo* type = engine::Registry::Get().Find(f.type);
        // An assertion rather than an expectation, because the pointer is dereferenced next; an
        // unregistered name ends the test and leaves the later rows unchecked.
        ASSERT_NE(type, nullptr);
        std::vector<std::string> fields, optional;
        for (const engine::FieldInfo& field : type->fields) {
            fields.push_back(field.name);
            if (field.optional) optional.push_back(field.name);
        }
        EXPECT_EQ(fields, f.fields);
        EXPECT_EQ(optional, f.optional);
        auto made = type->create();
        ASSERT_NE(made, nullptr);
        const auto& object = *made;
        // Looks the made object up again by its dynamic type and compares addresses. This fails if
        // the factory of one name builds a relative's class, even where the field lists agree.
        EXPECT_EQ(engine::Registry::Get().Find(typeid(object)), type);
    }
}

}  // namespace
