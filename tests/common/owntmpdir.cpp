// Linked into the test programs whose runs use the program's temporary folder.
#include "common/scratchfolder.h"

namespace {

const auto* const kOwnTmpdir = ::testing::AddGlobalTestEnvironment(new testSupport::OwnTmpdirEnvironment);

} // namespace
