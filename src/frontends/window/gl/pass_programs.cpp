/*
 * Compiles and links five programs in the constructor's initialisers and deletes them in the
 * destructor. The sky and the smoothing share one vertex shader and differ in their fragment
 * shaders.
 */
#include "frontends/window/gl/pass_programs.h"

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/program.h"
#include "frontends/window/gl/shaders.h"

namespace bc::gl {

PassPrograms::PassPrograms()
    : depth(makeProgram("shadow", depthVertex(), depthFragment())),
      sky(makeProgram("sky", skyVertex(), skyFragment())),
      smoothing(makeProgram("edge smoothing", skyVertex(), fxaaFragment())),
      sprite(makeProgram("sprite", spriteVertex(), spriteFragment())),
      line(makeProgram("line", lineVertex(), lineFragment())) {
    // The smoothing reads the scene's frame from the first texture unit.
    glUseProgram(smoothing);
    // glUniform sets the program in use, and the program keeps the value, so once is enough.
    glUniform1i(uniform(smoothing, "uImage"), 0);
    glUseProgram(0);
}

PassPrograms::~PassPrograms() {
    for (unsigned p : {depth, sky, smoothing, sprite, line}) glDeleteProgram(p);
}

}  // namespace bc::gl
