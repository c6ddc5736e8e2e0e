// The page's loop and its test query (the browser build only).
#ifdef __EMSCRIPTEN__
#include "app/Browser.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "app/WorldQueries.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

namespace app {
namespace {

// State shared by the loop and the test query. RunInBrowser fills engine and last before it
// registers Frame, which relies on that; AnswerQuery can be called earlier, so it checks engine
// for null.
struct Page {
    engine::Engine* engine = nullptr;
    double last = 0;
    long frames = 0;
};

Page& ThePage() {
    static Page page;
    return page;
}

// A tab in the background gets no animation frames; a long gap is not game time.
constexpr double kLongestFrameSeconds = 0.25;

void Frame(void*) {
    Page& page = ThePage();
    engine::Engine& engine = *page.engine;
    if (engine.quitRequested() || engine::Input::quitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    double now = emscripten_get_now();
    // Milliseconds become seconds: a 16 ms gap gives 0.016, and ten seconds away gives 0.25.
    double seconds = std::clamp((now - page.last) / 1000.0, 0.0, kLongestFrameSeconds);
    // Moved on before the pause check, so paused time is not handed to the first frame after it.
    page.last = now;
    if (engine::Input::appPaused()) {
        // RunFrame is skipped while paused, so events are polled here; otherwise the one that ends
        // the pause would not be seen.
        engine::Input::PollSdlEvents();
        return;
    }
    engine.RunFrame(static_cast<float>(seconds));
    // Counted after RunFrame, so the page's optional hook is called once, when a frame has really
    // run; paused callbacks do not count.
    if (++page.frames == 1) {
        EM_ASM({
            if (Module.tiptoeFirstFrame) Module.tiptoeFirstFrame();
        });
    }
}

engine::Json Vec(glm::vec3 v) { return engine::Json::array({v.x, v.y, v.z}); }
engine::Json Vec(glm::vec2 v) { return engine::Json::array({v.x, v.y}); }

}  // namespace

int RunInBrowser(engine::Engine& engine) {
    Page& page = ThePage();
    page.engine = &engine;
    page.last = emscripten_get_now();
    // The stack of the caller stays as it is: the engine lives on while the page runs.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    // The last argument above, 1, makes Emscripten leave this function by a JavaScript exception,
    // so control does not normally get here.
    return 0;
}

// Each part of the request is looked at on its own, and one of the wrong type is left out of the
// answer rather than reported.
std::string AnswerQuery(const std::string& request) {
    engine::Json answer = engine::Json::object();
    engine::Json ask = engine::Json::parse(request, nullptr, false);
    if (ask.is_discarded() || !ask.is_object()) {
        answer["error"] = "a query is a JSON object";
        return answer.dump();
    }
    Page& page = ThePage();
    engine::Scene* scene = page.engine ? page.engine->scene() : nullptr;
    answer["scene"] = scene ? scene->name() : "";
    answer["frame"] = page.frames;
    answer["drawable"] = Vec(engine::Input::screenSize());
    if (ask.contains("prefs") && ask["prefs"].is_array()) {
        engine::Json prefs = engine::Json::object();
        for (auto& key : ask["prefs"]) {
            if (!key.is_string()) continue;
            std::string name = key.get<std::string>();
            // A key with no saved value answers null, which a test can tell from a saved 0.
            prefs[name] = engine::Prefs::HasKey(name) ? engine::Json(engine::Prefs::GetInt(name)) : engine::Json();
        }
        answer["prefs"] = prefs;
    }
    if (ask.contains("world") && ask["world"].is_array() && ask["world"].size() == 3) {
        glm::vec3 world{ask["world"][0].get<float>(), ask["world"][1].get<float>(), ask["world"][2].get<float>()};
        glm::vec2 point;
        std::string why;
        answer["world"] = ScreenPointOfWorld(world, point, why) ? Vec(point) : engine::Json();
    }
    if (ask.contains("object") && ask["object"].is_string()) {
        engine::GameObject* object = scene ? scene->Find(ask["object"].get<std::string>()) : nullptr;
        if (!object) {
            answer["object"] = nullptr;
        } else {
            engine::Json info = engine::Json::object();
            info["active"] = object->activeInHierarchy();
            glm::vec3 position = object->transform().position();
            info["position"] = Vec(position);
            glm::vec2 point;
            std::string why;
            // The projected position is tried only when ButtonCentre returns false; when both
            // fail, the answer carries why.
            if (ButtonCentre(*object, point, why) || ScreenPointOfWorld(position, point, why)) {
                info["screen"] = Vec(point);
            } else {
                info["screen"] = nullptr;
                info["why"] = why;
            }
            answer["object"] = info;
        }
    }
    return answer.dump();
}

}  // namespace app

// The page's tests call this through the module's ccall.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiptoe_query(const char* request) {
    // Static, so the returned pointer stays valid after the call; the next query overwrites the
    // text.
    static std::string answer;
    // A world of ["a", 0, 0] passes the size check, but get<float> throws on the text; the caller
    // then gets the message as an error answer.
    try {
        answer = app::AnswerQuery(request ? request : "");
    } catch (const std::exception& e) {
        answer = engine::Json{{"error", e.what()}}.dump();
    }
    return answer.c_str();
}

#endif  // __EMSCRIPTEN__
