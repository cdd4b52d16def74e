#pragma once
// The programs of the renderer's passes other than the scene's: the sun's shadow map, the sky,
// the edge smoothing, the effects' sprites and lines. Built together, as the renderer and what
// builds their code ahead of the game both need them.
namespace bc::gl {

struct PassPrograms {
    PassPrograms();  // needs an OpenGL context current; throws naming a program that fails
    ~PassPrograms();
    PassPrograms(const PassPrograms&) = delete;
    PassPrograms& operator=(const PassPrograms&) = delete;

    unsigned depth = 0, sky = 0, smoothing = 0, sprite = 0, line = 0;
};

}  // namespace bc::gl
