#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The random-sample rule that every sampling run shares.
namespace randomSample {

// Puts the file list into a random order, in place.
void shuffle(std::vector<std::string>& files);

// Whether filesTaken corpus files already make a complete sample of the
// size text (the settings' str_ef_randomsample, read anew before each
// file). A size of N takes exactly N files: the sample is complete once N
// files have been taken. "-1" (exactly) never completes; other negative
// numbers, "0", an empty text and text that does not begin with a number
// count as 0; a fractional size counts by its whole part.
bool complete(std::string_view sizeText, std::size_t filesTaken);

// How many of available files a run that asks complete() before each file
// takes: the first count at which the sample is complete, at most
// available. The runs start no more children than that.
std::size_t filesToTake(std::string_view sizeText, std::size_t available);

} // namespace randomSample
