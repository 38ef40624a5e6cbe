/*
 * Checks that the resources compiled into the program match the files they were made from, in
 * name, order, size and bytes. The table gives the expected entries: the first test walks it by
 * index beside the generated lists and compares each embedded block with the file read from
 * QVN_RESOURCES_DIR at run time, and the second asks for names that have no entry.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct EmbeddedFile
{
    const char* identifier;
    const char* fileName;
    const char* sourcePath; // relative to the resources folder
};

// The order is the one the drawing and font readers rely on.
const EmbeddedFile embeddedFiles[] = {
    { "TKDrawing_json_gz", "TKDrawing.json.gz", "TKDrawing.json.gz" },
    { "QvnNumbersCompressed_ttf", "QvnNumbersCompressed.ttf", "fonts/QvnNumbersCompressed.ttf" },
    { "PluginSymbols_otf", "PluginSymbols.otf", "fonts/PluginSymbols.otf" },
    { "CustomEmbedFont_ttf", "CustomEmbedFont.ttf", "fonts/CustomEmbedFont.ttf" },
};

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST(BinaryData, EmbedsTheCommittedFilesInTableOrder)
{
    // A differing count must end the test here, as the loop indexes the table by the generated
    // list's size.
    ASSERT_EQ(BinaryData::namedResourceListSize, static_cast<int>(std::size(embeddedFiles)));
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const EmbeddedFile& file = embeddedFiles[i];
        SCOPED_TRACE(file.identifier);
        EXPECT_STREQ(BinaryData::namedResourceList[i], file.identifier);
        EXPECT_STREQ(BinaryData::originalFilenames[i], file.fileName);
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename(file.identifier), file.fileName);

        int size = -1;
        const char* bytes = BinaryData::getNamedResource(file.identifier, size);
        const std::vector<char> expected = readFile(std::string(QVN_RESOURCES_DIR) + "/" + file.sourcePath);
        ASSERT_NE(bytes, nullptr);
        // A file that cannot be opened reads as empty, so this catches a wrong path as well.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(size, static_cast<int>(expected.size()));
        EXPECT_EQ(std::memcmp(bytes, expected.data(), expected.size()), 0);
    }
}

TEST(BinaryData, UnknownOrMissingNamesFindNothing)
{
    // A file name, an identifier in the wrong case, an empty name and a null; the cast gives the
    // list a single element type.
    for (const char* name : { "TKDrawing.json.gz", "tkdrawing_json_gz", "", static_cast<const char*>(nullptr) })
    {
        int size = -1;
        EXPECT_EQ(BinaryData::getNamedResource(name, size), nullptr);
        EXPECT_EQ(size, 0);
    }
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename("TKDrawing.json.gz"), nullptr);
}
