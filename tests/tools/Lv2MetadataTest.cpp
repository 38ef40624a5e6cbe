// The LV2 bundle's description as an LV2 host reads it: the maintainer has a name and a homepage
// and no email address (an empty foaf:mbox made hosts show the dsp.ttl file as one), and the preset
// list holds no nameless entry.
#include "ToolRun.h"
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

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

TEST(Lv2Metadata, ListsNoNamelessPreset)
{
    const std::string manifest = fileBytes(fs::path(QVN_LV2_BUNDLE) / "manifest.ttl");
    ASSERT_NE(manifest.find("a lv2:Plugin ;"), std::string::npos);
    EXPECT_EQ(manifest.find("rdfs:label \"\""), std::string::npos) << manifest;
    if (std::string(QVN_LV2INFO).empty())
        GTEST_SKIP() << "lv2info is not installed";
    ToolTestFiles files;
    const ToolResult result = runTool(QVN_LV2INFO, { "https://www.quorvane.com/tessaline" }, files.folder(),
                                      { "LV2_PATH=" + fs::path(QVN_LV2_BUNDLE).parent_path().string() });
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Under its "Presets:" heading lv2info lists a label a line, up to an empty line.
    std::istringstream lines(result.out.substr(std::min(result.out.find("\tPresets:"), result.out.size())));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty())
        EXPECT_NE(line.find_first_not_of(" \t"), std::string::npos) << "a nameless preset:\n" << result.out;
}

// The build step that drops nameless presets, on manifests as JUCE writes them: every named preset
// and everything else stays byte for byte.
std::string preset(int program, const std::string& label)
{
    return "<https://example.org/fx#preset" + std::to_string(program + 1) + ">\n\ta pset:Preset ;\n"
           "\tlv2:appliesTo <https://example.org/fx> ;\n\trdfs:label \"" + label + "\" ;\n"
           "\tstate:state [ <https://example.org/fx#program> \"" + std::to_string(program) + "\"^^xsd:int ; ] .\n\n";
}

const std::string plugin = "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n\n<https://example.org/fx>\n"
                           "\ta lv2:Plugin ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";

struct ManifestCase
{
    const char* name;
    std::string written;
    std::string kept;
};

TEST(Lv2NamelessPresets, OnlyNamelessPresetsGo)
{
    const ManifestCase cases[] {
        { "OneNameless", plugin + preset(0, ""), plugin },
        { "OneNamed", plugin + preset(0, "Warm"), plugin + preset(0, "Warm") },
        { "NamelessBetweenNamed", plugin + preset(0, "Warm") + preset(1, "") + preset(2, "Dark"),
          plugin + preset(0, "Warm") + preset(2, "Dark") },
        { "NameOfASpace", plugin + preset(0, " "), plugin + preset(0, " ") },
        { "NoPresets", plugin, plugin },
    };
    ToolTestFiles files;
    for (const auto& row : cases)
    {
        const fs::path manifest = files / "manifest.ttl";
        std::ofstream(manifest, std::ios::binary) << row.written;
        const ToolResult result = runTool(QVN_CMAKE, { "-DTTL=" + manifest.string(), "-P", QVN_NAMELESS_PRESETS_SCRIPT }, files.folder());
        EXPECT_EQ(result.exitStatus, 0) << row.name << ": " << result.err;
        EXPECT_EQ(fileBytes(manifest), row.kept) << row.name;
    }
}
} // namespace
