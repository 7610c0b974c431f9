#pragma once

// The two choices on upper and lower case that the whole program shares.
namespace casePolicy {

// Plain text replacement and comparison tell cases apart: "\w" in a search
// text is rewritten but "\W" (its negation) is left for the engine, and two
// column or table names that differ in case are different names.
inline constexpr bool kTextIgnoresCase = false;

// The program's own regular expressions (header values, tag stripping,
// clone and alter) ignore case, so header names written with capitals still
// find their values in the lowercased file text.
inline constexpr bool kRegexIgnoresCase = true;

} // namespace casePolicy
