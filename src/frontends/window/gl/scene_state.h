#pragma once
// The fixed state of the scene's passes. The driver builds a program's pixel code anew for each
// state it is drawn with, so what builds that code ahead of the game sets the same.
namespace bc::gl {

// Depth tested and written, faces turned away culled, nothing blended.
void setOpaqueState();
// Over what is drawn: depth tested but not written, both faces, blended by alpha.
void setBlendedState();
// The sky, on the far plane behind the opaque scene: depth tested as equal or nearer, not
// written, both faces, nothing blended.
void setSkyState();
// A full-frame pass over a finished picture: no depth test, nothing blended.
void setFullFrameState();
// The sun's shadow map: opaque, pushed back by slope so lit faces do not shadow themselves.
void setShadowCastState();
void endShadowCastState();

}  // namespace bc::gl
