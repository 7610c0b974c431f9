#pragma once

// Set-up of the type/token window tests: the shared window-test helpers.

#include "common/uitestsupport.h"

#include <string>

namespace typetokenUiTest {

using namespace uiTest;

// Files written by the test below the test's temporary folder.
std::string writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

} // namespace typetokenUiTest
