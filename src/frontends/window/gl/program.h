#pragma once
// Compiling and linking shader programs; an error carries the driver's log.
#include <string>

namespace bc::gl {

// Throws std::runtime_error naming `what` when a shader does not compile or link.
unsigned makeProgram(const std::string& what, const std::string& vertex, const std::string& fragment);
int uniform(unsigned program, const char* name);

}  // namespace bc::gl
