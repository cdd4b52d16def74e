#pragma once
// What each graphics quality spends: the sun's shadow map, its filtering and reach, smoothing
// of edges, how far the city is drawn, the painted surface detail and the share of the
// window's pixels the scene is drawn at.
#include "frontends/window/quality.h"

namespace bc::gl {

struct RenderPreset {
    int shadowSize = 0;        // texels along a side of the shadow map; 0 for no shadows
    float shadowReach = 0;     // metres round the camera's focus that the shadow map covers
    int shadowTaps = 0;        // filtered lookups a pixel averages: 1, 4 or 9 (each one 2x2 texels)
    bool fxaa = false;         // smooth the edges after drawing
    float drawDistance = 0;    // metres; past it the city is in the haze
    bool surfaceDetail = false;
    float sceneScale = 1;      // of the window's pixels the scene is drawn at, then scaled up
};

RenderPreset presetFor(Quality q);

}  // namespace bc::gl
