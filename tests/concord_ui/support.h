#pragma once

// Set-up of the concordance window tests: the shared window-test helpers.

#include "common/scratchfolder.h"
#include "common/uitestsupport.h"

#include <string>

namespace concordUiTest {

using namespace uiTest;

} // namespace concordUiTest
