// What a file's message says when perl fails on it: the signal that ended
// it, and perl's own words read in the corpus encoding, since they may quote
// the file's bytes.

#include "common/scratchfolder.h"
#include "typetoken/faketypetokenhost.h"
#include "typetoken/typetokenrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using testSupport::ScratchFolder;

namespace {

class TypeTokenPerlFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands in for perl: ends itself by a signal or complains about
        // the file's bytes, for the files named so, and is perl otherwise.
        const std::filesystem::path perl = m_tools.write("perl",
                                                         "#!/bin/sh\n"
                                                         "case \"$2\" in\n"
                                                         "  *killed.txt) kill -KILL $$ ;;\n"
                                                         "  *quoted.txt) printf 'Malformed text \"\\351t\\351\"\\n' >&2; exit 2 ;;\n"
                                                         "esac\n"
                                                         "exec perl \"$@\"\n");
        ASSERT_EQ(::chmod(perl.c_str(), 0755), 0);
        m_options.perl = perl.string();
        MainState state;
        state.st_path = m_corpus.path().string() + "/";
        state.searchFolder = m_corpus.path().string();
        m_host.base.setMainState(state);
    }

    std::string fileError(const std::string& name, const std::string& why) const
    {
        return typetoken::perFileError(name, m_corpus.path().string(), why);
    }

    ScratchFolder m_corpus;
    ScratchFolder m_tools;
    FakeTypeTokenHost m_host;
    TypeTokenOptions m_options;
};

TEST_F(TypeTokenPerlFailures, APerlEndedByASignalNamesIt)
{
    m_corpus.write("a.txt", "one two");
    m_corpus.write("killed.txt", "three four");
    runTypeToken(TypeTokenInput{"-1", ""}, m_host, m_options);
    EXPECT_EQ(m_host.base.puts(), std::vector<std::string>{fileError("killed.txt", "perl was ended by signal 9 (Killed)")});
    EXPECT_TRUE(m_host.base.messageBoxes().empty());
}

TEST_F(TypeTokenPerlFailures, PerlsMessageIsReadInTheCorpusEncoding)
{
    struct Case {
        const char* encoding;
        std::string text; // "\xE9t\xE9" read in it, as UTF-8
    };
    for (const Case& c : {Case{"ansi", "\xC3\xA9t\xC3\xA9"}, Case{"macroman", "\xC3\x88t\xC3\x88"}}) {
        SCOPED_TRACE(c.encoding);
        FakeTypeTokenHost host;
        host.base.setMainState(m_host.base.mainState());
        host.base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.encoding; });
        m_corpus.write("quoted.txt", "one two");
        runTypeToken(TypeTokenInput{"-1", ""}, host, m_options);
        EXPECT_EQ(host.base.puts(),
                  std::vector<std::string>{fileError("quoted.txt", "the script failed: Malformed text \"" + c.text + "\"")});
    }
}

} // namespace
