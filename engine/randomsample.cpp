/*
 * Decides which corpus files a sampling run takes: shuffle puts the list in random order, and
 * complete and filesToTake read the size text to tell when enough files are taken.
 */
#include "engine/randomsample.h"

#include "core/prefs.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace randomSample {

void shuffle(std::vector<std::string>& files)
{
    std::random_device seed;
    // Seeded afresh on each call, so two runs give different orders.
    std::mt19937_64 generator(seed());
    std::shuffle(files.begin(), files.end(), generator);
}

bool complete(std::string_view sizeText, std::size_t filesTaken)
{
    if (sizeText == "-1")
        return false;
    const double size = leadingNumber(sizeText);
    // A zero or negative size, or a NaN, counts as a sample already complete.
    if (!(size > 0))
        return true;
    // "2.7" floors to 2, so the sample completes once 2 files are taken.
    return static_cast<double>(filesTaken) >= std::floor(size);
}

std::size_t filesToTake(std::string_view sizeText, std::size_t available)
{
    std::size_t taken = 0;
    // With "3" and 10 files this gives 3; with "-1" it gives all 10.
    while (taken < available && !complete(sizeText, taken))
        ++taken;
    return taken;
}

} // namespace randomSample
