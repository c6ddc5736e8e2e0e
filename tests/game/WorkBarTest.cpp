// The thief's work bar is full just as her work ends, in every level: a bar that fills early
// shows "done" while taps are still ignored (newcomers tapped the floor on the full bar and she
// stayed put), and one that fills late drops back to empty before it looks done.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Json.h"

namespace {

using engine::Json;

Json ReadScene(const std::string& name) {
    std::ifstream in(std::filesystem::path(TIPTOE_ASSET_DIR) / "scenes" / (name + ".json"));
    return in ? Json::parse(in) : Json();
}

const Json* FindComponent(const Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const Json& component : object["components"])
        if (component.value("type", "") == type) return &component;
    return nullptr;
}

class WorkBarTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WorkBarTest, TheBarIsFullWithinAFrameOfTheWorkEnding) {
    const Json scene = ReadScene(GetParam());
    ASSERT_FALSE(scene.is_null()) << GetParam() << " has no scene file";
    const Json* work = nullptr;
    for (const Json& object : scene["objects"])
        if (const Json* found = FindComponent(object, "InteractionScript")) work = found;
    ASSERT_NE(work, nullptr) << "the thief carries an InteractionScript";

    int works = 0;
    for (const Json& object : scene["objects"]) {
        const Json* flowchart = FindComponent(object, "Flowchart");
        if (!flowchart) continue;
        if (!flowchart->contains("blocks")) continue;
        for (const Json& block : (*flowchart)["blocks"]) {
            if (!block.contains("commands")) continue;
            const Json& commands = block["commands"];
            for (size_t i = 0; i + 2 < commands.size(); ++i) {
                const std::string operation =
                    commands[i].contains("call") ? commands[i]["call"].value("operation", "") : "";
                if (operation.find("InteractionStarted") == std::string::npos || !commands[i + 1].contains("wait"))
                    continue;
                SCOPED_TRACE(object.value("name", "") + ": " + operation);
                const float seconds = commands[i + 1]["wait"]["seconds"].get<float>();
                const bool clock = operation.find("Clock") != std::string::npos;
                const float rate = (*work)[clock ? "ClockFactor" : "MusicFactor"].get<float>();
                EXPECT_NEAR(rate * seconds, 1.0f, rate / 60.0f)
                    << "the bar is full after " << 1.0f / rate << " s, the work ends after " << seconds << " s";
                ++works;
            }
        }
    }
    EXPECT_GT(works, 0) << "no device work found";
}

INSTANTIATE_TEST_SUITE_P(Levels, WorkBarTest, ::testing::Values("Tutorial", "Level1", "Level3", "Level4"));

}  // namespace
