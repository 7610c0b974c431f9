#include "engine/samplerun.h"

#include "core/prefs.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
#include "core/whitespace.h"
#include "engine/embeddedscripts.h"
#include "engine/filepipeline.h"
#include "engine/perlcommand.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"
#include "engine/writtenperencoding.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr char kCR = '\r';

// What both sample runs share: they sample whatever the sampling box says,
// and a file's failure ends the run, except a file they cannot read.
FilePipeline::Plan samplePlan(std::chrono::milliseconds perFileTimeout, std::size_t filesAtOnce)
{
    FilePipeline::Plan plan;
    plan.alwaysSample = true;
    plan.perFileFailures = false;
    plan.stopped = "The sample stopped";
    plan.outputName = "the sample output";
    plan.showsResults = false;
    plan.timeout = perFileTimeout;
    plan.filesAtOnce = filesAtOnce;
    return plan;
}

// A file the sample cannot read is named in the message window in the
// words the search uses for the same file (code: the search's, with or
// without context filters), with the reason on the line after.
FilePipeline::FileError unreadableFile(const FilePipeline& files, std::string_view code)
{
    return [&files, code](const std::string& name, const std::string& folder, const std::exception& failure) {
        return runTexts::perFileError(name, folder, code,
                                      runTexts::perFileReason(nameToUtf8(failure.what(), files.turnCorpus())));
    };
}

// The ending every sample run shares after a failure: the box, the progress
// window closed, the sampling flag cleared. The samples window keeps the
// previous run's text.
void endWithFailure(SampleRunHost& host, FilePipeline& files)
{
    files.endWithFailure(std::current_exception(), runTexts::kSampleFailure);
    host.setRandomSample(false);
}

} // namespace

namespace sampleRun {

std::string runSample(std::string searchPattern, SampleRunHost& host, std::chrono::milliseconds perFileTimeout,
                      std::size_t filesAtOnce)
{
    host.setRandomSample(true);
    WrittenPerEncoding<std::string> written([&searchPattern](const std::string& encoding) {
        return paddedPattern(patternForCorpus(searchPattern, encoding));
    });
    FilePipeline::Plan plan = samplePlan(perFileTimeout, filesAtOnce);
    plan.arguments = [&written](const class_wnd_main_prefs& prefs) {
        return std::vector<std::string>{written(prefs.str_pm_encoding), prefs.str_ef_contextlength,
                                        prefs.str_ef_randomitemsperfile};
    };
    FilePipeline files(host, host, std::move(plan));
    try {
        if (std::string why = argumentProblem(whiteSpace::trimmed(searchPattern), "The search text"); !why.empty())
            throw StopFailure(why);

        files.listFolder();
        // This run shows the last position even when a sample size is set.
        files.openProgress(" of " + std::to_string(static_cast<int>(files.files().size()) - 1));
        files.writeScript(engine::scriptTemplate("sample_search_file"));

        std::string sampleText;
        files.forEachFile(
            [&](const FilePipeline::Turn& turn) {
                // The script's bytes, stripped of tags, then read in the
                // corpus encoding of the settings.
                std::string text = files.readOutput(turn);
                text += kCR;
                if (turn.prefs.bool_cb_kwiksnotags)
                    text = regexModule::regexSubstitute(turn.prefs.str_ef_tagfield_separator + "[^ ]+", "", text, host);
                sampleText += nameToUtf8(turn.name, turn.corpus);
                sampleText += ':';
                sampleText += kCR;
                sampleText += toUtf8(text, turn.corpus);
                sampleText += kCR;
                sampleText += kCR;
            },
            unreadableFile(files, "ERR107"));
        files.closeProgress();
        // The pattern is the program's own text, UTF-8 already.
        host.put_sample(toUtf8(searchPattern, Encoding::Utf8) + kCR + sampleText);
        host.setRandomSample(false);
    } catch (...) {
        endWithFailure(host, files);
    }
    return searchPattern;
}

std::string runSampleRegexContext(const SampleFilterInput& input, SampleRunHost& host,
                                  std::chrono::milliseconds perFileTimeout, std::size_t filesAtOnce)
{
    host.setRandomSample(true);
    std::string searchPattern = input.searchPattern;
    const std::string pretext = whiteSpace::trimmed(input.searchPatternPretext);
    const std::string posttext = whiteSpace::trimmed(input.searchPatternPosttext);
    WrittenPerEncoding<FilteredSearchArguments> written([&](const std::string& encoding) {
        return filteredSearchArguments(searchPattern, pretext, posttext, encoding);
    });
    FilePipeline::Plan plan = samplePlan(perFileTimeout, filesAtOnce);
    plan.arguments = [&](const class_wnd_main_prefs& prefs) {
        const FilteredSearchArguments& w = written(prefs.str_pm_encoding);
        return std::vector<std::string>{w.searchPattern,
                                        prefs.bool_cb_searchRegexPretext ? "1" : "0",
                                        prefs.bool_cb_searchRegexPosttext ? "1" : "0",
                                        " " + w.pretext,
                                        " " + w.posttext,
                                        prefs.bool_cb_randomsample ? prefs.str_ef_randomitemsperfile : "-1",
                                        scriptEncoding(prefs.str_pm_encoding),
                                        w.pretextReach,
                                        w.posttextReach};
    };
    FilePipeline files(host, host, std::move(plan));
    try {
        for (const auto& [text, what] : {std::pair{static_cast<const std::string*>(&searchPattern), "The search text"},
                                         std::pair{&input.searchPatternPretext, "The pretext filter"},
                                         std::pair{&input.searchPatternPosttext, "The posttext filter"}})
            if (std::string why = argumentProblem(whiteSpace::trimmed(*text), what); !why.empty())
                throw StopFailure(why);
        files.listFolder();
        files.openProgress();
        files.writeScript(engine::scriptTemplate("sample_search_file_regexcontext"));

        std::string sampleText;
        long long totalMatches = 0;
        files.forEachFile(
            [&](const FilePipeline::Turn& turn) {
                // The script's bytes, read in the corpus encoding of the
                // settings, as the sample without filters reads them.
                std::string text = files.readOutput(turn);
                text += kCR;
                sampleText += nameToUtf8(turn.name, turn.corpus);
                sampleText += ':';
                sampleText += kCR;
                sampleText += toUtf8(text, turn.corpus);
                sampleText += kCR;
                sampleText += kCR;

                const double taken = leadingNumber(turn.printed());
                if (std::isfinite(taken))
                    totalMatches += static_cast<long long>(taken);
                host.setMatchesCaption("Matches = " + std::to_string(totalMatches));
            },
            unreadableFile(files, "ERR108"));

        const class_wnd_main_prefs prefs = host.prefs();
        if (prefs.bool_cb_kwiksnotags) {
            sampleText = " " + sampleText + " ";
            sampleText = regexModule::regexSubstitute(" +", " ", sampleText, host);
            // A tag is the separator and what follows it up to a blank or a
            // line end. (A word taken as "a blank and everything up to the
            // next separator" would run across line ends, swallow the "<"
            // of a match line and drop the last word of an untagged text.)
            sampleText = regexModule::regexSubstitute(prefs.str_ef_tagfield_separator + "[^ \\r\\n]+", "",
                                                      sampleText, host);
            sampleText = regexModule::regexSubstitute("\\r+", "\\r", sampleText, host);
        }
        host.put_sample(sampleText);
        files.closeProgress();
        host.setRandomSample(false);
    } catch (...) {
        endWithFailure(host, files);
    }
    return searchPattern;
}

} // namespace sampleRun
