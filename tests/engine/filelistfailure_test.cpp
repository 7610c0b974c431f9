// A file list whose perl cannot be waited for says why.
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"

#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using testSupport::ScratchFolder;

namespace {

// With SIGCHLD ignored the kernel reaps perl by itself: its end cannot be
// learned, and the failure names that, not perl's empty standard error.
TEST(FileList, AListingWhosePerlCannotBeWaitedForSaysWhy)
{
    ScratchFolder scratch;
    const std::string script = threadsModule::createGetFiles();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    std::string failure;
    try {
        threadsModule::getFileNames(script, scratch.folderText());
    } catch (const RunFailure& e) {
        failure = e.what();
    }
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(failure, "The file-list script failed: cannot wait for perl: No child processes");
}

} // namespace
