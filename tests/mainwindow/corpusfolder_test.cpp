/*
 * Checks three corpus-folder helpers against tables of cases and scratch folders: shellPath puts a
 * backslash before blanks, splitHeaderTags turns a blank-separated tag string into rows, and
 * listFolder returns a folder's entry names sorted, or fails.
 */
#include "mainwindow/corpusfolder.h"

#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using corpusFolder::listFolder;
using corpusFolder::shellPath;
using corpusFolder::splitHeaderTags;

// Only the blank is escaped: quotes, "$(...)" and backticks come back unchanged, two blanks give
// two backslashes, and the empty path stays empty.
TEST(ShellPath, PutsABackslashBeforeEveryBlankOnly)
{
    const struct {
        const char* path;
        const char* shell;
    } cases[] = {
        {"/home/ana/corpus", "/home/ana/corpus"},
        {"/home/ana/my corpus", "/home/ana/my\\ corpus"},
        {"/a  b/", "/a\\ \\ b/"},
        {"/it's $(x) `y`", "/it's\\ $(x)\\ `y`"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shellPath(c.path), c.shell) << c.path;
}

TEST(SplitHeaderTags, OneRowPerBlankSeparatedTag)
{
    EXPECT_EQ(splitHeaderTags(""), std::vector<std::string>{});
    EXPECT_EQ(splitHeaderTags(">>title:"), std::vector<std::string>{">>title:"});
    EXPECT_EQ(splitHeaderTags(">>title: >>year: >>Genre:"),
              (std::vector<std::string>{">>title:", ">>year:", ">>Genre:"}));
    // Stray blanks never make empty rows.
    EXPECT_EQ(splitHeaderTags(" >>a:  >>b: "), (std::vector<std::string>{">>a:", ">>b:"}));
}

// Byte order puts "A.txt" (0x41) before "a b.txt" (0x61); the dot name is left out, and the
// subfolder appears by its own name while its inner file does not.
TEST(ListFolder, ListsFilesAndSubfoldersInByteOrderWithoutDotNames)
{
    testSupport::ScratchFolder dir;
    dir.write("b.txt", "x");
    dir.write("A.txt", "x");
    dir.write("a b.txt", "x");
    dir.write(".hidden", "x");
    dir.write("sub/inner.txt", "x");
    // Shell syntax and a backslash in a name come back as plain text.
    dir.write("it's $(rm -rf x) `y`; \\z.txt", "x");
    dir.write("latin1-\xE9t\xE9.txt", "x");

    auto names = listFolder(dir.path());
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"A.txt", "a b.txt", "b.txt", "it's $(rm -rf x) `y`; \\z.txt",
                                                "latin1-\xE9t\xE9.txt", "sub"}));
}

// An empty folder is a success with no names, told apart from a missing folder, which returns
// false and fills the error text.
TEST(ListFolder, EmptyFolderGivesNoNamesAndAMissingOneFails)
{
    testSupport::ScratchFolder dir;
    auto empty = listFolder(dir.path());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    std::string error;
    EXPECT_FALSE(listFolder(dir.file("missing"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(ListFolder, ThousandsOfFiles)
{
    testSupport::ScratchFolder dir;
    // Zero-padding the numbers from 100000 makes byte order match numeric order, so the first and
    // last names are known.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(dir.file("f" + std::to_string(100000 + i) + ".txt")) << "w";
    auto names = listFolder(dir.path());
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 3000u);
    EXPECT_EQ(names->front(), "f100000.txt");
    EXPECT_EQ(names->back(), "f102999.txt");
}
