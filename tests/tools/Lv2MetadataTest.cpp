// The LV2 bundle's description as an LV2 host reads it: the maintainer has a name and a homepage
// and no email address (an empty foaf:mbox made hosts show the dsp.ttl file as one).
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
TEST(Lv2Metadata, TheMaintainerHasNoEmptyMailbox)
{
    const std::string description = fileBytes(fs::path(QVN_LV2_BUNDLE) / "dsp.ttl");
    ASSERT_NE(description.find("doap:maintainer ["), std::string::npos);
    EXPECT_EQ(description.find("foaf:mbox"), std::string::npos);
    EXPECT_NE(description.find("foaf:name \"Quorvane\" ;"), std::string::npos);
    EXPECT_NE(description.find("foaf:homepage <https://www.quorvane.com> ;"), std::string::npos);
}

TEST(Lv2Metadata, Lv2InfoShowsTheAuthorWithoutAnEmail)
{
    if (std::string(QVN_LV2INFO).empty())
        GTEST_SKIP() << "lv2info is not installed";
    ToolTestFiles files;
    const ToolResult result = runTool(QVN_LV2INFO, { "https://www.quorvane.com/tessaline" }, files.folder(),
                                      { "LV2_PATH=" + fs::path(QVN_LV2_BUNDLE).parent_path().string() });
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("Author:            Quorvane"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Author Homepage:   https://www.quorvane.com"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Author Email"), std::string::npos) << result.out;
}
} // namespace
