#pragma once

#include "core/host.h"
#include "engine/perlcommand.h"
#include "engine/progresshost.h"

#include <chrono>
#include <cstddef>
#include <string>

// What a sample run needs of the user-interface side: the settings record
// and main-window state (RunHost), its file progress window (ProgressHost)
// and the samples window.
class SampleRunHost : public RunHost, public ProgressHost {
public:
    // MessagingClass.put_sample: the samples window's whole text becomes the
    // text (UTF-8) and the window comes to the front.
    virtual void put_sample(const std::string& utf8Text) = 0;
};

// The inputs of the sample run with context filters, as the Sample command
// sets them on th_2_regex_context.
struct SampleFilterInput {
    std::string searchPattern;
    std::string searchPatternPretext;  // the pretext filter, or the context length when that filter is off
    std::string searchPatternPosttext; // the same for the posttext filter
};

namespace sampleRun {

// th_2's run: a random sample of corpus files, the first matches of each
// taken by the sample script, shown in the samples window under the pattern
// line. Returns the pattern the run used (as the Sample command wrote it,
// rewritten for tags when auto parsing is on), which th_2 keeps in its
// searchPattern. perl is killed when one file
// keeps it busy longer than perFileTimeout, which ends the run as a failure.
// filesAtOnce: how many files perl works on at once, ahead of the
// reading (0: one per core); the text is the same whatever it is.
std::string runSample(std::string searchPattern, SampleRunHost& host,
                      std::chrono::milliseconds perFileTimeout = kPerFileTimeout, std::size_t filesAtOnce = 0);

// th_2_regex_context's run: the same with the context-filter sample script,
// no pattern line, a running matches count, and tags stripped from the
// whole text at the end; returns the pattern the run used.
std::string runSampleRegexContext(const SampleFilterInput& input, SampleRunHost& host,
                           std::chrono::milliseconds perFileTimeout = kPerFileTimeout, std::size_t filesAtOnce = 0);

} // namespace sampleRun
