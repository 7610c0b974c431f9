/*
 * Adds a global gtest environment around every test in this program.
 */
#include "typetoken/scratchfolder.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new typetokentest::TmpdirEnvironment);
} // namespace
