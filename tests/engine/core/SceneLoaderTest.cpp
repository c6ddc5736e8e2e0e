// Scene files to objects: a good file builds names, tags, parents, local transforms, fields and
// forward references; prefabs give defaults; every bad file stops with one message naming file,
// object, component and field.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {

namespace {

// Feeds scene text to the loader and checks the built objects, or the error it throws. Good scenes
// are inspected through Find, the transforms and FieldOf, which reads a component field back
// through the registry as JSON, so references appear as "@Name" again. Bad scenes must throw
// SceneError, and the tests search its message for fragments. Prefabs come from this fixture
// folder, whose path the build supplies as a string literal joined to the rest at compile time, so
// expected prefab values depend on the files there.
const std::string kPrefabDir = TIPTOE_FIXTURE_DIR "/core/prefabs";

// Compares with a tolerance because rotations go through float trigonometry, where a quarter turn
// leaves tiny remainders instead of exact zeros.
void ExpectNear(glm::vec3 got, glm::vec3 wanted) {
    EXPECT_NEAR(got.x, wanted.x, 1e-5);
    EXPECT_NEAR(got.y, wanted.y, 1e-5);
    EXPECT_NEAR(got.z, wanted.z, 1e-5);
}

class SceneLoaderTest : public testing::Test {
protected:
    // Drops events recorded by earlier tests, so the checks for an empty record below speak only
    // of this test's loads.
    void SetUp() override { Probe::Take(); }

    // A field of the object's first component of that type, as the registry writes it.
    static engine::Json FieldOf(const engine::GameObject& object, const char* type, const char* field) {
        for (auto& c : object.components()) {
            const engine::TypeInfo* info = c->typeInfo();
            // A component may have no registry entry, so the null check must come before the name
            // is read.
            if (!info || info->name != type) continue;
            return info->FindField(field)->get(*c);
        }
        // ADD_FAILURE does not stop the test, so a null JSON value is returned and the caller's
        // comparison can still run.
        ADD_FAILURE() << object.name << " has no " << type;
        return nullptr;
    }

    engine::SceneLoader loader{kPrefabDir};
};

TEST_F(SceneLoaderTest, GoodFileBuildsTheObjectsItDescribes) {
    const char* text = R"({
      "name": "Yard",
      "settings": {"ambient": [0.1, 0.2, 0.3]},
      "objects": [
        {"name": "Guard", "tag": "Enemy", "parent": "Post",
         "transform": {"position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [1, 2, 1]},
         "components": [{"type": "CoreGadget", "speed": 2.5, "target": "@Post", "anchor": "@Post",
                         "probe": "@Watch", "stops": ["@Watch", "@Post"], "offset": [1, 2, 3]}]},
        {"name": "Post", "layer": "IgnoreRaycast", "nav": "obstacle",
         "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0]}},
        {"name": "Watch", "active": false,
         "components": [{"type": "CoreProbe", "enabled": false, "counter": 3}]}
      ]
    })";
    // The file name is only a label for messages and the 4 is the build index the scene should
    // report; nothing is read from disk for this text.
    auto scene = loader.LoadText(text, "yard.json", 4);
    // A fatal check, since every line after it dereferences the scene.
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "Yard");
    EXPECT_EQ(scene->buildIndex(), 4);
    EXPECT_EQ(scene->settings()["ambient"], engine::Json::parse("[0.1, 0.2, 0.3]"));
    ASSERT_EQ(scene->objects().size(), 3u);
    EXPECT_EQ(Probe::Take(), std::vector<std::string>{});  // built, not started

    engine::GameObject* guard = scene->Find("Guard");
    engine::GameObject* post = scene->Find("Post");
    // Watch is inactive in the file, so this also shows that Find reaches inactive objects.
    engine::GameObject* watch = scene->Find("Watch");
    ASSERT_TRUE(guard && post && watch);
    // A slash path walks from parent to child. Guard comes before Post in the file, so this also
    // proves the parent link was resolved forward.
    EXPECT_EQ(scene->Find("Post/Guard"), guard);
    EXPECT_EQ(guard->parent(), post);
    EXPECT_EQ(guard->tag, "Enemy");
    // Post gives no tag, so it gets the default one.
    EXPECT_EQ(post->tag, "Untagged");
    EXPECT_EQ(guard->layer, engine::Layer::Default);
    EXPECT_EQ(post->layer, engine::Layer::IgnoreRaycast);
    EXPECT_EQ(post->navRole, "obstacle");
    EXPECT_TRUE(guard->activeSelf());
    EXPECT_FALSE(watch->activeSelf());

    // The child's transform is local to its parent, which has turned right.
    ExpectNear(guard->transform().localPosition(), {1, 0, 0});
    // Post's quarter turn about y carries the local offset (1, 0, 0) to (0, 0, -1); adding Post's
    // position (10, 0, 0) gives (10, 0, -1).
    ExpectNear(guard->transform().position(), {10, 0, -1});
    // The parent's 90 degrees and the child's own 90 add up to a half turn, so forward goes from
    // +z to -z.
    ExpectNear(guard->transform().forward(), {0, 0, -1});
    // Post gives no scale and keeps 1, so the child's world scale equals its local one.
    ExpectNear(guard->transform().lossyScale(), {1, 2, 1});

    // 2.5 has an exact float form, so it can be compared without a tolerance.
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "speed"), 2.5);
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "offset"), engine::Json::parse("[1.0, 2.0, 3.0]"));
    // References resolve forward in the file, to the object, its transform and its component.
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "target"), "@Post");
    // The target is an object, the anchor a transform and the probe a component, yet each is
    // written back as the name of the object that holds it.
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "anchor"), "@Post");
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "probe"), "@Watch");
    EXPECT_EQ(FieldOf(*guard, "CoreGadget", "stops"), engine::Json::parse(R"(["@Watch", "@Post"])"));
    Probe* probe = watch->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->counter, 3);
    EXPECT_FALSE(probe->enabled());
}

TEST_F(SceneLoaderTest, PrefabsGiveDefaultsOverriddenFieldByField) {
    const char* text = R"({"objects": [
        {"name": "Crate1", "prefab": "crate", "transform": {"position": [3, 0, 0]},
         "components": [{"type": "CoreGadget", "word": "mine"}]},
        {"name": "Crate2", "prefab": "crate", "tag": "Heavy"},
        {"name": "Lamp1", "prefab": "lamp", "transform": {"position": [0, 0, 5]}},
        {"name": "Lamp2", "prefab": "lamp",
         "components": [{"type": "CoreGadget", "target": "@Crate2"}, {"type": "CoreProbe", "counter": 9}]}
    ]})";
    auto scene = loader.LoadText(text, "store.json", 0);
    ASSERT_NE(scene, nullptr);

    // Each row mixes values from the instance and its prefab. Crate1 gives only a position, so the
    // scale of 2 still comes from the prefab; Crate2 gives no transform, so the prefab's height of
    // 0.5 shows through. Lamp2 is left out because its added probe gives it a third component.
    struct Case {
        const char* object;
        const char* tag;
        engine::Layer layer;
        glm::vec3 position, scale;
        const char* word;
        int number;
    } cases[] = {
        {"Crate1", "Pushable", engine::Layer::IgnoreRaycast, {3, 0, 0}, {2, 2, 2}, "mine", 5},
        {"Crate2", "Heavy", engine::Layer::IgnoreRaycast, {0, 0.5f, 0}, {2, 2, 2}, "prefab", 5},
        {"Lamp1", "Untagged", engine::Layer::Default, {0, 0, 5}, {1, 1, 1}, "lamp", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        engine::GameObject* object = scene->Find(c.object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->tag, c.tag);
        EXPECT_EQ(object->layer, c.layer);
        ExpectNear(object->transform().position(), c.position);
        ExpectNear(object->transform().localScale(), c.scale);
        EXPECT_EQ(FieldOf(*object, "CoreGadget", "word"), c.word);
        EXPECT_EQ(FieldOf(*object, "CoreGadget", "number"), c.number);
        // A gadget appended beside the prefab's instead of merged into it would make this 3.
        EXPECT_EQ(object->components().size(), 2u);  // the transform and one merged gadget
    }
    // Crate1's entry sets only the word, so this value must come from the prefab's gadget.
    EXPECT_EQ(FieldOf(*scene->Find("Crate1"), "CoreGadget", "flag"), true);

    // Each instance has its own copy of the prefab's children.
    engine::GameObject* bulb1 = scene->Find("Lamp1/Bulb");
    engine::GameObject* bulb2 = scene->Find("Lamp2/Bulb");
    ASSERT_TRUE(bulb1 && bulb2);
    EXPECT_NE(bulb1, bulb2);
    // The bulb keeps the prefab's local height of 2 while its parent stands at z 5, which gives
    // (0, 2, 5).
    ExpectNear(bulb1->transform().position(), {0, 2, 5});
    EXPECT_EQ(bulb1->GetComponent<Probe>()->counter, 1);

    // An instance's component of a type the prefab lacks is added; one it has is merged.
    engine::GameObject* lamp2 = scene->Find("Lamp2");
    // Lamp2's entry for this type sets only the target, so the word is still the prefab's.
    EXPECT_EQ(FieldOf(*lamp2, "CoreGadget", "word"), "lamp");
    // A reference written on an instance is looked up among the scene's objects, so it can name
    // another prefab's instance.
    EXPECT_EQ(FieldOf(*lamp2, "CoreGadget", "target"), "@Crate2");
    ASSERT_NE(lamp2->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(lamp2->GetComponent<Probe>()->counter, 9);
}

// A level re-aims a prefab's camera or dresses a prefab's marker without copying the prefab.
TEST_F(SceneLoaderTest, AnInstanceChangesItsPrefabsChildrenByName) {
    const char* text = R"({"objects": [
        {"name": "Lamp1", "prefab": "lamp", "transform": {"position": [0, 0, 5]},
         "children": [{"name": "Bulb", "transform": {"position": [0, 3, 0]},
                       "components": [{"type": "CoreProbe", "counter": 7}, {"type": "CoreGadget", "word": "lit"}],
                       "children": [{"name": "Filament", "transform": {"rotation": [0, 90, 0]}}]}]},
        {"name": "Lamp2", "prefab": "lamp"}
    ]})";
    auto scene = loader.LoadText(text, "store.json", 0);
    ASSERT_NE(scene, nullptr);
    engine::GameObject* bulb = scene->Find("Lamp1/Bulb");
    ASSERT_NE(bulb, nullptr);
    // The override replaces the bulb's local height of 2 with 3; Lamp1's own z of 5 is then added.
    ExpectNear(bulb->transform().position(), {0, 3, 5});
    EXPECT_EQ(bulb->GetComponent<Probe>()->counter, 7) << "the prefab's component merged, not doubled";
    EXPECT_EQ(bulb->components().size(), 3u) << "transform, the merged probe and the added gadget";
    EXPECT_EQ(FieldOf(*bulb, "CoreGadget", "word"), "lit");
    engine::GameObject* filament = scene->Find("Lamp1/Bulb/Filament");
    ASSERT_NE(filament, nullptr) << "the child keeps its own children";
    // The override gives the filament only a rotation, so its prefab offset of 0.1 above the bulb
    // stays: 3 + 0.1 = 3.1. Position and rotation therefore merge separately.
    ExpectNear(filament->transform().position(), {0, 3.1f, 5});
    // A quarter turn about y takes forward from +z to +x; neither the lamp nor the bulb adds a
    // turn.
    ExpectNear(filament->transform().forward(), {1, 0, 0});
    EXPECT_EQ(scene->Find("Lamp1")->children().size(), 1u) << "changed, not added beside the prefab's";
    // Lamp2 is built after Lamp1 from the same prefab, so Lamp1's changes must not be written into
    // the prefab data they share.
    ExpectNear(scene->Find("Lamp2/Bulb")->transform().position(), {0, 2, 0});
    EXPECT_EQ(scene->Find("Lamp2/Bulb")->GetComponent<Probe>()->counter, 1) << "the other instance keeps the prefab's";

    // An override may only name children that the prefab has, so a misspelt name is an error and
    // does not add an object. Deeper levels are reported by path, as in "Lamp1/Bulb".
    struct Case {
        const char* name;
        const char* text;
        const char* fragment;
    } refused[] = {
        {"a child the prefab lacks",
         R"({"objects": [{"name": "Lamp1", "prefab": "lamp", "children": [{"name": "Shade"}]}]})",
         "bad.json: object \"Lamp1\", field \"children\": the prefab has no child \"Shade\""},
        {"a grandchild the prefab lacks",
         R"({"objects": [{"name": "Lamp1", "prefab": "lamp",
                          "children": [{"name": "Bulb", "children": [{"name": "Glass"}]}]}]})",
         "object \"Lamp1/Bulb\", field \"children\": the prefab has no child \"Glass\""},
        {"children of an object without a prefab", R"({"objects": [{"name": "Box", "children": [{"name": "Lid"}]}]})",
         "children belong in prefabs"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            loader.LoadText(c.text, "bad.json", 0);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneLoaderTest, BadFilesStopWithOneMessageNamingWhereAndWhat) {
    struct Case {
        const char* name;
        const char* text;
        // A row lists only the text that matters. In the two-object cycle the error is expected at
        // B, whose link to A closes the loop. A prefab that cannot be parsed is reported under its
        // own file name, not that of the scene using it.
        std::vector<std::string> fragments;
    } cases[] = {
        {"bad JSON",
         "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         {"bad.json: not valid JSON at line 3, column 18"}},
        {"not a scene", "[1, 2]", {"bad.json: wanted a scene object"}},
        {"unknown scene key", R"({"objects": [], "lights": []})", {"bad.json: unknown key \"lights\""}},
        {"unknown component type",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "Jetpack"}]}]})",
         {"bad.json: object \"Guard1\", component Jetpack: unknown component type"}},
        {"unknown field",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "CoreGadget", "sped": 1}]}]})",
         {"bad.json: object \"Guard1\", component CoreGadget, field \"sped\": unknown field"}},
        {"wrong value type",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "CoreGadget", "speed": "fast"}]}]})",
         {"bad.json: object \"Guard1\", component CoreGadget, field \"speed\": wanted a number, found \"fast\""}},
        {"non-finite number",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "CoreGadget", "speed": 1e999}]}]})",
         {"bad.json: not valid JSON at line 1, column 84: number overflow parsing '1e999'"}},
        {"non-finite position",
         "{\"objects\": [\n{\"transform\": {\"position\": [-1e400, 0, 0]}}]}",
         {"bad.json: not valid JSON at line 2, column 34: number overflow parsing '-1e400'"}},
        {"unknown transform field",
         R"({"objects": [{"name": "Guard1", "transform": {"positon": [1, 0, 0]}}]})",
         {"bad.json: object \"Guard1\", component Transform, field \"positon\": unknown field"}},
        {"reference to a missing object",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "CoreGadget", "target": "@Ghost"}]}]})",
         {"bad.json: object \"Guard1\", component CoreGadget, field \"target\": no object named \"Ghost\""}},
        {"reference to an object without the component",
         R"({"objects": [{"name": "Guard1", "components": [{"type": "CoreGadget", "probe": "@Plain"}]},
                         {"name": "Plain"}]})",
         {"bad.json: object \"Guard1\", component CoreGadget, field \"probe\": object \"Plain\" has no CoreProbe"}},
        {"parent cycle",
         R"({"objects": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
         {"bad.json: object \"B\", field \"parent\": parent cycle through \"A\""}},
        {"own parent",
         R"({"objects": [{"name": "A", "parent": "A"}]})",
         {"bad.json: object \"A\", field \"parent\": parent cycle"}},
        {"missing parent",
         R"({"objects": [{"name": "A", "parent": "Nobody"}]})",
         {"bad.json: object \"A\", field \"parent\": no object named \"Nobody\""}},
        {"missing prefab",
         R"({"objects": [{"name": "Box", "prefab": "nothing"}]})",
         {"bad.json: object \"Box\", field \"prefab\": no prefab \"nothing\""}},
        {"prefab outside its folder",
         R"({"objects": [{"name": "Box", "prefab": "../prefabs/crate"}]})",
         {"bad.json: object \"Box\", field \"prefab\": prefab name \"../prefabs/crate\" is not a plain name"}},
        {"absolute prefab path", R"({"objects": [{"name": "Box", "prefab": "/etc/passwd"}]})", {"is not a plain name"}},
        {"broken prefab file",
         R"({"objects": [{"name": "Box", "prefab": "broken"}]})",
         {"prefabs/broken.json: not valid JSON at line 4"}},
        {"unknown object key",
         R"({"objects": [{"name": "A", "colour": "red"}]})",
         {"bad.json: object \"A\": unknown key \"colour\""}},
        {"bad layer",
         R"({"objects": [{"name": "A", "layer": "Water"}]})",
         {"bad.json: object \"A\", field \"layer\": wanted \"Default\" or \"IgnoreRaycast\", found \"Water\""}},
        {"bad nav role",
         R"({"objects": [{"name": "A", "nav": "swimmable"}]})",
         {"bad.json: object \"A\", field \"nav\": wanted \"walkable\" or \"obstacle\""}},
        {"nameless object", R"({"objects": [{"tag": "Enemy"}]})", {"bad.json: object \"#0\", field \"name\""}},
        {"component without a type",
         R"({"objects": [{"name": "A", "components": [{"speed": 1}]}]})",
         {"bad.json: object \"A\", field \"components\": component 0: wanted {\"type\": ...}"}},
        {"engine base type",
         R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         {"bad.json: object \"A\", component Transform: cannot be added from a scene file"}},
        {"bad field in a prefab instance",
         R"({"objects": [{"name": "Box", "prefab": "crate", "components": [{"type": "CoreGadget", "flag": "yes"}]}]})",
         {"object \"Box\", component CoreGadget, field \"flag\": wanted true or false, found \"yes\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only SceneError is caught, so an exception of another type ends the test as a failure
        // instead of passing for a refusal.
        try {
            loader.LoadText(c.text, "bad.json", 0);
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            std::string message = e.what();
            // Fragments are searched for, not compared whole, so the parser's own wording may
            // follow them. The full message is printed when one is absent.
            for (auto& fragment : c.fragments) EXPECT_NE(message.find(fragment), std::string::npos) << message;
            // Keeps the error to a single line, even when the parser's text is part of it.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    EXPECT_EQ(Probe::Take(), std::vector<std::string>{});
}

// An unreadable file raises the same exception type as bad content, so callers need only one
// handler for a failed load.
TEST_F(SceneLoaderTest, MissingFileIsASceneError) {
    try {
        // The fixture folder exists but holds no such file, so opening fails before any parsing.
        loader.LoadFile(kPrefabDir + "/none.json", 0);
        ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("none.json: cannot open the file"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace coretest
