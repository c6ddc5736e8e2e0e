// Reading a scene's look from its settings.
#include "engine/view/SceneLook.h"

#include "engine/view/MeshRenderer.h"

namespace engine {

namespace {

// Turns a scene's settings JSON into plain lighting values and a table of materials, then answers
// what colour and glow a renderer draws with. Parse starts from the defaults in SceneLighting and
// overwrites what the settings validly give, so a missing or malformed entry falls back instead of
// failing. Resolve works on the parsed table alone and reads no JSON.
glm::vec3 ReadRgb(const Json& j, glm::vec3 fallback) {
    if (j.is_number()) return glm::vec3(j.get<float>());
    if (!j.is_array() || j.size() < 3) return fallback;
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return fallback;
        out[i] = j[i].get<float>();
    }
    return out;
}

// Material colours may be [r,g,b] or [r,g,b,a]; anything else sets none.
std::optional<glm::vec4> ReadColour(const Json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return std::nullopt;
    glm::vec4 out{0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return out;
}

const Json& Setting(const Json& settings, const char* key) {
    // Static because a reference to it is returned; it stands for a missing key and lets lookups
    // be chained without null checks.
    static const Json kNull;
    if (!settings.is_object()) return kNull;
    auto it = settings.find(key);
    return it == settings.end() ? kNull : *it;
}

}  // namespace

SceneLook SceneLook::Parse(const Json& settings) {
    SceneLook look;
    SceneLighting& l = look.lighting;
    l.background = ReadRgb(Setting(settings, "background"), l.background);
    l.sky = ReadRgb(Setting(settings, "ambient"), l.sky);
    // Derived from the sky after it is read, so the ground's own default does not survive: an
    // ambient of 0.4 gives 0.2.
    l.ground = l.sky * 0.5f;
    // Must follow the background, and come before the fog block, which may replace it.
    l.fogColour = l.background;
    const Json& fog = Setting(settings, "fog");
    if (fog.is_number()) l.fogDensity = fog.get<float>();
    if (fog.is_object()) {
        l.fogColour = ReadRgb(Setting(fog, "color"), l.fogColour);
        if (Setting(fog, "density").is_number()) l.fogDensity = Setting(fog, "density").get<float>();
    }
    const Json& sun = Setting(settings, "sun");
    if (sun.is_object()) {
        // The setting says where the light travels, while the field points back at the sun, hence
        // the sign changes. Without a direction the default is negated twice and stays as it was.
        glm::vec3 direction = ReadRgb(Setting(sun, "direction"), -l.towardsSun);
        // A direction of almost no length is ignored, since normalizing it below would divide by
        // zero.
        if (glm::length(direction) > 1e-4f) l.towardsSun = -direction;
        float intensity = Setting(sun, "intensity").is_number() ? Setting(sun, "intensity").get<float>() : 1.0f;
        l.sunColour = ReadRgb(Setting(sun, "color"), l.sunColour) * intensity;
    }
    l.towardsSun = glm::normalize(l.towardsSun);

    const Json& materials = Setting(settings, "materials");
    if (!materials.is_object()) return look;
    for (const auto& [name, entry] : materials.items()) {
        if (!entry.is_object()) continue;
        Material m;
        if (auto c = entry.find("color"); c != entry.end()) m.color = ReadColour(*c);
        if (auto e = entry.find("emissive"); e != entry.end() && e->is_number()) m.emissive = e->get<float>();
        look.materials.emplace(name, m);
    }
    return look;
}

SurfaceLook SceneLook::Resolve(const MeshRenderer& renderer) const {
    SurfaceLook look{renderer.color, renderer.emissive};
    if (renderer.material.empty()) return look;
    auto it = materials.find(renderer.material);
    if (it == materials.end()) return look;
    // Replaces alpha too: a material given as [r,g,b] has alpha 1 and makes a translucent renderer
    // opaque.
    if (it->second.color) look.color = *it->second.color;
    if (it->second.emissive) look.emissive = *it->second.emissive;
    return look;
}

}  // namespace engine
