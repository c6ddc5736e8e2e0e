// The scene pass's shader sources.
#include "engine/render/SceneShaders.h"

namespace engine::shaders {

// Lights the scene per vertex and leaves each pixel one shadow test. Every vertex gives a colour
// without sun and the sun's share, both scaled by the same fog factor, so their sum is fogged as
// one colour. Glow of 1.5 gives 1.5 times the base colour and no sun. At half its range a lamp
// keeps 0.75 squared, about 0.56, of its strength. The depth shader has to get the same
// u_lightViewProj as this one, or shadows shift. kMaxPoints equals Renderer::kMaxPointLights, and
// the two must change together. VIEW_SHADED and BATCHED both claim attribute location 2, so one
// build takes only one.
const char* const kLitVertex = R"(#version 330 core
const int kMaxPoints = 16;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
#ifdef BATCHED
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_look;  // glow, two-sided
#endif
#ifdef VIEW_SHADED
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
#endif
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform vec4 u_colour;
uniform float u_emissive;
uniform int u_twoSided;
uniform vec3 u_cameraPos;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_towardsSun;
uniform vec3 u_sunColour;
uniform int u_pointCount;
uniform vec4 u_pointPos[kMaxPoints];     // xyz, range
uniform vec4 u_pointColour[kMaxPoints];  // rgb · intensity, cos of the cone's half angle (-2: all round)
uniform vec3 u_pointDir[kMaxPoints];     // the way a spot shines
uniform vec3 u_fogColour;
uniform float u_fogDensity;
out vec3 v_shaded;   // the colour where the sun is shadowed
out vec3 v_sunlit;   // what the sun adds where it reaches
out vec3 v_shadow;   // in the shadow map, the depth biased

void main() {
#ifdef VIEW_SHADED
    v_uv = a_uv;
#endif
#ifdef BATCHED
    // Already in the world, each vertex with its own look.
    vec4 world = vec4(a_position, 1.0);
    vec3 n = normalize(a_normal);
    vec3 base = a_colour.rgb;
    float emissive = a_look.x;
    bool twoSided = a_look.y > 0.5;
#else
    vec4 world = u_model * vec4(a_position, 1.0);
    vec3 n = normalize(u_normalMatrix * a_normal);
    vec3 base = u_colour.rgb;
    float emissive = u_emissive;
    bool twoSided = u_twoSided == 1;
#endif
    vec3 toEye = u_cameraPos - world.xyz;
    float eyeDistance = length(toEye);
    toEye /= max(eyeDistance, 1e-4);
    if (twoSided && dot(n, toEye) < 0.0) n = -n;

    vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    for (int i = 0; i < kMaxPoints; ++i) {
        if (i >= u_pointCount) break;
        vec3 d = u_pointPos[i].xyz - world.xyz;
        float dist = length(d);
        float range = u_pointPos[i].w;
        if (dist >= range) continue;
        vec3 l = d / max(dist, 1e-4);
        float edge = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
        float cone = 1.0;
        if (u_pointColour[i].w > -1.5) {
            float c = dot(-l, normalize(u_pointDir[i]));
            cone = smoothstep(u_pointColour[i].w, u_pointColour[i].w + 0.08, c);
        }
        // Wrapped diffuse, so a lamp also brightens the floor beside it.
        float diffuse = max((dot(n, l) + 0.3) / 1.3, 0.0);
        light += u_pointColour[i].rgb * diffuse * edge * edge * cone;
    }
    float sun = max(dot(n, u_towardsSun), 0.0);
    float shine = pow(max(dot(n, normalize(u_towardsSun + toEye)), 0.0), 32.0) * 0.15 * sun;
    vec3 sunlit = base * u_sunColour * sun + u_sunColour * shine;

    // Glow fades the lighting towards the plain colour, then adds to it; fog covers the lot.
    float glow = clamp(emissive, 0.0, 1.0);
    vec3 shaded = mix(base * light, base, glow) + base * max(emissive - 1.0, 0.0);
    float fog = eyeDistance * u_fogDensity;
    float keep = exp(-fog * fog);
    v_shaded = mix(u_fogColour, shaded, keep);
    v_sunlit = sunlit * (1.0 - glow) * keep;

    // Surfaces turning from the sun take more bias: their texels stretch along the map.
    float bias = 0.0015 + 0.003 * (1.0 - sun);
    vec4 lightClip = u_lightViewProj * world;
    v_shadow = lightClip.xyz / lightClip.w * 0.5 + 0.5 - vec3(0.0, 0.0, bias);
    gl_Position = u_viewProj * world;
}
)";

// The shadow map needs depth comparison switched on, since a sampler2DShadow read is undefined
// without it. Alpha comes from u_colour even in a BATCHED build, because the vertex colour's alpha
// is not passed on. With VIEW_SHADED, an alpha of 0.3 becomes 0.375 at the centre and 0.6 on the
// rim.
const char* const kLitFragment = R"(#version 330 core
precision highp float;
in vec3 v_shaded;
in vec3 v_sunlit;
in vec3 v_shadow;
out vec4 o_colour;
uniform vec4 u_colour;
uniform sampler2DShadow u_shadowMap;
#ifdef VIEW_SHADED
in vec2 v_uv;
#endif

void main() {
    // The map's border texels stay clear, so past its edge is lit; the linear filter compares
    // four texels, softening the edge over one.
    vec3 colour = v_shaded + v_sunlit * texture(u_shadowMap, v_shadow);
    float alpha = u_colour.a;
#ifdef VIEW_SHADED
    {
        // A view from the centre of its texture coordinates: fading with distance, and a
        // brighter line along its full reach.
        float reach = clamp(length(v_uv - vec2(0.5)) * 2.0, 0.0, 1.0);
        float rim = smoothstep(0.9, 0.98, reach);
        alpha *= mix(1.25, 0.4, reach);
        colour = mix(colour, min(colour * 1.4 + vec3(0.2), vec3(1.0)), rim);
        alpha = min(mix(alpha, u_colour.a * 2.0, rim), 1.0);
    }
#endif
    o_colour = vec4(colour, alpha);
}
)";

// Reads only the position, at the same location as the lit shader. The depth is stored without
// bias, as kLitVertex subtracts it when looking up. Vertices already in the world need an identity
// u_model.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * u_model * vec4(a_position, 1.0); }
)";

// The constant colour carries nothing; the rasteriser writes the depth by itself.
const char* const kDepthFragment = R"(#version 330 core
out vec4 o_colour;
void main() { o_colour = vec4(1.0); }
)";

// Positions are taken as world space, so there is no model matrix. The inputs follow LineVertex:
// position, then colour.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_colour;
uniform mat4 u_viewProj;
out vec4 v_colour;
void main() { v_colour = a_colour; gl_Position = u_viewProj * vec4(a_position, 1.0); }
)";

// No lighting or fog is applied; alpha has an effect only while blending is on.
const char* const kLineFragment = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";

// GLSL wants #version ahead of any other directive, so the define goes in as the second line,
// before the first #ifdef that tests it.
std::string WithDefine(const char* source, const char* name) {
    std::string text = source;
    size_t line = text.find('\n');
    // The case without a newline is separate because npos + 1 wraps to 0, which would put the
    // define ahead of the text.
    return text.insert(line == std::string::npos ? text.size() : line + 1, std::string("#define ") + name + "\n");
}

// Both stages of a program need this, since v_uv is written in one and read in the other.
std::string ViewShaded(const char* source) { return WithDefine(source, "VIEW_SHADED"); }

// Only kLitVertex tests BATCHED; the fragment source behaves the same with or without it.
std::string Batched(const char* source) { return WithDefine(source, "BATCHED"); }

}  // namespace engine::shaders
