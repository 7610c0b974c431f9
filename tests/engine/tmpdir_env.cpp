// The program's temporary folder caches its path per process: point TMPDIR
// at a fresh folder of this test binary before anything asks for it.
#include "enginetest.h"

namespace {

class FreshTmpDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::filesystem::path folder = enginetest::makeScratchFolder("engine-tests");
        setenv("TMPDIR", folder.c_str(), 1);
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new FreshTmpDir);

} // namespace
