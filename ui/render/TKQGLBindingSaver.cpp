/*
 * Reads the current value of each given binding into a small array and binds those values again on
 * restore. An object built with a list restores in its destructor; a default-built one does so
 * only when restore is called.
 */
#include "ui/render/TKQGLBindingSaver.h"
#include "base/TKQRenderTiming.h"

#include <algorithm>

using namespace juce::gl;

TKQGLBindingSaver::TKQGLBindingSaver(std::initializer_list<GLenum> names) : active(true) { save(names); }

TKQGLBindingSaver::~TKQGLBindingSaver()
{
    if (active)
        restore();
}

void TKQGLBindingSaver::save(std::initializer_list<GLenum> names)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    count = 0;
    for (const GLenum name : names)
    {
        // Once eight different enums are held, the remaining names are not read.
        if (count == capacity)
            break;
        GLint value = 0;
        glGetIntegerv(name, &value);
        // One entry per enum, the later read winning, as a map would keep it.
        auto* const end = saved.begin() + count;
        auto* const found = std::find_if(saved.begin(), end, [name](const auto& e) { return e.first == name; });
        if (found != end)
            found->second = value;
        else
            saved[count++] = { name, value };
    }
    // Sorting by enum puts the vertex array before the element buffer. That order matters: the
    // element-buffer binding belongs to the bound vertex array, so binding it first would change
    // the wrong one.
    std::sort(saved.begin(), saved.begin() + count);
}

void TKQGLBindingSaver::restore() const
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    for (size_t i = 0; i < count; ++i)
    {
        const auto [name, value] = saved[i];
        switch (name)
        {
        // This binds on whichever texture unit is active at the time of the restore.
        case GL_TEXTURE_BINDING_2D: glBindTexture(GL_TEXTURE_2D, GLuint(value)); break;
        case GL_VERTEX_ARRAY_BINDING: glBindVertexArray(GLuint(value)); break;
        case GL_ARRAY_BUFFER_BINDING: glBindBuffer(GL_ARRAY_BUFFER, GLuint(value)); break;
        case GL_ELEMENT_ARRAY_BUFFER_BINDING: glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(value)); break;
        case GL_FRAMEBUFFER_BINDING: glBindFramebuffer(GL_FRAMEBUFFER, GLuint(value)); break;
        default: break;
        }
    }
}
