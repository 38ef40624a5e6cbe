/*
 * Checks which version texts pass as desktop OpenGL 3.2 or newer; empty, null and ES texts are
 * refused.
 */
#include "ui/editor/frame/TKQGLVersion.h"

#include <gtest/gtest.h>

TEST(GLVersion, TheEditorNeedsThreePointTwo)
{
    struct Case
    {
        const char* text;
        bool supported;
    };
    const Case cases[] = {
        { "4.5 (Core Profile) Mesa 22.3.6", true },
        { "3.2", true },
        { "3.3.0 NVIDIA 535.1", true },
        { "3.1 Mesa 22.3.6", false },
        { "2.1", false },
        { "2.1 Mesa 22.3.6", false },
        { "", false },
        { "OpenGL ES 3.2", false }, // not desktop OpenGL
        { nullptr, false },
    };
    // The null case needs a word of its own, since a null C string must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(glVersionSupportsEditor(c.text), c.supported) << (c.text == nullptr ? "null" : c.text);
}
