#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <initializer_list>
#include <utility>

// Records OpenGL bindings and binds them again. Render thread, with the context current.
// Texture, vertex-array, array-buffer, element-buffer and framebuffer bindings are restored, in
// ascending enum order; other enums are recorded only. The saved set is a small sorted array rather
// than a map, so saving and restoring on every frame allocates nothing.
class TKQGLBindingSaver
{
public:
    static constexpr size_t capacity = 8;

    TKQGLBindingSaver() = default;
    // Saves now and restores when it goes out of scope.
    TKQGLBindingSaver(std::initializer_list<GLenum> names);
    ~TKQGLBindingSaver();
    TKQGLBindingSaver(const TKQGLBindingSaver&) = delete;
    TKQGLBindingSaver& operator=(const TKQGLBindingSaver&) = delete;

    void save(std::initializer_list<GLenum> names);
    void restore() const;
    void clear() { count = 0; }
    bool isEmpty() const { return count == 0; }

private:
    bool active = false;
    std::array<std::pair<GLenum, GLint>, capacity> saved {};
    size_t count = 0;
};
