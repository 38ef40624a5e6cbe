/*
 * Each entry is tried in turn: the symbol look-up first, then JUCE's loaded pointer. An entry that
 * already holds a pointer is left alone, so calling again does no harm.
 */
#include "ui/render/MultisampleGLFunctions.h"

#include <dlfcn.h>

void loadMultisampleGLFunctions(MultisampleGLFunctions& functions, const std::function<void*(const char*)>& lookup)
{
    if (functions.glTexImage2DMultisample == nullptr)
    {
        functions.glTexImage2DMultisample =
            reinterpret_cast<MultisampleGLFunctions::TexImage2DMultisample>(lookup("glTexImage2DMultisample"));
        if (functions.glTexImage2DMultisample == nullptr)
            functions.glTexImage2DMultisample = juce::gl::glTexImage2DMultisample;
    }
    if (functions.glBlitFramebuffer == nullptr)
    {
        functions.glBlitFramebuffer = reinterpret_cast<MultisampleGLFunctions::BlitFramebuffer>(lookup("glBlitFramebuffer"));
        if (functions.glBlitFramebuffer == nullptr)
            functions.glBlitFramebuffer = juce::gl::glBlitFramebuffer;
    }
}

void loadMultisampleGLFunctions(MultisampleGLFunctions& functions)
{
    loadMultisampleGLFunctions(functions, [](const char* name) -> void* {
        // The handle is opened on the first look-up and kept for the life of the process. If
        // dlopen fails, each look-up gives null and the JUCE pointers are taken.
        static void* const process = dlopen(nullptr, RTLD_LAZY);
        return process != nullptr ? dlsym(process, name) : nullptr;
    });
}
