#include "ui/editor/frame/TKQGLProbe.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>

#include <atomic>
#include <cstring>
#include <optional>

namespace
{
// The probe's error trap. Static: Xlib may still be inside the handler on another thread when the probe
// has restored the previous one.
std::atomic<::Display*> trappedDisplay { nullptr };
std::atomic<bool> errorTrapped { false };
XErrorHandler handlerBeforeTrap = nullptr;

int trapProbeError(::Display* display, XErrorEvent* event)
{
    if (display == trappedDisplay.load())
    {
        errorTrapped.store(true);
        return 0;
    }
    return handlerBeforeTrap != nullptr ? handlerBeforeTrap(display, event) : 0;
}

bool listsExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// A 3.2 core context for the configuration, created and destroyed under the trap; true when it was made
// without an X error.
bool createsCoreContext(::Display* display, GLXFBConfig config, PFNGLXCREATECONTEXTATTRIBSARBPROC create)
{
    auto& x11 = *juce::X11Symbols::getInstance();
    // Errors of earlier requests belong to whoever made them.
    x11.xSync(display, False);
    errorTrapped.store(false);
    trappedDisplay.store(display);
    handlerBeforeTrap = x11.xSetErrorHandler(trapProbeError);

    const int attributes[] { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                             GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    GLXContext context = create(display, config, nullptr, True, attributes);
    x11.xSync(display, False);
    if (context != nullptr)
    {
        glXDestroyContext(display, context);
        x11.xSync(display, False);
    }

    x11.xSetErrorHandler(handlerBeforeTrap);
    trappedDisplay.store(nullptr);
    return context != nullptr && !errorTrapped.load();
}
} // namespace

bool displayOffersGLCoreContext(_XDisplay* display)
{
    auto& x11 = *juce::X11Symbols::getInstance();
    // Asked of the server first: libGL's own calls print to stderr on a display without GLX.
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (x11.xQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError) == False)
        return false;
    int major = 0, minor = 0;
    if (glXQueryVersion(display, &major, &minor) == False || major < 1 || (major == 1 && minor < 3))
        return false;
    const int screen = x11.xDefaultScreen(display);
    if (!listsExtension(glXQueryExtensionsString(display, screen), "GLX_ARB_create_context_profile"))
        return false;
    const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (create == nullptr)
        return false;

    // What the editor's pixel format asks for, without the optional multisampling.
    const int attributes[] { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                             GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr)
        return false;
    const bool usable = count > 0 && createsCoreContext(display, configs[0], create);
    x11.xFree(configs);
    return usable;
}

bool editorOpenGLAvailable()
{
    static std::optional<bool> answer;
    if (!answer.has_value())
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return true;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        answer = displayOffersGLCoreContext(display);
    }
    return *answer;
}
#else
bool displayOffersGLCoreContext(_XDisplay*) { return true; }
bool editorOpenGLAvailable() { return true; }
#endif
