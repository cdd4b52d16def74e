#pragma once
// The cover shown while a scene's long work runs: a label and a bar that fills from 0 to 1.
#include <string>

namespace bc {

// Between the UI layer's begin and end.
void drawProgressBar(const std::string& label, float done, int w, int h);

}  // namespace bc
