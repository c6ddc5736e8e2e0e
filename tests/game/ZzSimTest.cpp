/*
 * Replays a scripted run of one level without a player at the controls and prints where the
 * characters stand and face. The environment supplies the level and the script, which is parsed
 * whole before the first event plays. Each pass of the loop applies the events that are due, then
 * runs one frame. It ends after 40 simulated seconds or once the log reports a hit.
 */
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/flow/Flowchart.h"
#include "engine/nav/NavMeshAgent.h"
// Throwaway: SIM="t x z; t var obj name; ..." plays moves and device rings, prints positions.
TEST(ZzSim, Run) {
    const char* level = std::getenv("SIM_LEVEL");
    const char* script = std::getenv("SIM");
    // Without both variables the test skips, so an ordinary test run does not play a simulation.
    if (!level || !script) GTEST_SKIP();
    engine::Engine engine;
    bool hit = false;
    auto id = engine::Log::AddListener([&](engine::LogLevel, const std::string& line) { if (line == "Hit The Player") hit = true; });
    ASSERT_TRUE(engine.StartScene(level));
    engine.RunFrame(1.0f / 60);
    auto* player = engine.scene()->Find("Player");
    struct Ev { float t; std::string kind; float x, z; std::string obj, var; };
    std::vector<Ev> evs;
    std::stringstream ss(script);
    std::string item;
    while (std::getline(ss, item, ';')) {
        std::stringstream is(item);
        Ev e; is >> e.t >> e.kind;
        // The kind decides how the rest is read: "2 go 1 -3" gives t 2, x 1, z -3, while "5 set
        // Radio On" gives obj Radio and var On.
        if (e.kind == "go" || e.kind == "warp") is >> e.x >> e.z; else is >> e.obj >> e.var;
        evs.push_back(e);
    }
    float t = 0; size_t next = 0; int frame = 0;
    const char* names[] = {"Player", "Enemy1", "Enemy2", "Patrol1", "Sentry", "VaultGuard"};
    while (t < 40 && !hit) {
        // Events play in script order, unsorted: in "5 go 1 1; 2 go 0 0" the second waits behind
        // the first until t reaches 5.
        while (next < evs.size() && evs[next].t <= t) {
            auto& e = evs[next++];
            auto* agent = player->GetComponent<engine::NavMeshAgent>();
            if (e.kind == "warp") agent->Warp({e.x, 0, e.z});
            else if (e.kind == "go") agent->SetDestination({e.x, 0, e.z});
            else engine.scene()->Find(e.obj)->GetComponent<engine::Flowchart>()->SetBooleanVariable(e.var, e.kind == "set");
        }
        engine.RunFrame(1.0f / 60); t += 1.0f / 60; ++frame;
        // Every 15th frame is a quarter of a second; the frame of a hit is printed as well.
        if (frame % 15 == 0 || hit) {
            std::printf("t=%5.2f", t);
            // Names the level lacks are left out of the row. The angle after f is 0 facing +z and
            // 90 facing +x.
            for (auto* n : names) if (auto* o = engine.scene()->Find(n)) {
                auto p = o->transform().position(); auto f = o->transform().forward();
                std::printf(" | %s %.1f,%.1f f%.0f", n, p.x, p.z, glm::degrees(std::atan2(f.x, f.z)));
            }
            std::printf("%s\n", hit ? "  HIT" : "");
        }
    }
    engine::Log::RemoveListener(id);
}
