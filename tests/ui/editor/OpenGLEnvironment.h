#pragma once

#include <cstdlib>
#include <cstring>

// The display a case written for several runs on, as its CTest entry names it in QVN_OPENGL_ENVIRONMENT:
// the normal Xvfb with software OpenGL, a server without the GLX extension, or OpenGL held at 3.1. Such a
// case is instantiated once per display and each instance is registered where it can run.
inline constexpr const char* openGLEnvironmentVariable = "QVN_OPENGL_ENVIRONMENT";
inline constexpr const char* usableOpenGL = "usable";
inline constexpr const char* serverWithoutGLX = "without-glx";
inline constexpr const char* openGL31 = "gl31";

inline bool runsOn(const char* environment)
{
    const char* current = std::getenv(openGLEnvironmentVariable);
    return current != nullptr && std::strcmp(current, environment) == 0;
}
