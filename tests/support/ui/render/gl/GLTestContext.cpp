/*
 * Sets up the X connection, window and core context that GL tests draw with, and copies drawn
 * pixels back into memory for checking. The constructor stops at the first step that fails and
 * keeps the reason as text instead of throwing, so the destructor also runs on a half-built object
 * and releases what was made. The static readers need a context current on the calling thread with
 * its GL functions loaded, which a valid object provides.
 */
#include "ui/render/gl/GLTestContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

// A null or zero handle means that its step was not reached; the destructor relies on this.
struct GLTestContext::Native
{
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

GLTestContext::GLTestContext() : native(std::make_unique<Native>())
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        why = "DISPLAY is not set";
        return;
    }
    native->display = XOpenDisplay(nullptr);
    if (native->display == nullptr)
    {
        why = "the display cannot be opened";
        return;
    }
    const int attributes[] = { GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                               GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                               GLX_DOUBLEBUFFER, True, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(native->display, DefaultScreen(native->display), attributes, &count);
    if (configs == nullptr || count == 0)
    {
        why = "no RGBA8 frame-buffer configuration";
        return;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(native->display, configs[0]);
    const Window root = RootWindow(native->display, visual->screen);
    // A window whose visual differs from its parent's needs a colormap made for that visual;
    // inheriting the root's would end in BadMatch.
    native->colormap = XCreateColormap(native->display, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttributes {};
    windowAttributes.colormap = native->colormap;
    native->window = XCreateWindow(native->display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput, visual->visual,
                                   CWColormap, &windowAttributes);
    XFree(visual);

    using CreateContext = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    // Looked up at run time because it is an extension; a null pointer ends in the same failure as
    // a refused context.
    const auto create = reinterpret_cast<CreateContext>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    const int contextAttributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                                      GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    native->context = create ? create(native->display, configs[0], nullptr, True, contextAttributes) : nullptr;
    // Freed only now, because configs[0] is still needed to create the context.
    XFree(configs);
    if (native->context == nullptr)
    {
        why = "glXCreateContextAttribsARB gave no 3.2 core context";
        return;
    }
    if (!glXMakeCurrent(native->display, native->window, native->context))
    {
        why = "glXMakeCurrent failed";
        return;
    }
    // Needs the context made current above; the readers below call GL through the pointers loaded
    // here.
    juce::gl::loadFunctions();
    valid = true;
    why = "";
}

GLTestContext::~GLTestContext()
{
    if (native->display == nullptr)
        return;
    // Released first, since GLX postpones destroying a context that is still current. The
    // connection closes last, as the calls before it go through it.
    glXMakeCurrent(native->display, None, nullptr);
    if (native->context)
        glXDestroyContext(native->display, native->context);
    if (native->window)
        XDestroyWindow(native->display, native->window);
    if (native->colormap)
        XFreeColormap(native->display, native->colormap);
    XCloseDisplay(native->display);
}

std::vector<uint32_t> GLTestContext::readFramebuffer(GLuint fbo, int width, int height)
{
    using namespace juce::gl;
    std::vector<uint32_t> bottomUp(size_t(width) * size_t(height));
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // Only the read binding changes, and it is put back afterwards, so a test's draw target stays
    // bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    std::vector<uint32_t> topDown(bottomUp.size());
    // GL returns the bottom row first, so rows are reversed: with height 3, row 0 goes to row 2
    // and row 1 stays.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + ptrdiff_t(y) * width, width, topDown.begin() + ptrdiff_t(height - 1 - y) * width);
    return topDown;
}

std::vector<uint32_t> GLTestContext::readTexture(GLuint texture, int width, int height)
{
    using namespace juce::gl;
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This call takes no size and writes the whole level, so width and height must be the
    // texture's own. Rows keep the texture's order, without the reversal done for framebuffers.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return rows;
}
