#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>

// The two multisample entry points the editor calls through pointers.
struct MultisampleGLFunctions
{
    using TexImage2DMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei,
                                           GLsizei, GLboolean);
    using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint,
                                     GLint, GLint, GLint, GLbitfield,
                                     GLenum);

    TexImage2DMultisample glTexImage2DMultisample = nullptr;
    BlitFramebuffer glBlitFramebuffer = nullptr;
};

// Render thread, when the OpenGL context is created: fills the entries still null from the process's
// global symbols. Inside a plug-in loaded with RTLD_LOCAL the look-up can fail; the entry then takes
// JUCE's loaded function pointer instead of staying null.
void loadMultisampleGLFunctions(MultisampleGLFunctions& functions);
// The same with a given symbol look-up (tests).
void loadMultisampleGLFunctions(MultisampleGLFunctions& functions, const std::function<void*(const char*)>& lookup);
