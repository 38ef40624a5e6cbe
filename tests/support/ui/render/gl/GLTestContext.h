#pragma once

#include <juce_opengl/juce_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// An OpenGL 3.2 core context current on the calling thread, on a small unmapped X window (under Xvfb in
// CTest). Tests draw into framebuffers of their own and read them back; nothing reaches the screen.
class GLTestContext
{
public:
    GLTestContext();
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool isValid() const { return valid; }
    // Why there is no context, when there is none.
    const char* failure() const { return why; }

    // Premultiplied B,G,R,A words of a framebuffer, top row first.
    static std::vector<uint32_t> readFramebuffer(GLuint fbo, int width, int height);
    // The same of a texture's level 0.
    static std::vector<uint32_t> readTexture(GLuint texture, int width, int height);

private:
    struct Native;
    std::unique_ptr<Native> native;
    bool valid = false;
    const char* why = "not tried";
};

// GL tests skip without a display; under Xvfb (CTest's gl entry sets QVN_REQUIRE_GL=1) a missing
// context is a failure.
#define QVN_REQUIRE_GL(context)                                                                                    \
    if (!(context).isValid())                                                                                      \
    {                                                                                                              \
        if (std::getenv("QVN_REQUIRE_GL") != nullptr)                                                              \
            FAIL() << "no OpenGL 3.2 context: " << (context).failure();                                            \
        GTEST_SKIP() << "no OpenGL 3.2 context (" << (context).failure() << "): run under tests/e2e/with-xvfb.sh"; \
    }
