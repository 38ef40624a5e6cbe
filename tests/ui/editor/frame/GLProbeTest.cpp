// The editor's OpenGL probe on the display the test runs on: usable under the normal Xvfb, unusable without
// GLX and with the OpenGL version held below 3.2; in every case the host's X error handler is in force
// afterwards and never saw the probe's errors.

#include "HostXErrorHandler.h"
#include "OpenGLEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct GLProbe : ::testing::TestWithParam<const char*>
{
};

TEST_P(GLProbe, AnswersForTheDisplayAndLeavesTheHostsErrorHandlerAlone)
{
    if (!runsOn(GetParam()))
        GTEST_SKIP() << "needs the display " << GetParam() << " (" << openGLEnvironmentVariable << ")";
    installHostXErrorHandler();
    const int usable = probeOpenGLOnOwnDisplay();
    const bool inForce = hostXErrorHandlerInForce();
    const int errors = hostXErrorsSeen();
    removeHostXErrorHandler();

    ASSERT_GE(usable, 0) << "no display";
    EXPECT_EQ(usable == 1, GetParam() == usableOpenGL);
    EXPECT_TRUE(inForce) << "the probe left its own error handler in place";
    EXPECT_EQ(errors, 0) << "the probe's errors reached the host";
}

INSTANTIATE_TEST_SUITE_P(UsableOpenGL, GLProbe, ::testing::Values(usableOpenGL));
INSTANTIATE_TEST_SUITE_P(ServerWithoutGLX, GLProbe, ::testing::Values(serverWithoutGLX));
INSTANTIATE_TEST_SUITE_P(OpenGL31, GLProbe, ::testing::Values(openGL31));
}
