/*
 * Builds the GLSL 3.30 sources for the window's drawing as plain strings; nothing here touches the
 * GL or keeps state. Each vertex source pairs with a fragment source through varyings that must
 * agree in name, type and flat qualifier, and the full-screen triangle serves both the sky and the
 * edge smoothing. The scene and the sky splice in one block of light, haze and tone mapping, so
 * that a change to it moves both together and distant buildings still fade into the sky behind
 * them. Sprites, lines and the smoothing pass write their colours without that tone mapping.
 */
#include "frontends/window/gl/shaders.h"

#include <string>

namespace bc::gl {

namespace {

// Light, sky and haze, shared by the scene and the sky so that the far city melts into the
// horizon. Colours are linear; the end of each shader tone maps and encodes for the screen.
const char* kCommon = R"(
uniform vec3 uSunDir;      // towards which the sunlight travels
uniform vec3 uSunColor;    // linear, with its intensity
uniform vec3 uHorizon;     // linear haze colour at the horizon
uniform vec3 uZenith;
uniform float uExposure;

// Gamma 2 each way: near enough the screen's curve, and a square and a square root cost a
// software rasteriser far less than powers.
vec3 toLinear(vec3 c) { return c * c; }

vec3 toScreen(vec3 c) {
    c *= uExposure;
    // Up to the knee colours stay as the scene gives them; above it highlights roll off
    // towards white instead of clipping.
    const float knee = 0.6;
    vec3 over = max(c - knee, 0.0);
    c = min(c, vec3(knee)) + over / (1.0 + over / (1.0 - knee));
    return sqrt(clamp(c, 0.0, 1.0));
}

vec3 sunGlow(vec3 dir) {
    float s = max(dot(dir, -uSunDir), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    float s64 = s8 * s8;
    s64 *= s64;
    s64 *= s64;
    return uSunColor * (0.18 * s8 + 0.25 * s64);
}

vec3 skyColor(vec3 dir, bool disc) {
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, sqrt(up));
    c = mix(c, uHorizon * 0.75, clamp(-dir.y * 4.0, 0.0, 1.0));  // below the horizon: the haze over the ground
    c += sunGlow(dir);
    if (disc) c += uSunColor * 12.0 * smoothstep(0.9993, 0.9996, dot(dir, -uSunDir));
    return c;
}
)";

}  // namespace

// Takes its inputs from the slots of the Attribute enum in shaders.h, so a slot changed there must
// change here too. Batched vertices are already in world space and need identity matrices in
// uModel and uNormalMatrix; a moving item brings its own. Multiplying the mesh position by the
// extent turns mesh units into metres, so that patterns keep their size on objects of different
// scale: a point at 0.5 on an axis that spans 12 metres lands at 6. The local normal is passed on
// unturned, because the facade picks its wall axis in the object's own frame.
std::string sceneVertex() {
    // The shadow offset runs from one texel where the surface faces the sun to three where the
    // light grazes it; at a cosine of 0.5 it is 1 + 2 * 0.5 = 2 texels. A normal that points away
    // from the sun is flipped first, since the offset would otherwise push the lookup deeper into
    // the shadow. This stage uses uSunDir as it comes, so it must have unit length for that range
    // to hold.
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aLocal;
layout(location = 3) in vec3 aLocalNormal;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec3 aExtent;
layout(location = 6) in float aEmission;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
uniform vec3 uSunDir;
uniform float uShadowTexel;   // one shadow-map texel, in metres
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
out vec3 vLocal;
out vec3 vLocalNormal;
// Constant over an object, so over each of its triangles: not interpolated.
flat out vec3 vExtent;
flat out vec4 vColor;
flat out float vEmission;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
    vWorld = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    // Where the shadow map is read: moved off the surface towards the sun by a texel or two,
    // more on slopes, so that a surface does not shadow itself.
    vec3 n = normalize(vNormal);
    float ndl = dot(n, -uSunDir);
    if (ndl < 0.0) { n = -n; ndl = -ndl; }
    vShadow = uShadowViewProj * vec4(w.xyz + n * uShadowTexel * (1.0 + 2.0 * (1.0 - ndl)), 1.0);
    vLocal = aLocal * aExtent;
    vLocalNormal = aLocalNormal;
    vExtent = aExtent;
    vColor = aColor;
    vEmission = aEmission;
}
)";
}

// The arguments become preprocessor constants, so each distinct triple is a program of its own to
// compile. A kind without a branch in surfaceOf keeps the plain surface. A tap count other than 0,
// 1 or 4 falls to the nine-tap loop, and with no lights the arrays are left out, as GLSL allows
// none of length zero. A new kind needs its branch in surfaceOf and, to show highlights or
// reflections, its number in the #if lists of main. The defines follow the version line because
// GLSL wants that line first.
std::string sceneFragment(int kind, int shadowTaps, int lights) {
    // Road lines need a piece over 1.6 times as long as wide, which leaves squarish pieces bare:
    // at 40 by 8 metres the half width is 4, so edge lines run 3.55 metres from the middle, beside
    // dashes of 3 metres in every 6. A facade fits whole bays to its width, so 10 metres give
    // three bays of 3.33, with the door in the second. Shadows fade over the outer 15 percent of
    // their square. Haze is 1 - exp(-x * x), with x = 2 at the far end of the fog range: about 63
    // percent halfway and 98 percent there.
    return "#version 330 core\n#define KIND " + std::to_string(kind) + "\n#define SHADOW_TAPS " +
           std::to_string(shadowTaps) + "\n#define LIGHTS " + std::to_string(lights) + "\n" + R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
in vec3 vLocal;
in vec3 vLocalNormal;
flat in vec3 vExtent;
flat in vec4 vColor;
flat in float vEmission;
uniform vec3 uCamPos;
uniform vec2 uFogRange;
uniform float uTime;
#if LIGHTS > 0
uniform vec3 uLightPos[LIGHTS];
uniform vec3 uLightColor[LIGHTS];
uniform float uLightRange[LIGHTS];
#endif
uniform sampler2DShadow uShadowMap;
// The square round the camera's focus that the shadows fade out at the edge of: its centre in
// the map's coordinates, and the factor that takes a distance from it to 1 at its edge.
uniform vec3 uShadowFade;
out vec4 fragColor;
)" + std::string(kCommon) + R"(
// Arithmetic only: a software rasteriser's sine is a long polynomial, and noise takes four.
float hash(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
// 1 inside a band of half width `w` round 0, smoothed over `aa` (a pixel's step of the
// pattern's unwrapped coordinate: a wrapped one jumps, and would draw a line at each wrap).
float band(float x, float w, float aa) {
    aa += 1e-4;
    return 1.0 - smoothstep(w - aa, w + aa, abs(x));
}
float band(float x, float w) { return band(x, w, fwidth(x)); }
// 1 where x lies in [a, b], smoothed the same way.
float inside(float x, float a, float b, float aa) {
    aa += 1e-4;
    return smoothstep(a - aa, a + aa, x) * (1.0 - smoothstep(b - aa, b + aa, x));
}
float inside(float x, float a, float b) { return inside(x, a, b, fwidth(x)); }

struct Surface { vec3 albedo; float specular; float gloss; float mirror; vec3 glow; };

// The object's long horizontal axis: along it (x of the result) and across it (y).
vec2 alongAcross(out float halfWidth, out float ratio) {
    bool alongZ = vExtent.z >= vExtent.x;
    halfWidth = 0.5 * (alongZ ? vExtent.x : vExtent.z);
    ratio = alongZ ? vExtent.z / max(vExtent.x, 1e-3) : vExtent.x / max(vExtent.z, 1e-3);
    return alongZ ? vec2(vLocal.z, vLocal.x) : vec2(vLocal.x, vLocal.z);
}

vec3 asphalt(vec3 base) { return base * (0.8 + 0.25 * noise(vWorld.xz * 2.7) + 0.15 * noise(vWorld.xz * 19.0)); }

void facade(inout Surface s, vec3 base) {
    bool onX = abs(vLocalNormal.x) > 0.5;
    float width = onX ? vExtent.z : vExtent.x;
    float u = (onX ? vLocal.z : vLocal.x) + 0.5 * width;
    float h = vLocal.y + 0.5 * vExtent.y;
    const float storey = 3.2, bay = 3.0;
    float bays = max(floor(width / bay), 1.0);
    float b = width / bays;
    float fx = fract(u / b), fy = fract(h / storey);
    float ax = fwidth(u / b), ay = fwidth(h / storey);
    float col = floor(u / b), row = floor(h / storey);
    vec3 wall = base * (0.9 + 0.15 * noise(vec2(u, h) * 1.3));
    s.albedo = wall;
    if (h < storey) {
        // Ground floor: a door in every third bay, shop windows between.
        float door = mod(col, 3.0) == 1.0 ? inside(fx, 0.32, 0.68, ax) * inside(h, 0.0, 2.3) : 0.0;
        float shop = (1.0 - door) * inside(fx, 0.1, 0.9, ax) * inside(h, 0.7, 2.6);
        s.albedo = mix(s.albedo, vec3(0.05, 0.035, 0.025), door);
        s.albedo = mix(s.albedo, vec3(0.03, 0.04, 0.05), shop);
        s.mirror = 0.35 * shop;
        s.specular = 0.6 * shop;
    } else if (h < vExtent.y - 0.6) {
        float win = inside(fx, 0.22, 0.78, ax) * inside(fy, 0.3, 0.82, ay);
        float sill = inside(fx, 0.18, 0.82, ax) * inside(fy, 0.24, 0.3, ay);
        float lit = step(0.86, hash(vec2(col, row) + floor(vWorld.xz / 50.0)));
        vec3 glass = mix(vec3(0.03, 0.045, 0.06), vec3(0.5, 0.38, 0.2), lit * 0.5);
        s.albedo = mix(s.albedo, base * 0.55, sill);
        s.albedo = mix(s.albedo, glass, win);
        s.mirror = 0.4 * win;
        s.specular = 0.8 * win;
    }
}

// One program per kind, so that a software rasteriser, which runs every branch, pays only for
// the kind it draws.
Surface surfaceOf(vec3 base) {
    Surface s = Surface(base, 0.04, 16.0, 0.0, vec3(0.0));
    float halfWidth, ratio;
    vec2 aa = alongAcross(halfWidth, ratio);
    bool top = vLocalNormal.y > 0.5;
#if KIND == 1  // asphalt: lane markings along the road
    s.albedo = asphalt(base);
    if (top && ratio > 1.6) {
        float dash = inside(fract(aa.x / 6.0), 0.0, 0.5, fwidth(aa.x / 6.0));
        float m = band(aa.y, 0.07) * dash;
        if (halfWidth > 3.0) m = max(m, band(abs(aa.y) - (halfWidth - 0.45), 0.07));
        s.albedo = mix(s.albedo, vec3(0.75, 0.72, 0.6), m);
    }
    s.specular = 0.08;
#elif KIND == 2  // kerb: stone blocks along the road
    s.albedo = base * (0.85 + 0.2 * noise(vWorld.xz * 6.0));
    s.albedo *= 1.0 - 0.45 * band(fract(aa.x) - 0.5, 0.02, fwidth(aa.x));
#elif KIND == 3  // pavement: slabs
    vec2 d = abs(fract(vWorld.xz / 0.9) - 0.5);
    vec2 w = fwidth(vWorld.xz / 0.9);
    float grout = max(band(d.x - 0.5, 0.02, w.x), band(d.y - 0.5, 0.02, w.y));
    s.albedo = base * (0.9 + 0.15 * hash(floor(vWorld.xz / 0.9))) * (1.0 - 0.4 * grout);
#elif KIND == 4  // crossing: stripes across the road
    float stripe = inside(fract(aa.x / 1.2), 0.0, 0.5, fwidth(aa.x / 1.2));
    s.albedo = mix(asphalt(vec3(0.035)), base, stripe);
#elif KIND == 5  // facade: windows in floors, doors at the ground
    if (abs(vLocalNormal.y) < 0.5) facade(s, base);
    else s.albedo = base * 0.6 * (0.85 + 0.3 * noise(vWorld.xz * 3.0));
#elif KIND == 6  // roof: gravel
    s.albedo = base * (0.75 + 0.35 * noise(vWorld.xz * 5.0));
#elif KIND == 7  // grass: patchy
    s.albedo = base * (0.7 + 0.45 * noise(vWorld.xz * 0.6)) * (0.85 + 0.3 * noise(vWorld.xz * 9.0));
#elif KIND == 8  // path: fine gravel
    s.albedo = base * (0.85 + 0.3 * noise(vWorld.xz * 8.0));
#elif KIND == 9  // water: dark, mirrors the sky
    s.albedo = base * 0.25;
    s.mirror = 0.85;
    s.specular = 1.0;
    s.gloss = 120.0;
#elif KIND == 10  // glass
    s.albedo = base * 0.3;
    s.mirror = 0.55;
    s.specular = 1.0;
    s.gloss = 90.0;
#elif KIND == 11  // metal
    s.specular = 0.9;
    s.gloss = 48.0;
    s.mirror = 0.2;
#elif KIND == 12  // rubber
    s.albedo = base * 0.8;
    s.specular = 0.02;
#elif KIND == 13  // foliage: leafy
    s.albedo = base * (0.6 + 0.6 * noise(vWorld.xz * 2.5 + vWorld.y * 1.7));
#elif KIND == 14  // bark: upright streaks
    s.albedo = base * (0.7 + 0.5 * noise(vec2((vWorld.x + vWorld.z) * 9.0, vWorld.y * 1.2)));
#elif KIND == 15  // lamp
    s.glow = base * 2.5;
#endif
    return s;
}

float sunShadow() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    vec2 edge = abs(p.xy - uShadowFade.xy) * uShadowFade.z;
    if (max(edge.x, edge.y) >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= 0.0004;
    float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, p);
#elif SHADOW_TAPS == 4
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(uShadowMap, vec3(p.xy + (vec2(i & 1, i >> 1) - 0.5) * texel, p.z));
    lit *= 0.25;
#else
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel, p.z));
    lit /= 9.0;
#endif
    // Fade out towards the map's edge instead of ending in a line.
    return mix(lit, 1.0, smoothstep(0.85, 1.0, max(edge.x, edge.y)));
#endif
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toCam = uCamPos - vWorld;
    float dist = length(toCam);
    vec3 v = toCam / max(dist, 1e-4);
    // Lit on the side the camera sees, whatever the mesh's winding.
    if (dot(n, v) < 0.0) n = -n;
    Surface s = surfaceOf(toLinear(vColor.rgb));
    vec3 l = -normalize(uSunDir);
    float ndl = max(dot(n, l), 0.0);
    float shade = ndl > 0.0 ? sunShadow() : 0.0;
    // Sky from above, bounced ground light from below.
    vec3 ambient = mix(uHorizon * 0.5, mix(uHorizon, uZenith, 0.5) * 0.9, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * ndl * shade;
#if LIGHTS > 0
    // A fixed count, unrolled: a software rasteriser pays for a loop of varying length and for
    // reading arrays at a varying index far more than for the arithmetic.
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 d = uLightPos[i] - vWorld;
        float ld = length(d);
        float fall = clamp(1.0 - ld / uLightRange[i], 0.0, 1.0);
        light += uLightColor[i] * fall * fall * max(dot(n, d / max(ld, 1e-4)), 0.0);
    }
#endif
    vec3 c = s.albedo * light;
#if KIND == 1 || KIND == 5 || KIND == 9 || KIND == 10 || KIND == 11
    // Highlights only where they show: wet-looking roads, windows, water, glass, metal.
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
#if KIND == 1 || KIND == 5
    // Their gloss is 16: four squarings cost a software rasteriser far less than a power.
    nh *= nh;
    nh *= nh;
    nh *= nh;
    float highlight = nh * nh;
#else
    float highlight = pow(nh, s.gloss);
#endif
    c += uSunColor * s.specular * highlight * shade * ndl;
#endif
#if KIND == 5 || KIND == 9 || KIND == 10 || KIND == 11
    vec3 rn = n;
#if KIND == 9
    // Ripples that drift with time.
    rn = normalize(n + 0.04 * vec3(noise(vWorld.xz * 0.8 + uTime * 0.6) - 0.5, 0.0, noise(vWorld.zx * 0.9 - uTime * 0.5) - 0.5));
#endif
    float grazing = 1.0 - max(dot(rn, v), 0.0), grazing2 = grazing * grazing;
    float fresnel = s.mirror + (1.0 - s.mirror) * grazing2 * grazing2 * grazing;
    c = mix(c, skyColor(reflect(-v, rn), true) * mix(1.0, shade, 0.5), fresnel * s.mirror);
#endif
    c += s.glow;
    c = mix(c, s.albedo * 3.0 + vec3(0.03), vEmission);
    // Haze thickens with distance towards the sky's colour behind the point.
    float x = max(dist - uFogRange.x, 0.0) * 2.0 / max(uFogRange.y - uFogRange.x, 1.0);
    float fog = 1.0 - exp(-x * x);
    vec3 haze = skyColor(vec3(-v.x, max(-v.y, 0.0) * 0.3, -v.z), false);
    c = mix(c, haze, fog);
    fragColor = vec4(toScreen(c), vColor.a);
}
)";
}

// Reads the position alone, so the scene's vertex buffers can serve here with their other
// attributes ignored. The matrix in uViewProj must be the one the scene gets as uShadowViewProj,
// or lookups would compare depths from two different views. Depths go in without any offset along
// the normal: sceneVertex applies that when the map is read, so casters keep their true outline.
std::string depthVertex() {
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
}
)";
}

// The empty body is enough: the rasteriser writes depth from gl_Position, and the shadow map's
// framebuffer has no colour buffer to fill. Since no alpha is read, whatever is drawn with this
// casts a full shadow, however translucent its colour.
std::string depthFragment() {
    return R"(#version 330 core
void main() {}
)";
}

// Needs no vertex buffer, just a draw of three vertices with some vertex array bound, as the core
// profile demands. Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so the visible
// square lies wholly inside the triangle and has no diagonal seam. With z equal to w the depth is
// 1, so over a depth buffer cleared to 1 a test of less-or-equal lets it through, while a strict
// less would reject it.
std::string skyVertex() {
    return R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, on the far plane.
    vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID >> 1) * 4.0 - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
}

// Carries each pixel back to a point on the far plane and takes the direction to it from the
// camera. The divide by w undoes the perspective, so the matrix must be the inverse of the whole
// view and projection, translation included, for the same camera as uCamPos. The sun's disc is
// asked for here but not in the scene's haze, where it would shine through distant buildings; its
// edge softens between about 1.6 and 2.1 degrees from the sun's centre.
std::string skyFragment() {
    // The shared block has to come after the version line, and before main, which calls into it.
    // As a worked case of its tone curve, an exposed value of 1.0 lies 0.4 above the knee and
    // becomes 0.6 + 0.4 / 2 = 0.8, stored as its root, 0.89; brighter values approach 1 without
    // passing it.
    return std::string(R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec4 fragColor;
)") + kCommon + R"(
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    fragColor = vec4(toScreen(skyColor(dir, true)), 1.0);
}
)";
}

// Leaves a pixel alone when its neighbourhood's contrast is below an eighth of the brightest luma,
// or below 0.0312 in the dark; at a peak of 0.8 the limit is 0.1. Otherwise it averages along the
// edge: a takes two near taps, b adds two further out. If b's luma leaves the range found nearby,
// its taps have crossed into something else, and a is used. The fetches are clamped because
// texelFetch outside the image is undefined, and the viewport must start at the origin for
// gl_FragCoord and uv to name the same texel.
std::string fxaaFragment() {
    // For an upright edge with luma 0 on the left and 1 on the right, dir is (0, -2) and reduce is
    // 0.0625; the quotient of -32 is clamped to -8 texels, so the outer taps lie 4 texels above
    // and below. The floor of 1/128 in reduce keeps the division from meeting zero on dark or
    // axis-aligned edges.
    return R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uImage;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    // Blurs along an edge found from the luma of the four diagonal neighbours. The image is the
    // window's size, so those are whole texels: read unfiltered, which costs a software
    // rasteriser far less.
    vec2 uv = vNdc * 0.5 + 0.5;
    ivec2 at = ivec2(gl_FragCoord.xy), last = textureSize(uImage, 0) - 1;
    vec3 m = texelFetch(uImage, at, 0).rgb;
    float nw = luma(texelFetch(uImage, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float ne = luma(texelFetch(uImage, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float sw = luma(texelFetch(uImage, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float se = luma(texelFetch(uImage, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lm = luma(m);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) { fragColor = vec4(m, 1.0); return; }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec3 a = 0.5 * (texture(uImage, uv - dir / 6.0).rgb + texture(uImage, uv + dir / 6.0).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uImage, uv - dir * 0.5).rgb + texture(uImage, uv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";
}

// Positions come in world space with no model matrix, so the quads must be turned towards the
// camera, if at all, before they are uploaded. Slots 1 and 2 hold the texture coordinates and
// colour here, unlike the scene's layout.
std::string spriteVertex() {
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
}

// Draws a soft round spot without a texture: alpha falls with the square of the distance left to
// the rim, so halfway out a quarter remains. The clamp must come before the squaring, or the
// quad's corners, at a radius of 1.41, would show again at about 17 percent. Colour is not
// multiplied by alpha, which suits blending by source alpha.
std::string spriteFragment() {
    return R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = clamp(1.0 - r, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";
}

// Takes world positions, with the colour in slot 1, where the scene's layout has the normal; the
// two vertex layouts cannot be swapped.
std::string lineVertex() {
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
}

// Passes the colour through with its alpha, so it must be given as the screen should show it, not
// as linear light.
std::string lineFragment() {
    return R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
}

}  // namespace bc::gl
