#pragma once

// A test of searches for "man" over the mixed corpus, built afresh for each
// test in a scratch folder of the test's own.

#include "common/mixedcorpus.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class MixedCorpusSearch : public ::testing::Test {
protected:
    explicit MixedCorpusSearch(const std::string& scratchName) : m_scratch(scratchName) {}

    void SetUp() override { testSupport::buildMixedCorpus(m_corpus); }

    MainState state() const
    {
        MainState s = testSupport::mixedCorpusState(m_corpus);
        s.ef_regex = "man";
        return s;
    }

    testSupport::ScratchFolder m_scratch;
    std::filesystem::path m_corpus = m_scratch / "corpus";
};
