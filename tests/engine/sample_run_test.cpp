// The two sample runs over small corpora the tests write, with real perl and
// a recording host in place of the windows.
#include "samplefakehost.h"
#include "common/processlimits.h"
#include "common/scratchfolder.h"

#include "core/tempfolder.h"
#include "engine/runerrors.h"
#include "engine/samplerun.h"
#include "engine/threadsmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The sample text is the pattern line (plain run only) and one block per
// file in the shuffled order: puts the expected blocks into the order in
// which their names appear in the text.
std::string inOrderOf(const std::string& text, const std::map<std::string, std::string>& blocks)
{
    // Gathers the expected block for each name whose header "name:\r" occurs in the text, keyed by
    // where it occurs, so sorting puts the blocks in the text's order; a name not in the text adds
    // nothing. For example, with c.txt's header at 4 and a.txt's at 30, the result is c's block
    // then a's. The tests compare the whole text with this, so the content is checked exactly
    // while any shuffle order passes.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& [name, block] : blocks) {
        const std::size_t at = text.find(name + ":\r");
        if (at != std::string::npos)
            found.emplace_back(at, block);
    }
    std::sort(found.begin(), found.end());
    std::string joined;
    for (const auto& [at, block] : found)
        joined += block;
    return joined;
}

// The names among these that head a block of the text, in the text's order.
std::vector<std::string> blockNamesInOrder(const std::string& text, const std::vector<std::string>& names)
{
    // Same search as inOrderOf, but it returns only the names, in the order their headers appear.
    // The per-file message checks use it to build their expected messages in the order the run
    // took the files.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const std::string& name : names)
        if (const std::size_t at = text.find(name + ":\r"); at != std::string::npos)
            found.emplace_back(at, name);
    std::sort(found.begin(), found.end());
    std::vector<std::string> ordered;
    for (const auto& [at, name] : found)
        ordered.push_back(name);
    return ordered;
}

// Counts how many of the names have a header in the text. The bool from the comparison adds 0 or
// 1, so a name whose header appears more than once still counts once.
std::size_t blockCount(const std::string& text, const std::map<std::string, std::string>& blocks)
{
    std::size_t n = 0;
    for (const auto& [name, block] : blocks)
        n += text.find(name + ":\r") != std::string::npos;
    return n;
}

// A block as the run lays it out: name, ":", CR, the script's output with a
// CR added, CR, CR.
std::string block(const std::string& name, const std::string& output)
{
    // An empty output gives "name:\r\r\r\r", four CRs in a row. The filtered runs search for
    // exactly that shape to spot an empty block.
    return name + ":\r" + output + "\r\r\r";
}

// The fixture's corpus folder starts empty, so each test writes only the files it needs. Tests
// that run several times make a fresh SampleRecordingHost each time, because a host keeps
// recording across runs.
class SampleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The corpus path is given with a trailing "/" in the first field and without it in the
        // last. Later hosts copy this state through mainState() instead of building it again.
        host.base.setMainState({m_corpus.path().string() + "/", "", "", m_corpus.path().string()});
        // With both sampling settings at "-1", the tests that leave them alone expect every file
        // and every match in the sample.
        host.base.editPrefs([](class_wnd_main_prefs& p) {
            p.str_ef_randomsample = "-1";
            p.str_ef_randomitemsperfile = "-1";
        });
    }

    // Writes the bytes into the corpus folder, replacing any file of that name. Several tests use
    // this to change a file's content between runs.
    void addFile(const std::string& name, const std::string& bytes) { writeFile(m_corpus / name, bytes); }

    // a.txt holds two hits and a ">>title:" line that no expected block shows. b.txt holds no hit,
    // and c.txt holds one.
    void addThreeFiles()
    {
        addFile("a.txt", ">>title: A\nthe man saw the dog and the man ran\n");
        addFile("b.txt", "no hits in here\n");
        addFile("c.txt", "one man here\n");
    }

    // Each hit in a.txt gets its own entry, holding the whole line with that hit set apart as "<
    // man  >" and the other occurrence left as plain text. A file without hits still gets a block
    // with empty output.
    const std::map<std::string, std::string> kThreeBlocks = {
        {"a.txt", block("a.txt",
                        "the \n<  man  >\nsaw the dog and the man ran \n\n"
                        "the man saw the dog and the \n<  man  >\nran \n\n")},
        {"b.txt", block("b.txt", "")},
        {"c.txt", block("c.txt", "one \n<  man  >\nhere \n\n")},
    };

    // Every ending clears the sampling flag that the start set, whatever it was before.
    void expectSamplingFlagCleared()
    {
        // The run writes the flag exactly twice, on at the start and off at the end. So the tests
        // that set bool_cb_randomsample beforehand show the end does not restore the earlier
        // value.
        EXPECT_EQ(host.base.randomSampleWrites(), (std::vector<bool>{true, false}));
        EXPECT_FALSE(host.base.currentPrefs().bool_cb_randomsample);
        EXPECT_EQ(host.events().back(), "randomsample off");
    }

    // Declared before host, so the scratch folder exists before the recording host is built.
    ScratchFolder m_corpus{"sample-corpus"};
    SampleRecordingHost host;
};

TEST_F(SampleRun, SamplesEveryFileOnceUnderThePatternLine)
{
    addThreeFiles();
    // The flag is already on before the run, so expectSamplingFlagCleared shows the run turns it
    // off rather than putting back what it found.
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_randomsample = true; });
    const std::string used = sampleRun::runSample("man", host);
    // runSample returns the pattern it used. Here that is the pattern as given; the autoparse test
    // shows it passes rewritten text through unchanged.
    EXPECT_EQ(used, "man");

    ASSERT_EQ(host.samples().size(), 1u);
    const std::string text = host.samples()[0];
    EXPECT_EQ(blockCount(text, kThreeBlocks), 3u);
    // The plain run's text starts with the pattern and a CR, and the blocks follow with no
    // separator between them.
    EXPECT_EQ(text, "man\r" + inOrderOf(text, kThreeBlocks));
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{});

    // The bar and the label end at the last position, whatever the sample size.
    EXPECT_EQ(host.last(), 2);
    // Three files occupy positions 0 to 2, so the label reads " of 2": the last position, not the
    // file count.
    EXPECT_EQ(host.ofCaption(), " of 2");
    EXPECT_EQ(host.updates(), (std::vector<int>{0, 1, 2}));
    // Only the filtered run reports a match count, so the plain run sets no matches caption.
    EXPECT_EQ(host.matchesCaptions(), std::vector<std::string>{});
    // In the plain run the progress window closes before the sample is handed over. The filtered
    // run does it the other way round, with put_sample before close.
    EXPECT_EQ(host.events(), (std::vector<std::string>{"randomsample on", "open", "update 0", "update 1", "update 2",
                                                       "close", "put_sample", "randomsample off"}));
    expectSamplingFlagCleared();
}

// There are five files, and at most one item per file and two files are taken. a.txt's block, if
// chosen, holds only its first hit.
TEST_F(SampleRun, ItemsPerFileAndSampleSize)
{
    addThreeFiles();
    addFile("d.txt", "a man b\n");
    addFile("e.txt", "a man b\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.str_ef_randomitemsperfile = "1";
        p.str_ef_randomsample = "2";
    });
    sampleRun::runSample("man", host);
    ASSERT_EQ(host.samples().size(), 1u);
    const std::string text = host.samples()[0];
    const std::map<std::string, std::string> blocks = {
        {"a.txt", block("a.txt", "the \n<  man  >\nsaw the dog and the man ran \n\n")},
        {"b.txt", block("b.txt", "")},
        {"c.txt", block("c.txt", "one \n<  man  >\nhere \n\n")},
        {"d.txt", block("d.txt", "a \n<  man  >\nb \n\n")},
        {"e.txt", block("e.txt", "a \n<  man  >\nb \n\n")},
    };
    // Exactly two of the five headers appear. Any two may be chosen, including b.txt with its
    // empty block.
    EXPECT_EQ(blockCount(text, blocks), 2u);
    EXPECT_EQ(text, "man\r" + inOrderOf(text, blocks));
    // Only two positions are reported, one per file taken, but the label still counts the whole
    // corpus: five files, last position 4.
    EXPECT_EQ(host.updates(), (std::vector<int>{0, 1}));
    EXPECT_EQ(host.ofCaption(), " of 4");
    expectSamplingFlagCleared();
}

TEST_F(SampleRun, SampleSizeLargerThanTheCorpusOrZero)
{
    addThreeFiles();
    // Each case pairs a sample-size text with the number of files expected. "10" exceeds the three
    // files and takes all of them; "0" and an empty text both take a single file.
    for (const auto& [size, files] : std::vector<std::pair<std::string, std::size_t>>{{"10", 3}, {"0", 1}, {"", 1}}) {
        SCOPED_TRACE("sample size '" + size + "'");
        SampleRecordingHost fresh;
        // Copies the fixture's corpus state into the fresh host, so every case reads the same
        // three files.
        fresh.base.setMainState(host.base.mainState());
        fresh.base.editPrefs([&](class_wnd_main_prefs& p) { p.str_ef_randomsample = size; });
        sampleRun::runSample("man", fresh);
        ASSERT_EQ(fresh.samples().size(), 1u);
        EXPECT_EQ(blockCount(fresh.samples()[0], kThreeBlocks), files);
    }
}

TEST_F(SampleRun, CancelShowsTheFilesFinishedSoFar)
{
    addThreeFiles();
    // The host cancels while the bar is at position 0, so only the first file's block is finished.
    // The run still hands over that partial sample, then clears the flag.
    host.cancelWhileAt(0);
    sampleRun::runSample("man", host);
    ASSERT_EQ(host.samples().size(), 1u);
    EXPECT_EQ(blockCount(host.samples()[0], kThreeBlocks), 1u);
    EXPECT_EQ(host.samples()[0], "man\r" + inOrderOf(host.samples()[0], kThreeBlocks));
    // Cancelling at position 0 stops the run before any further update.
    EXPECT_EQ(host.updates(), std::vector<int>{0});
    EXPECT_EQ(host.events(), (std::vector<std::string>{"randomsample on", "open", "update 0", "close", "put_sample",
                                                       "randomsample off"}));
    expectSamplingFlagCleared();
}

TEST_F(SampleRun, APatternPerlCannotCompileEndsTheRunWithTheRegexBox)
{
    addThreeFiles();
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_randomsample = true; });
    // The unbalanced "(" makes perl fail to compile the pattern. The run reports this in one box.
    sampleRun::runSample("man(", host);
    ASSERT_EQ(host.base.messageBoxes().size(), 1u);
    const std::string box = host.base.messageBoxes()[0];
    // rfind with start 0 only matches at the front, so this checks that the box begins with the
    // regex-failure text. The next check finds perl's own "Unmatched (" message inside it.
    EXPECT_EQ(box.rfind(runTexts::kRegexFailure, 0), 0u) << box;
    EXPECT_NE(box.find("Unmatched ("), std::string::npos) << box;
    // The samples window keeps the previous run's text.
    EXPECT_EQ(host.samples(), std::vector<std::string>{});
    // The box comes before close, and no put_sample follows it.
    EXPECT_EQ(host.events(), (std::vector<std::string>{"randomsample on", "open", "update 0", "box " + box, "close",
                                                       "randomsample off"}));
    expectSamplingFlagCleared();
}

TEST_F(SampleRun, AnyOtherFailureEndsTheRunWithThePeskyBox)
{
    addThreeFiles();
    // The output file cannot be made: a folder stands in its place.
    const std::filesystem::path blocker = tempFolder::file("search_output.txt");
    // Clears anything an earlier run left at that path, so create_directory starts from nothing.
    // The folder is removed again right after the run so later tests can write their output.
    std::filesystem::remove_all(blocker);
    std::filesystem::create_directory(blocker);
    sampleRun::runSample("man", host);
    std::filesystem::remove_all(blocker);

    // Failures other than a regex failure all show the same box. The last three events check it
    // comes before close and the flag reset.
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{"Pesky old thread error"});
    EXPECT_EQ(host.samples(), std::vector<std::string>{});
    const std::vector<std::string> events = host.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], "box Pesky old thread error");
    EXPECT_EQ(events[events.size() - 2], "close");
    expectSamplingFlagCleared();
}

TEST_F(SampleRun, PerlKeptBusyTooLongEndsTheRun)
{
    // Builds 200000 copies of a twelve-byte phrase, about 2.4 MB. Perl cannot get through that in
    // the 1 ms limit given below.
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += "a man saw b ";
    addFile("big.txt", big);
    sampleRun::runSample("man", host, std::chrono::milliseconds(1));
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{"Pesky old thread error"});
    ASSERT_EQ(host.base.outputs().size(), 1u);
    // The 1 ms limit appears in the output message as 0.001 seconds.
    EXPECT_NE(host.base.outputs()[0].find("took longer than 0.001 seconds"), std::string::npos) << host.base.outputs()[0];
    EXPECT_EQ(host.samples(), std::vector<std::string>{});
    expectSamplingFlagCleared();

    // The filtered run is held to the same 1 ms limit on the same corpus. It ends with the same
    // box and still writes the sampling flag on, then off.
    SampleRecordingHost filtered;
    filtered.base.setMainState(host.base.mainState());
    sampleRun::runSampleRegexContext({"man", "10", "saw"}, filtered, std::chrono::milliseconds(1));
    EXPECT_EQ(filtered.base.messageBoxes(), std::vector<std::string>{"Pesky old thread error"});
    EXPECT_EQ(filtered.base.randomSampleWrites(), (std::vector<bool>{true, false}));
}

// A sample size raised in the palette while the run works takes more files
// than the run set out to take; the files at work ahead are of no account.
TEST_F(SampleRun, ASampleSizeCommittedDuringTheRunAppliesFromTheNextFile)
{
    // Eight identical one-hit files, so any five of them give five blocks.
    for (int i = 0; i < 8; ++i)
        addFile("f" + std::to_string(i) + ".txt", "a man here\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_randomsample = "2"; });
    // Raises the sample size to 5 when the bar reaches position 1. The run began with a target of
    // 2, so it must read the setting again after that point to go on.
    host.onUpdate = [&](int position) {
        if (position == 1)
            host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_randomsample = "5"; });
    };
    // The last argument lets four files be worked on at once. Files already in progress when the
    // size changes do not count against the new total.
    sampleRun::runSample("man", host, kPerFileTimeout, 4);
    ASSERT_EQ(host.samples().size(), 1u);
    std::size_t blocks = 0;
    // Counts headers by the ".txt:\r" that every file's header ends with. The ++at moves past each
    // find so the next search does not return the same spot.
    for (std::size_t at = 0; (at = host.samples()[0].find(".txt:\r", at)) != std::string::npos; ++at)
        ++blocks;
    EXPECT_EQ(blocks, 5u);
    EXPECT_EQ(host.updates(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// The sample output cannot be written (a full disk): the run stops with the
// reason and leaves the samples window as it was.
TEST_F(SampleRun, AFullDiskStopsTheRunWithTheReasonAndShowsNothing)
{
    // 40000 lines of eight bytes make 320000 bytes of input, more than the 256 KiB limit the
    // SmallDisk allows. Writing the sample output therefore fails.
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "a man b\n";
    addFile("a.txt", text);
    {
        // The limit lasts only for this scope, so it is lifted before the checks below run.
        const testSupport::SmallDisk disk(256 * 1024);
        sampleRun::runSample("man", host);
    }
    // The box and the output window both carry the same text: the error text for the failed write,
    // followed by what was being written.
    const std::string message = "The sample stopped: File too large (writing the sample output).";
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{message});
    EXPECT_EQ(host.base.outputs(), std::vector<std::string>{message});
    EXPECT_EQ(host.samples(), std::vector<std::string>{});
    expectSamplingFlagCleared();
}

TEST_F(SampleRun, AutoParsingAndTagStripping)
{
    addFile("t.txt", "the^DT man^NN saw^VBD the^DT dog^NN\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_autoparse = true; });
    // The Sample command hands the run the search text rewritten for tags.
    const std::string rewritten = threadsModule::autoParseSearchPattern("man", host.base.prefs());
    EXPECT_EQ(sampleRun::runSample(rewritten, host), "man\\^[^ ]+");
    ASSERT_EQ(host.samples().size(), 1u);
    // With autoparse on and tags kept, the block keeps every tag, and the marked match includes
    // its tag.
    EXPECT_EQ(host.samples()[0],
              "man\\^[^ ]+\r" + block("t.txt", "the^DT \n<  man^NN  >\nsaw^VBD the^DT dog^NN \n\n"));

    // Same corpus and rewritten pattern, but with tag stripping on. The block loses its tags while
    // the pattern line still shows the rewritten pattern.
    SampleRecordingHost stripping;
    stripping.base.setMainState(host.base.mainState());
    stripping.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_autoparse = true;
        p.bool_cb_kwiksnotags = true;
    });
    sampleRun::runSample(rewritten, stripping);
    ASSERT_EQ(stripping.samples().size(), 1u);
    EXPECT_EQ(stripping.samples()[0], "man\\^[^ ]+\r" + block("t.txt", "the \n<  man  >\nsaw the dog \n\n"));
}

TEST_F(SampleRun, AnInvalidTagSeparatorEmptiesEachBlockWithItsOwnBox)
{
    addFile("a.txt", "a man b\n");
    addFile("b.txt", "a man b\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_kwiksnotags = true;
        // A lone "(" as the tag separator fails for each file separately. So each file empties its
        // own block and shows its own box, and the run carries on.
        p.str_ef_tagfield_separator = "(";
    });
    sampleRun::runSample("man", host);
    EXPECT_EQ(host.base.messageBoxes().size(), 2u);
    ASSERT_EQ(host.samples().size(), 1u);
    const std::string text = host.samples()[0];
    // Either file may come first, and each header is followed only by the CRs of an empty block.
    EXPECT_TRUE(text == "man\ra.txt:\r\r\rb.txt:\r\r\r" || text == "man\rb.txt:\r\r\ra.txt:\r\r\r") << text;
}

TEST_F(SampleRun, BlocksAreReadInTheCorpusEncoding)
{
    addFile("e.txt", "le caf\x8E noir ici\n");
    // The pattern's perl escape matches the raw byte 0x8E. With no encoding set, the block shows
    // that byte as the two UTF-8 bytes the expected text holds, so output is converted from the
    // corpus encoding.
    sampleRun::runSample("caf\\x8E", host);
    ASSERT_EQ(host.samples().size(), 1u);
    EXPECT_EQ(host.samples()[0], "caf\\x8E\r" + block("e.txt", "le \n<  caf\xC3\xA9  >\nnoir ici \n\n"));

    SampleRecordingHost utf8;
    utf8.base.setMainState(host.base.mainState());
    utf8.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    // Rewrites e.txt as UTF-8 for the "utf8" setting. The same bytes that the previous run
    // produced as output now sit in the input.
    addFile("e.txt", "le caf\xC3\xA9 noir ici\n");
    // Under UTF8 "." is one character, the two bytes of "\xC3\xA9".
    sampleRun::runSample("caf.", utf8);
    ASSERT_EQ(utf8.samples().size(), 1u);
    EXPECT_EQ(utf8.samples()[0], "caf.\r" + block("e.txt", "le \n<  caf\xC3\xA9  >\nnoir ici \n\n"));

    // One byte that is not UTF-8 under the "utf8" setting shows as one
    // U+FFFD; the rest of the sample stays and nothing is reported.
    SampleRecordingHost broken;
    broken.base.setMainState(host.base.mainState());
    broken.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    // The single-byte text again, now read under "utf8", where 0x8E alone is not valid UTF-8.
    addFile("e.txt", "le caf\x8E noir ici\n");
    sampleRun::runSample("caf.", broken);
    ASSERT_EQ(broken.samples().size(), 1u);
    EXPECT_EQ(broken.samples()[0], "caf.\r" + block("e.txt", "le \n<  caf\xEF\xBF\xBD  >\nnoir ici \n\n"));
    // No message is put and the flag still ends off, so a decoding error does not count as a
    // failure.
    EXPECT_TRUE(broken.base.puts().empty());
    EXPECT_FALSE(broken.base.currentPrefs().bool_cb_randomsample);
}

TEST_F(SampleRun, AnEmptyOrMissingCorpusFolderShowsThePatternLineOnly)
{
    // With no files the sample is just the pattern line. last() stays at -1, so no position was
    // ever set.
    sampleRun::runSample("man", host);
    EXPECT_EQ(host.samples(), std::vector<std::string>{"man\r"});
    EXPECT_EQ(host.last(), -1);

    SampleRecordingHost missing;
    // A folder that does not exist is treated like an empty one, and the flag is still switched on
    // and then off.
    missing.base.setMainState({(m_corpus / "gone").string() + "/", "", "", ""});
    sampleRun::runSample("man", missing);
    EXPECT_EQ(missing.samples(), std::vector<std::string>{"man\r"});
    EXPECT_EQ(missing.base.randomSampleWrites(), (std::vector<bool>{true, false}));
}

// Quotes, backticks, "$(" and ";" in a pattern, a filter or a file name are
// searched for or listed as they are; nothing of them is ever run.
TEST_F(SampleRun, NoTextEverReachesAShell)
{
    // The bait file's path sits inside the corpus. If any pattern were passed to a shell, its
    // touch command would create the bait there.
    const std::string bait = (m_corpus / "PWNED").string();
    // A file name cannot hold "/": its commands would touch PWNED in the
    // working folder.
    const std::string name = "it's $(touch PWNED) `touch PWNED`; x.txt";
    addFile(name, "say it's $(now) ok `a` b; c and a\\b here\n");
    // Each pattern either searches for shell syntax or tries to break out of single quotes, double
    // quotes, $() or backticks to touch the bait.
    const std::vector<std::string> patterns = {
        "it's", "'; touch " + bait + "; '", "$(touch " + bait + ")", "`touch " + bait + "`", "\\$\\(now\\)", "b;",
        "\"; touch " + bait + " #"};
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        SampleRecordingHost run;
        run.base.setMainState(host.base.mainState());
        sampleRun::runSample(pattern, run);
        ASSERT_EQ(run.samples().size(), 1u);
        // Each sample must start with the pattern exactly as given, then the single file's header.
        // So the pattern and the file name both arrive unchanged.
        EXPECT_EQ(run.samples()[0].rfind(pattern + "\r" + name + ":\r", 0), 0u) << run.samples()[0];
        EXPECT_EQ(run.base.messageBoxes().size(), 0u);
    }
    SampleRecordingHost quote;
    quote.base.setMainState(host.base.mainState());
    sampleRun::runSample("it's", quote);
    // The apostrophe is searched for as text: the match is marked with the quote inside it.
    EXPECT_NE(quote.samples()[0].find("<  it's  >"), std::string::npos);
    SampleRecordingHost dollar;
    dollar.base.setMainState(host.base.mainState());
    sampleRun::runSample("\\$\\(now\\)", dollar);
    // The escaped pattern finds the literal "$(now)" in the file, and it shows unchanged, so it
    // was never run as a command.
    EXPECT_NE(dollar.samples()[0].find("<  $(now)  >"), std::string::npos);

    // With both context filters ticked, the second and third entries hold shell-like text. The
    // block keeps "$(now)" before the match and "`a`" after it, exactly as they appear in the
    // file.
    SampleRecordingHost filtered;
    filtered.base.setMainState(host.base.mainState());
    filtered.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.bool_cb_searchRegexPosttext = true;
    });
    sampleRun::runSampleRegexContext({"ok", "$(touch " + bait + ")|'; touch " + bait + "; '|\\$\\(now\\)",
                                      "`touch " + bait + "`|\\`a\\`"},
                                     filtered);
    ASSERT_EQ(filtered.samples().size(), 1u);
    EXPECT_EQ(filtered.samples()[0], block(name, "$(now)\n< ok >\n`a`\n\n"));

    // Neither the bait inside the corpus nor a PWNED in the working folder may exist after all the
    // runs.
    EXPECT_FALSE(std::filesystem::exists(bait));
    EXPECT_FALSE(std::filesystem::exists("PWNED"));
}

// a.txt has two "c" hits, but only the first is followed by "d". b.txt has two, both followed by
// "d". So the filter "d" keeps three matches in all.
class SampleRunWithFilters : public SampleRun {
protected:
    void SetUp() override
    {
        SampleRun::SetUp();
        addFile("a.txt", "p q c d r s c e t\n");
        addFile("b.txt", "c d c d u\n");
        host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = true; });
    }

    // The expected context is trimmed with single spaces and "< c >". The first hit in b.txt has
    // nothing before it, so its context starts with an empty line.
    const std::map<std::string, std::string> kBlocks = {
        {"a.txt", block("a.txt", "p q\n< c >\nd\n\n")},
        {"b.txt", block("b.txt", "\n< c >\nd\n\nc d\n< c >\nd\n\n")},
    };
};

TEST_F(SampleRunWithFilters, KeepsWhatPassesTheFiltersAndCountsIt)
{
    sampleRun::runSampleRegexContext({"c", "2", "d"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    const std::string text = host.samples()[0];
    EXPECT_EQ(blockCount(text, kBlocks), 2u);
    // The filtered run's text has no pattern line and starts with the first block.
    EXPECT_EQ(text, inOrderOf(text, kBlocks)); // no pattern line
    EXPECT_EQ(host.ofCaption(), " of 1");
    const std::vector<std::string> captions = host.matchesCaptions();
    ASSERT_EQ(captions.size(), 2u);
    // The first caption depends on which file came first: 1 for a.txt and 2 for b.txt. The second
    // is always the total, 3.
    EXPECT_TRUE(captions[0] == "Matches = 1" || captions[0] == "Matches = 2") << captions[0];
    EXPECT_EQ(captions[1], "Matches = 3");
    // Here put_sample comes before close, the reverse of the plain run. One matches caption
    // follows each update.
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{"randomsample on", "open", "update 0", "matches " + captions[0], "update 1",
                                        "matches Matches = 3", "put_sample", "close", "randomsample off"}));
    expectSamplingFlagCleared();
}

TEST_F(SampleRunWithFilters, TheProgressLabelShowsTheSampleSize)
{
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_randomsample = "10"; });
    sampleRun::runSampleRegexContext({"c", "2", "d"}, host);
    // With a sample size of 10 set, the filtered run labels by that size. Compare " of 1" for its
    // two files when the size is left at -1.
    EXPECT_EQ(host.ofCaption(), " of 10");
    // Only two files exist, so the last position reached is 1 even though the label says 10.
    EXPECT_EQ(host.last(), 1);
}

TEST_F(SampleRunWithFilters, MatchesPerFileCountOnlyKeptMatches)
{
    // At most one kept match per file: a.txt still gives one and b.txt now gives one instead of
    // two, so the total is 2.
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_randomitemsperfile = "1"; });
    sampleRun::runSampleRegexContext({"c", "2", "d"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    const std::map<std::string, std::string> blocks = {
        {"a.txt", block("a.txt", "p q\n< c >\nd\n\n")},
        {"b.txt", block("b.txt", "\n< c >\nd\n\n")},
    };
    EXPECT_EQ(host.samples()[0], inOrderOf(host.samples()[0], blocks));
    // Only matches kept under the per-file limit count toward the total, not every match that
    // passed the filter.
    EXPECT_EQ(host.matchesCaptions().back(), "Matches = 2");
}

// Unlike the search, the sample reads its filter boxes at every file: with
// both unticked from the second file on, that file keeps no match.
TEST_F(SampleRunWithFilters, AFilterBoxCommittedDuringTheRunAppliesFromTheNextFile)
{
    // Turns the posttext filter off once the bar reaches position 1, so the second file is read
    // with neither filter box ticked.
    host.onUpdate = [&](int position) {
        if (position == 1)
            host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = false; });
    };
    sampleRun::runSampleRegexContext({"c", "2", "d"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    const std::vector<std::string> captions = host.matchesCaptions();
    ASSERT_EQ(captions.size(), 2u);
    // The first file keeps at least one match, so a later caption equal to it shows the second
    // file added nothing.
    EXPECT_NE(captions[0], "Matches = 0");
    EXPECT_EQ(captions[1], captions[0]) << "the second file adds no match";
}

TEST_F(SampleRunWithFilters, CancelAndFailures)
{
    // Cancelling at position 0 keeps exactly one finished block of the two, and the flag is still
    // cleared.
    host.cancelWhileAt(0);
    sampleRun::runSampleRegexContext({"c", "2", "d"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    EXPECT_EQ(blockCount(host.samples()[0], kBlocks), 1u);
    expectSamplingFlagCleared();

    SampleRecordingHost invalid;
    invalid.base.setMainState(host.base.mainState());
    invalid.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = true; });
    // An unbalanced "(" in the filter fails like a bad pattern. It shows the regex-failure box, no
    // sample appears, and close and the flag reset end the event list.
    sampleRun::runSampleRegexContext({"c", "2", "d("}, invalid);
    ASSERT_EQ(invalid.base.messageBoxes().size(), 1u);
    EXPECT_EQ(invalid.base.messageBoxes()[0].rfind(runTexts::kRegexFailure, 0), 0u);
    EXPECT_EQ(invalid.samples(), std::vector<std::string>{});
    EXPECT_EQ(invalid.events().back(), "randomsample off");
    EXPECT_EQ(invalid.events()[invalid.events().size() - 2], "close");
}

TEST_F(SampleRunWithFilters, TagStrippingRewritesTheWholeText)
{
    // Clears the fixture's files so that only the two files below are sampled.
    std::filesystem::remove(m_corpus / "a.txt");
    std::filesystem::remove(m_corpus / "b.txt");
    addFile("t.txt", "the^DT man^NN saw^VBD the^DT dog^NN\n");
    // The double blank in u.txt is there to show that runs of blanks are shrunk.
    addFile("u.txt", "a  c d e\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_kwiksnotags = true; });
    // Each file has one hit ("man" in t.txt, "c" in u.txt), and the filter's alternatives match
    // what follows each one.
    sampleRun::runSampleRegexContext({"man|c", "10", "[^ ]* saw[^ ]*|d"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    // A blank at each end, runs of blanks and of CRs shrunk to one, the tags
    // gone; the LF line ends and the angle brackets stay.
    const std::string t = "t.txt:\rthe\n< man >\n saw\n\n\r";
    const std::string u = "u.txt:\ra\n< c >\nd\n\n\r";
    const std::string text = host.samples()[0];
    // The whole text gains a blank at each end and holds the two blocks in either order.
    EXPECT_TRUE(text == " " + t + u + " " || text == " " + u + t + " ") << text;
}

TEST_F(SampleRunWithFilters, ReadsTheOutputInTheCorpusEncodingAsTheSampleWithoutFilters)
{
    std::filesystem::remove(m_corpus / "b.txt");
    // Removing b.txt leaves a.txt as the only file. Its non-ASCII word is valid UTF-8 and should
    // come through unchanged under "utf8".
    addFile("a.txt", "x F\xC3\xBCnf d y\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    sampleRun::runSampleRegexContext({"d", "10", "y"}, host);
    ASSERT_EQ(host.samples().size(), 1u);
    EXPECT_EQ(host.samples()[0], block("a.txt", "x F\xC3\xBCnf\n< d >\ny\n\n"));

    // The same host is reused, so its second sample lands at index 1. The single byte 0x8E is now
    // read under "macroman" and comes out as the two bytes the expected block shows.
    addFile("a.txt", "x caf\x8E d y\n");
    host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "macroman"; });
    sampleRun::runSampleRegexContext({"d", "10", "y"}, host);
    ASSERT_EQ(host.samples().size(), 2u);
    EXPECT_EQ(host.samples()[1], block("a.txt", "x caf\xC3\xA9\n< d >\ny\n\n"));
}

} // namespace

namespace {

// Entries that are no regular files give empty blocks at once, and their
// messages, in both runs: a pipe would otherwise keep perl waiting until
// the time-out ended the whole run, and a device might never end.
TEST_F(SampleRun, PipesDevicesAndFoldersGiveEmptyBlocks)
{
    addFile("a.txt", "one man here\n");
    // A named pipe with no writer. The comment above gives why the run must not open and wait on
    // it.
    ASSERT_EQ(mkfifo((m_corpus.path() / "pipe").c_str(), 0600), 0);
    // A link to /dev/zero, a device that never reaches the end of its data.
    std::filesystem::create_symlink("/dev/zero", m_corpus.path() / "zero");
    std::filesystem::create_directory(m_corpus.path() / "sub");
    const std::map<std::string, std::string> blocks = {
        {"a.txt", block("a.txt", "one \n<  man  >\nhere \n\n")},
        {"pipe", block("pipe", "")},
        {"zero", block("zero", "")},
        {"sub", block("sub", "")},
    };
    // The timer covers both runs. Each run's 20 s limit is far above the 10 s checked at the end,
    // so a run stuck on the pipe or device would fail that check rather than end quietly on its
    // time-out.
    const auto start = std::chrono::steady_clock::now();
    sampleRun::runSample("man", host, std::chrono::milliseconds(20000));
    ASSERT_EQ(host.samples().size(), 1u);
    EXPECT_EQ(host.samples()[0], "man\r" + inOrderOf(host.samples()[0], blocks));
    EXPECT_EQ(blockCount(host.samples()[0], blocks), 4u);
    EXPECT_TRUE(host.base.messageBoxes().empty());
    // Each is named in the message window with the reason the search gives.
    const std::map<std::string, std::string> reasons = {
        {"pipe", "It is not a regular file."},
        {"zero", "It is not a regular file."},
        {"sub", "It is a folder, not a file."},
    };
    // Builds the expected messages in the order the entries appear in the sample, with the given
    // code, the corpus folder and the reason for each. a.txt is left out because it reads
    // normally.
    const auto messages = [&](const std::string& text, const std::string& code) {
        std::vector<std::string> expected;
        for (const std::string& name : blockNamesInOrder(text, {"pipe", "zero", "sub"}))
            expected.push_back(runTexts::perFileError(name, m_corpus.path().string(), code, reasons.at(name)));
        return expected;
    };
    // The plain run tags its per-file messages ERR107; the filtered run below uses ERR108.
    EXPECT_EQ(host.base.puts(), messages(host.samples()[0], "ERR107"));

    SampleRecordingHost filtered;
    filtered.base.setMainState(host.base.mainState());
    filtered.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_randomsample = "-1";
    });
    sampleRun::runSampleRegexContext({"man", "10", "here"}, filtered, std::chrono::milliseconds(20000));
    ASSERT_EQ(filtered.samples().size(), 1u);
    EXPECT_EQ(blockCount(filtered.samples()[0], blocks), 4u);
    // The pipe's block in the filtered run is empty, so its header is followed directly by the
    // four CRs of an empty output.
    EXPECT_NE(filtered.samples()[0].find("pipe:\r\r\r\r"), std::string::npos);
    EXPECT_TRUE(filtered.base.messageBoxes().empty());
    EXPECT_EQ(filtered.base.puts(), messages(filtered.samples()[0], "ERR108"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace

namespace {

// What a sample run handed its host.
struct SampleSeen {
    // The per-file messages put to the message window, in order.
    std::vector<std::string> puts;
    // Each text handed to the samples window; a run that puts nothing leaves this empty.
    std::vector<std::string> samples;
    // The texts of the message boxes shown, in order.
    std::vector<std::string> boxes;
};

// Root reads any file whatever its mode, by its capability to pass over
// file permissions, which no ordinary user has. Given up by the calling
// process for good (an ordinary user has nothing to give up).
bool giveUpPassingOverFilePermissions()
{
    // Version 3 capability sets span _LINUX_CAPABILITY_U32S_3 32-bit words, and a pid of 0 in the
    // header means the calling thread. The current sets are read first, so only the two chosen
    // bits change when they are written back.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Each capability number selects a word (number / 32) and a bit within it (number % 32).
    // Clearing the bit from the permitted set as well as the effective one means the process
    // cannot take it back later.
    for (const unsigned capability : {unsigned{CAP_DAC_OVERRIDE}, unsigned{CAP_DAC_READ_SEARCH}}) {
        const std::uint32_t bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    // Returns false if capset fails. The caller then exits with status 2 instead of running the
    // test with full access.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Writes the count, then each text as its byte length on a line followed by the raw bytes, so
// texts that contain newlines or CRs come back intact. For example, {"ab", "x\ny"} becomes
// "2\n2\nab3\nx\ny".
void appendList(std::string& report, const std::vector<std::string>& list)
{
    report += std::to_string(list.size()) + "\n";
    for (const std::string& text : list)
        report += std::to_string(text.size()) + "\n" + text;
}

// Reads one list written by appendList, starting at at and leaving at just past it. The three
// lists must be taken in the order they were appended. A malformed number makes std::stoul throw.
std::vector<std::string> takeList(const std::string& report, std::size_t& at)
{
    // Reads the digits up to the next newline and moves at past that newline.
    const auto number = [&] {
        const std::size_t end = report.find('\n', at);
        const std::size_t n = std::stoul(report.substr(at, end - at));
        at = end + 1;
        return n;
    };
    std::vector<std::string> list(number());
    for (std::string& text : list) {
        const std::size_t length = number();
        text = report.substr(at, length);
        at += length;
    }
    return list;
}

// The run in a child process that may not read a file of mode 0, as no
// user of the program may, even when the test runs as root; what its host
// saw comes back through a pipe.
SampleSeen sampleAsAnOrdinaryUser(const std::function<void(SampleRecordingHost&)>& run)
{
    // The program's temporary folder is this process's own, which the
    // child needs to be so: a test that ran the program as another user
    // may have handed it and its files to that user.
    if (::geteuid() == 0) {
        // Hands the temporary folder and everything in it to root. lchown changes the links
        // themselves without following them.
        const std::filesystem::path folder = tempFolder::path();
        EXPECT_EQ(::lchown(folder.c_str(), 0, 0), 0) << folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            EXPECT_EQ(::lchown(entry.path().c_str(), 0, 0), 0) << entry.path();
    }
    // The child writes its report to the write end and the parent reads it from the read end, so
    // only data crosses back: the run's effects stay in the child.
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = ::fork();
    // In the child: it drops the capabilities, runs the sample with its own host, and encodes what
    // the host saw. It leaves with _exit so the copied test framework state never runs its exit
    // handlers a second time.
    if (child == 0) {
        ::close(ends[0]);
        if (!giveUpPassingOverFilePermissions())
            ::_exit(2);
        SampleRecordingHost host;
        run(host);
        std::string report;
        appendList(report, host.base.puts());
        appendList(report, host.samples());
        appendList(report, host.base.messageBoxes());
        // write may take only part of the report at a time, so the loop carries on from where it
        // stopped. A failed or zero-byte write ends the child with status 3.
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(ends[1], report.data() + done, report.size() - done);
            if (n <= 0)
                ::_exit(3);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent must close its own write end first. Otherwise read would never see end of file,
    // because the parent itself would still hold a writer.
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Status 2 means capabilities could not be dropped, 3 means the report could not be written,
    // and anything else means the run itself failed or crashed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sampling child failed: " << status;
    // If the child wrote nothing, an empty SampleSeen comes back, so the caller's ASSERT on the
    // number of samples fails.
    if (report.empty())
        return {};
    SampleSeen seen;
    std::size_t at = 0;
    seen.puts = takeList(report, at);
    seen.samples = takeList(report, at);
    seen.boxes = takeList(report, at);
    return seen;
}

// A file the sample cannot read keeps its empty block, as the samples
// window lists every file it took; the message window says why, in the
// words of the search, and the run goes on. A file without permission
// holds a match, which the sample does not show.
TEST_F(SampleRun, AFileItCannotReadKeepsItsEmptyBlockAndTheMessageWindowSaysWhy)
{
    addFile("a.txt", "one man here\n");
    addFile("locked.txt", "a man b\n");
    // Mode 0 denies every reader. That holds for root as well only because the child drops its
    // permission-bypass capabilities.
    ASSERT_EQ(::chmod((m_corpus / "locked.txt").c_str(), 0), 0);
    // A link to a file that does not exist gives "No such file or directory" when opened.
    std::filesystem::create_symlink(m_corpus / "nowhere", m_corpus / "dangling");
    // A link that points to itself gives "Too many levels of symbolic links" when opened.
    std::filesystem::create_symlink(m_corpus / "loop", m_corpus / "loop");
    const std::map<std::string, std::string> reasons = {
        {"locked.txt", "Cannot open the file: Permission denied."},
        {"dangling", "Cannot open the file: No such file or directory."},
        {"loop", "Cannot open the file: Too many levels of symbolic links."},
    };
    // The files in name order; the run may take them in any order, which blockNamesInOrder
    // recovers.
    const std::vector<std::string> names = {"a.txt", "dangling", "locked.txt", "loop"};
    // Copied before the child is forked, so the child's own host can take the same corpus.
    const MainState state = host.base.mainState();

    // One run per entry. code is the message code expected for that run, head is the text before
    // the first block (the pattern line, or nothing in the filtered run), and aBlock is the
    // expected block for the only readable file.
    struct Case {
        const char* what;
        bool filters;
        std::string code;
        std::string head;
        std::string aBlock;
    };
    const Case cases[] = {
        {"sample", false, "ERR107", "man\r", block("a.txt", "one \n<  man  >\nhere \n\n")},
        {"sample with filters", true, "ERR108", "", block("a.txt", "one\n< man >\nhere\n\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SampleSeen seen = sampleAsAnOrdinaryUser([&](SampleRecordingHost& run) {
            run.base.setMainState(state);
            run.base.editPrefs([&](class_wnd_main_prefs& p) {
                p.str_ef_randomsample = "-1";
                p.str_ef_randomitemsperfile = "-1";
                p.bool_cb_searchRegexPosttext = c.filters;
            });
            if (c.filters)
                sampleRun::runSampleRegexContext({"man", "10", "here|b"}, run);
            else
                sampleRun::runSample("man", run);
        });
        ASSERT_EQ(seen.samples.size(), 1u);
        const std::string& text = seen.samples[0];
        const std::vector<std::string> shown = blockNamesInOrder(text, names);
        // Every file must get a block, including the three that cannot be read.
        ASSERT_EQ(shown.size(), names.size()) << text;
        std::string blocks;
        std::vector<std::string> messages;
        for (const std::string& name : shown) {
            if (name == "a.txt") {
                blocks += c.aBlock;
                continue;
            }
            blocks += block(name, "");
            // Each unreadable file gets an empty block and a message giving its reason, and no box
            // is shown.
            messages.push_back(runTexts::perFileError(name, m_corpus.path().string(), c.code, reasons.at(name)));
        }
        EXPECT_EQ(text, c.head + blocks);
        EXPECT_EQ(seen.puts, messages);
        EXPECT_EQ(seen.boxes, std::vector<std::string>{});
    }
}

// A file removed while the run works is gone, whether perl read it ahead
// before it went or its turn finds it missing: its block stays empty and
// the message window says so, in both runs.
TEST_F(SampleRun, AFileRemovedDuringTheRunIsNamedAsGone)
{
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    for (const bool filters : {false, true}) {
        // Runs once with one file at a time and once with four at once. With four, perl may
        // already have read the later files before they are removed.
        for (const std::size_t atOnce : {1u, 4u}) {
            SCOPED_TRACE(std::string(filters ? "with filters" : "without filters") + ", files at once "
                         + std::to_string(atOnce));
            // The files are written again on each pass because the previous pass removed them.
            for (const std::string& name : names)
                addFile(name, "one man here\n");
            SampleRecordingHost run;
            run.base.setMainState(host.base.mainState());
            run.base.editPrefs([&](class_wnd_main_prefs& p) {
                p.str_ef_randomsample = "-1";
                p.str_ef_randomitemsperfile = "-1";
                p.bool_cb_searchRegexPosttext = filters;
            });
            // At position 1 all three files are removed. The first file is finished by then, and
            // the other two are either gone before perl reaches them or removed after perl read
            // them ahead.
            run.onUpdate = [&](int position) {
                if (position == 1)
                    for (const std::string& name : names)
                        std::filesystem::remove(m_corpus / name);
            };
            if (filters)
                sampleRun::runSampleRegexContext({"man", "10", "here"}, run, kPerFileTimeout, atOnce);
            else
                sampleRun::runSample("man", run, kPerFileTimeout, atOnce);
            ASSERT_EQ(run.samples().size(), 1u);
            const std::string text = run.samples()[0];
            const std::vector<std::string> shown = blockNamesInOrder(text, names);
            ASSERT_EQ(shown.size(), names.size()) << text;
            // Only the first file taken keeps its match. Its context differs between the runs: the
            // plain run puts a blank after each word and around the match, while the filtered run
            // trims them.
            std::string blocks = filters ? block(shown[0], "one\n< man >\nhere\n\n")
                                         : block(shown[0], "one \n<  man  >\nhere \n\n");
            std::vector<std::string> messages;
            for (std::size_t i = 1; i < shown.size(); ++i) {
                blocks += block(shown[i], "");
                // Each later file is reported as gone, with the run's own code, whether or not
                // perl had already read it ahead.
                messages.push_back(
                    runTexts::perFileError(shown[i], m_corpus.path().string(), filters ? "ERR108" : "ERR107",
                                           "The file is gone."));
            }
            EXPECT_EQ(text, (filters ? "" : "man\r") + blocks);
            EXPECT_EQ(run.base.puts(), messages);
            EXPECT_TRUE(run.base.messageBoxes().empty());
            // The sampling flag still ends off even though files disappeared partway through the
            // run.
            EXPECT_FALSE(run.base.currentPrefs().bool_cb_randomsample);
        }
    }
}

} // namespace
