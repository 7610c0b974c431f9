#pragma once

// Set-up of the type/token window tests: the shared window-test helpers.

#include "common/scratchfolder.h"
#include "common/uitestsupport.h"

namespace typetokenUiTest {

using namespace uiTest;

using testSupport::readFile;
using testSupport::writeFile;

} // namespace typetokenUiTest
