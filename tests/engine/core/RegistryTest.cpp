// The registry: fields of every supported type by name, operations by name, class statics,
// and the messages a value of the wrong type gives.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ConfigFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {

// One field of every type scene files can set.
class Gadget : public engine::Behaviour {
public:
    void Bump() { ++number; }
    void Rename(const std::string& to) { word = to; }
    // The fault line shows the name passed here, "CameraObj", and not the field's registered name,
    // "camera".
    void NeedCamera() { engine::Require(camera, "CameraObj"); }

    bool flag = false;
    int32_t number = 0;
    float speed = 0;
    std::string word;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::vec4 color{0};
    // glm takes w first, so this is no rotation. The JSON form puts w last: [0, 0, 0, 1].
    glm::quat turn{1, 0, 0, 0};
    engine::GameObject* target = nullptr;
    engine::Transform* anchor = nullptr;
    Probe* probe = nullptr;
    std::vector<int32_t> counts;
    std::vector<engine::GameObject*> stops;
    engine::GameObject* camera = nullptr;

    // Statics belong to no object and outlive an engine, so a value left by one test would reach
    // the next if nothing reset it.
    static inline int32_t sharedCount = 0;
    static inline bool sharedFlag = false;
};

// The tests reach everything by these strings, so a renamed entry has to change in the case tables
// too. CoreProbe, the type the probe field refers to, is registered in LifecycleTest.cpp.
TIPTOE_REGISTER(CoreGadget) {
    registry.Type<Gadget>("CoreGadget")
        .Field("flag", &Gadget::flag)
        .Field("number", &Gadget::number)
        .Field("speed", &Gadget::speed)
        .Field("word", &Gadget::word)
        .Field("size", &Gadget::size)
        .Field("offset", &Gadget::offset)
        .Field("color", &Gadget::color)
        .Field("turn", &Gadget::turn)
        .Field("target", &Gadget::target)
        .Field("anchor", &Gadget::anchor)
        .Field("probe", &Gadget::probe)
        .Field("counts", &Gadget::counts)
        .Field("stops", &Gadget::stops)
        .Field("camera", &Gadget::camera)
        .Operation("Bump", &Gadget::Bump)
        .Operation("Rename", &Gadget::Rename)
        .Operation("NeedCamera", &Gadget::NeedCamera);
    // Statics are registered under the full "Class.field" name, apart from the type's own fields,
    // and FindStatic looks them up by that whole name.
    registry.Static("CoreGadget.sharedCount", &Gadget::sharedCount);
    registry.Static("CoreGadget.sharedFlag", &Gadget::sharedFlag);
}

namespace {

// The fixture is its own reference resolver: a "@Name" in a test's JSON is looked up in the
// fixture's scene.
class RegistryTest : public testing::Test, public engine::RefResolver {
protected:
    // A null result is what turns "@Nobody" into the error "no object named".
    engine::GameObject* FindObject(std::string_view name) override { return scene.Find(name); }

    const engine::TypeInfo& info() const { return *engine::Registry::Get().Find("CoreGadget"); }
    const engine::FieldInfo& field(const std::string& name) const {
        const engine::FieldInfo* f = info().FindField(name);
        if (!f) ADD_FAILURE() << "no field " << name;
        return *f;
    }
    // Takes JSON text, so a string value needs its own quotes inside the C++ literal. A FieldError
    // from the setter passes through to the test.
    void Set(const std::string& name, const std::string& json) {
        field(name).set(gadget, engine::Json::parse(json), *this);
    }
    engine::Json Get(const std::string& name) const { return field(name).get(gadget); }

    // Members are built in the order they are declared, and each one below uses an earlier one:
    // the scene needs the engine, the objects need the scene. Keep this order.
    engine::Engine engine;
    engine::Scene& scene = engine.StartEmptyScene("Registry");
    engine::GameObject& target = scene.CreateObject("Target");
    engine::GameObject& watcher = scene.CreateObject("Watcher");
    // Only Watcher carries a Probe. Target must stay without one, because a case below expects the
    // error that it has no CoreProbe.
    Probe& watcherProbe = watcher.AddComponent<Probe>();
    Gadget& gadget = scene.CreateObject("Gadget").AddComponent<Gadget>();
};

TEST_F(RegistryTest, EveryFieldTypeReadsBackWhatWasSet) {
    struct Case {
        const char* field;
        const char* in;
        const char* out;  // as get writes it back
    } cases[] = {
        {"flag", "true", "true"},
        {"number", "-42", "-42"},
        {"number", "7.0", "7"},  // a whole number written with a point
        {"speed", "2.5", "2.5"},
        {"speed", "3", "3.0"},
        {"word", "\"fast\"", "\"fast\""},
        {"size", "[1.5, -2]", "[1.5, -2.0]"},
        {"offset", "[1, 2, 3]", "[1.0, 2.0, 3.0]"},
        {"color", "[0.5, 0.25, 1, 0.75]", "[0.5, 0.25, 1.0, 0.75]"},
        {"color", "[0.5, 0.25, 1]", "[0.5, 0.25, 1.0, 1.0]"},  // a colour without alpha is opaque
        {"turn", "[0, 0, 0, 1]", "[0.0, 0.0, 0.0, 1.0]"},
        {"turn", "[0, 0, 0, 2]", "[0.0, 0.0, 0.0, 1.0]"},  // kept unit length
        {"target", "\"@Target\"", "\"@Target\""},
        {"target", "null", "null"},
        {"anchor", "\"@Target\"", "\"@Target\""},
        {"probe", "\"@Watcher\"", "\"@Watcher\""},
        {"counts", "[3, 1, 2]", "[3, 1, 2]"},
        {"counts", "[]", "[]"},
        {"stops", "[\"@Watcher\", \"@Target\", null]", "[\"@Watcher\", \"@Target\", null]"},
    };
    // All cases run on the same gadget, so each field ends up holding its last case. That is why
    // target is null after the loop while anchor still points into Target, and why the order of
    // the rows matters to the checks below.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.in);
        Set(c.field, c.in);
        EXPECT_EQ(Get(c.field), engine::Json::parse(c.out));
    }
    // References land on the named object, its transform and its component.
    EXPECT_EQ(gadget.target, nullptr);
    EXPECT_EQ(gadget.anchor, &target.transform());
    EXPECT_EQ(gadget.probe, &watcherProbe);
    // A null in the list keeps its place as a null pointer; it is not dropped.
    EXPECT_EQ(gadget.stops, (std::vector<engine::GameObject*>{&watcher, &target, nullptr}));
}

TEST_F(RegistryTest, EulerDegreesMakeTheSameTurnAsTheQuaternion) {
    Set("turn", "[0, 90, 0]");
    engine::Json q = Get("turn");
    ASSERT_EQ(q.size(), 4u);
    // A turn of 90 degrees about y has the half angle 45, whose sine and cosine are both
    // sqrt(0.5), about 0.7071. They land in y (q[1]) and w (q[3]).
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(q[0].get<float>(), 0, 1e-6);
    EXPECT_NEAR(q[1].get<float>(), half, 1e-6);
    EXPECT_NEAR(q[2].get<float>(), 0, 1e-6);
    EXPECT_NEAR(q[3].get<float>(), half, 1e-6);
    // Turning the z axis checks the direction too: it must end on +x, while a turn of -90 degrees
    // would give -x.
    glm::vec3 forward = gadget.turn * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-5);
    EXPECT_NEAR(forward.z, 0, 1e-5);
}

TEST_F(RegistryTest, WrongValuesSayWhatWasWantedAndFound) {
    struct Case {
        const char* field;
        const char* in;
        const char* message;
    } cases[] = {
        {"flag", "1", "wanted true or false, found 1"},
        {"number", "2.5", "wanted a whole number, found 2.5"},
        {"number", "\"3\"", "wanted a whole number, found \"3\""},
        {"number", "3000000000", "wanted a whole number, found 3000000000"},
        {"number", "-3000000000", "wanted a whole number, found -3000000000"},
        {"number", "1e300", "wanted a whole number, found 1e+300"},
        {"speed", "\"fast\"", "wanted a number, found \"fast\""},
        {"speed", "null", "wanted a number, found null"},
        {"word", "3", "wanted a string, found 3"},
        {"size", "[1, 2, 3]", "wanted [x, y], found [1,2,3]"},
        {"offset", "[1, 2]", "wanted [x, y, z], found [1,2]"},
        {"offset", "[1, \"2\", 3]", "wanted [x, y, z], found [1,\"2\",3]"},
        {"color", "\"red\"", "wanted [x, y, z, w] or [r, g, b], found \"red\""},
        {"turn", "[0, 0, 0, 0]", "wanted a non-zero quaternion, found [0,0,0,0]"},
        {"turn", "[1, 2]", "wanted [x, y, z, w] or Euler degrees [x, y, z], found [1,2]"},
        {"target", "\"Target\"", "wanted a reference \"@Name\" or null, found \"Target\""},
        {"target", "\"@Nobody\"", "no object named \"Nobody\""},
        {"probe", "\"@Target\"", "object \"Target\" has no CoreProbe"},
        {"counts", "{\"a\": 1}", "wanted a list, found {\"a\":1}"},
        {"counts", "[1, \"two\"]", "element 1: wanted a whole number, found \"two\""},
        {"stops", "[\"@Target\", \"@Ghost\"]", "element 1: no object named \"Ghost\""},
    };
    // Numbers are refused when they do not fit the field, never rounded or wrapped: 3000000000 is
    // above the int32_t maximum of 2147483647. Places in a list count from 0, so "element 1" is
    // the second entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.in);
        try {
            Set(c.field, c.in);
            // Reached only if the setter took the bad value without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const engine::FieldError& e) {
            // The whole text is compared, so any change of wording in a message has to be made in
            // the table as well.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(gadget.number, 0);  // a refused value leaves the field as it was
}

TEST_F(RegistryTest, OperationsRunByNameWithAndWithoutArgument) {
    LogCapture log;
    auto& object = gadget.gameObject();
    auto& registry = engine::Registry::Get();
    EXPECT_TRUE(registry.CallOperation(object, "CoreGadget.Bump", ""));
    // Bump takes no argument, so the text passed along is dropped without a log line; both calls
    // count, which makes number 2.
    EXPECT_TRUE(registry.CallOperation(object, "CoreGadget.Bump", "ignored"));
    EXPECT_EQ(gadget.number, 2);
    EXPECT_TRUE(registry.CallOperation(object, "CoreGadget.Rename", "Level2"));
    EXPECT_EQ(gadget.word, "Level2");
    EXPECT_TRUE(log.lines.empty()) << log.All();

    struct Case {
        const char* operation;
        const char* message;
    } failures[] = {
        {"CoreGadget.Explode", "operation \"CoreGadget.Explode\" not found on object \"Gadget\""},
        {"CoreProbe.Bump", "operation \"CoreProbe.Bump\" not found on object \"Gadget\""},
        {"Bump", "operation \"Bump\" on object \"Gadget\": wanted \"Class.Operation\""},
        {"CoreGadget.NeedCamera",
         "configuration fault: object \"Gadget\", component CoreGadget, NeedCamera: CameraObj is not set"},
    };
    // Each failure gives false and exactly one log line. This holds for NeedCamera as well: the
    // fault raised inside the operation ends in CallOperation and does not reach the caller.
    for (const Case& c : failures) {
        SCOPED_TRACE(c.operation);
        // Cleared for each case so the comparison sees only the line of the current call.
        log.lines.clear();
        EXPECT_FALSE(registry.CallOperation(object, c.operation, ""));
        EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
    }
    // Still 2 from the two good calls: neither "CoreProbe.Bump" nor a bare "Bump" may fall back to
    // the gadget's own Bump.
    EXPECT_EQ(gadget.number, 2);
}

TEST_F(RegistryTest, InheritedFieldsAndTypeNames) {
    EXPECT_EQ(gadget.typeName(), "CoreGadget");
    EXPECT_TRUE(info().Is("Behaviour"));
    // CoreGadget does not register "enabled" itself, so finding it shows that the lookup goes on
    // to the base type's fields.
    ASSERT_NE(info().FindField("enabled"), nullptr);
    Set("enabled", "false");
    EXPECT_FALSE(gadget.enabled());
    EXPECT_EQ(Get("enabled"), false);
    EXPECT_EQ(info().FindField("nonsense"), nullptr);
}

TEST(RegistryStatics, SetGetAndResetByClassDotField) {
    {
        // The inner scope destroys this engine before the second one is made, so the two never
        // live together.
        engine::Engine first;
        auto& registry = engine::Registry::Get();
        const engine::StaticInfo* count = registry.FindStatic("CoreGadget.sharedCount");
        const engine::StaticInfo* flag = registry.FindStatic("CoreGadget.sharedFlag");
        ASSERT_NE(count, nullptr);
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(registry.FindStatic("CoreGadget.number"), nullptr);  // a field, not a static

        count->set(12);
        flag->set(true);
        EXPECT_EQ(Gadget::sharedCount, 12);
        EXPECT_EQ(count->get(), 12);
        EXPECT_EQ(flag->get(), true);
        // A refused value throws and leaves the static at 12.
        EXPECT_THROW(count->set("twelve"), engine::FieldError);
        EXPECT_EQ(Gadget::sharedCount, 12);

        // Resets this one static only; sharedFlag keeps the true it was given above.
        count->reset();
        EXPECT_EQ(Gadget::sharedCount, 0);
        EXPECT_TRUE(Gadget::sharedFlag);
        // Written directly and not through set, so both statics are now off their defaults, 5 and
        // true, when the next engine starts.
        Gadget::sharedCount = 5;
    }
    // A new engine starts every static afresh.
    engine::Engine second;
    EXPECT_EQ(Gadget::sharedCount, 0);
    EXPECT_FALSE(Gadget::sharedFlag);
}

}  // namespace
}  // namespace coretest
