#include "engine/samplerun.h"

#include "core/lookahead.h"
#include "core/prefs.h"
#include "core/regexmodule.h"
#include "core/textvalue.h"
#include "core/whitespace.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

namespace {

constexpr char kCR = '\r';

std::string readWholeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw RunFailure("Cannot read " + path + ": " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw RunFailure("Cannot read " + path);
    return bytes;
}

// Starts the sample script on the first usable files, several at once,
// each with its own output file. The output file is emptied first, so a
// script that fails can never show an earlier file's lines. The script
// reads anything that is not a regular file as an empty text, but a pipe
// would keep it waiting for a writer until the time-out ends the whole run:
// such an entry gets no perl and gives no match.
LookAhead startScripts(const std::vector<std::string>& files, std::size_t usable, const std::string& folder,
                       const std::string& script, std::vector<std::string> tail, std::chrono::milliseconds timeout,
                       std::size_t filesAtOnce, const std::atomic<bool>* cancel)
{
    LookAhead::Options options;
    options.files = usable;
    options.limit = filesAtOnce;
    options.timeout = timeout;
    options.cancel = cancel;
    options.outputPath = [outputs = threadsModule::createOutputFiles(LookAhead::slotCount(options))](std::size_t slot) {
        return outputs[slot];
    };
    return LookAhead(std::move(options),
                     [&files, folder, script, tail = std::move(tail)](std::size_t p, const std::string& output)
                         -> std::optional<std::vector<std::string>> {
                         const std::string path = folder + files[p];
                         threadsModule::emptyOutputFile(output);
                         if (!threadsModule::isRegularFile(path))
                             return std::nullopt;
                         PerlCommand command{script, {path, output}};
                         command.arguments.insert(command.arguments.end(), tail.begin(), tail.end());
                         return command.argv();
                     });
}

// The sample script's outcome on one corpus file. A pattern or filter that
// perl cannot compile ends the run as a regular expression failure; perl
// that cannot be started, is killed after the time-out or fails otherwise
// ends it as any other failure.
ProcessResult checkedOutcome(const LookAhead::Outcome& outcome, const std::string& name)
{
    if (!outcome.ran) {
        ProcessResult nothing;
        nothing.started = true;
        nothing.exitStatus = 0;
        return nothing;
    }
    const ProcessResult& result = outcome.result;
    if (!result.started)
        throw RunFailure("Cannot start perl: " + result.error);
    const std::string regexError = scriptRegexError(result);
    if (!regexError.empty())
        throw RegexFailure(regexError);
    if (const std::string writeError = scriptWriteError(result); !writeError.empty())
        throw StopFailure("The sample stopped: " + writeError + " (writing the sample output).");
    if (result.timedOut)
        throw RunFailure("The sample script took too long on the file " + name + " and was stopped.");
    if (!result.succeeded())
        throw RunFailure("The sample script failed on the file " + name + ": " + result.err);
    return result;
}

// How many files a sample run takes: it asks whether the sample is
// complete after each file, so it takes at least one.
std::size_t sampleFiles(const std::string& sizeText, std::size_t available)
{
    return std::min(available, std::max<std::size_t>(1, randomSample::filesToTake(sizeText, available)));
}

// The ending every sample run shares after a failure: the box, the progress
// window closed, the sampling flag cleared. The samples window keeps the
// previous run's text.
void endWithFailure(SampleRunHost& host, bool progressOpen, const std::string& boxText,
                    const std::string& reason)
{
    if (!reason.empty())
        host.output(reason);
    host.messageBox(boxText);
    if (progressOpen)
        host.closeProgress();
    host.setRandomSample(false);
}

// Runs body, which returns normally at the run's own end; any failure ends
// the run with the sample runs' message box.
template <class Body>
void guardedRun(SampleRunHost& host, bool& progressOpen, Body body)
{
    try {
        body();
    } catch (const RegexFailure& failure) {
        endWithFailure(host, progressOpen, std::string(runTexts::kRegexFailure) + failure.what(), {});
    } catch (const StopFailure& failure) {
        endWithFailure(host, progressOpen, failure.what(), failure.what());
    } catch (const RunFailure& failure) {
        endWithFailure(host, progressOpen, std::string(runTexts::kSampleFailure), failure.what());
    } catch (const std::exception&) {
        endWithFailure(host, progressOpen, std::string(runTexts::kSampleFailure), {});
    }
}

std::vector<std::string> listCorpusFolder(const std::string& folder)
{
    const std::string getFiles = threadsModule::createGetFiles();
    std::vector<std::string> files = threadsModule::getFileNames(getFiles, folder);
    // A sample run always samples, whatever the palette's check box says.
    randomSample::shuffle(files);
    return files;
}

} // namespace

namespace sampleRun {

std::string runSample(std::string searchPattern, SampleRunHost& host, std::chrono::milliseconds perFileTimeout,
                      std::size_t filesAtOnce)
{
    bool progressOpen = false;
    host.setRandomSample(true);
    guardedRun(host, progressOpen, [&] {
        class_wnd_main_prefs prefs = host.prefs();
        if (prefs.bool_cb_autoparse)
            searchPattern = threadsModule::autoParseSearchPattern(searchPattern, prefs, host);
        if (std::string why = argumentProblem(whiteSpace::trimmed(searchPattern), "The search text"); !why.empty())
            throw StopFailure(why);

        const std::vector<std::string> files = listCorpusFolder(host.mainState().st_path);
        const int last = static_cast<int>(files.size()) - 1;
        // This run shows the last position even when a sample size is set.
        host.openProgress(last, " of " + std::to_string(last));
        progressOpen = true;

        const std::string script =
            threadsModule::createSearchFile(engine::scriptTemplate("sample_search_file"));
        prefs = host.prefs();
        const std::size_t usable = sampleFiles(prefs.str_ef_randomsample, files.size());

        std::string sampleText;
        {
            // Ends before the progress window closes: after a Cancel or a
            // complete sample no perl is left.
            LookAhead ahead = startScripts(
                files, usable, host.mainState().st_path, script,
                {paddedPattern(searchPattern), prefs.str_ef_contextlength, prefs.str_ef_randomitemsperfile},
                perFileTimeout, filesAtOnce, host.cancelFlag());
            for (std::size_t p = 0; p < usable; ++p) {
                if (host.cancelled())
                    break;
                host.updateProgress(static_cast<int>(p));

                prefs = host.prefs();
                const std::string& name = files[p];
                const LookAhead::Outcome& outcome = ahead.take(p);
                // Cancelled while perl worked on this file: the run ends as
                // a Cancel between files does, this file left out.
                if (outcome.result.cancelled)
                    break;
                checkedOutcome(outcome, name);

                // The script's bytes, stripped of tags, then read in the
                // corpus encoding of the settings.
                std::string text = readWholeFile(outcome.outputPath);
                text += kCR;
                if (prefs.bool_cb_kwiksnotags)
                    text = regexModule::regexSubstitute(prefs.str_ef_tagfield_separator + "[^ ]+", "", text, host);
                const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);

                sampleText += nameToUtf8(name, corpus);
                sampleText += ':';
                sampleText += kCR;
                sampleText += toUtf8(text, corpus);
                sampleText += kCR;
                sampleText += kCR;

                if (randomSample::complete(host.prefs().str_ef_randomsample, p + 1))
                    break;
            }
        }

        host.closeProgress();
        progressOpen = false;
        // The pattern is the program's own text, UTF-8 already.
        host.put_sample(toUtf8(searchPattern, Encoding::Utf8) + kCR + sampleText);
        host.setRandomSample(false);
    });
    return searchPattern;
}

void runSampleRegexContext(const SampleFilterInput& input, SampleRunHost& host,
                           std::chrono::milliseconds perFileTimeout, std::size_t filesAtOnce)
{
    bool progressOpen = false;
    host.setRandomSample(true);
    guardedRun(host, progressOpen, [&] {
        for (const auto& [text, what] : {std::pair{&input.searchPattern, "The search text"},
                                         std::pair{&input.searchPatternPretext, "The pretext filter"},
                                         std::pair{&input.searchPatternPosttext, "The posttext filter"}})
            if (std::string why = argumentProblem(whiteSpace::trimmed(*text), what); !why.empty())
                throw StopFailure(why);
        const std::vector<std::string> files = listCorpusFolder(host.mainState().st_path);
        const int last = static_cast<int>(files.size()) - 1;
        host.openProgress(last, threadsModule::progressOfCaption(host.prefs(), last));
        progressOpen = true;

        const std::string script =
            threadsModule::createSearchFile(engine::scriptTemplate("sample_search_file_regexcontext"));
        const std::string pattern = paddedPattern(input.searchPattern);
        const std::string pretext = " " + whiteSpace::trimmed(input.searchPatternPretext);
        const std::string posttext = " " + whiteSpace::trimmed(input.searchPatternPosttext);
        const class_wnd_main_prefs start = host.prefs();
        const std::size_t usable = sampleFiles(start.str_ef_randomsample, files.size());

        std::string sampleText;
        long long totalMatches = 0;
        {
            // Ends before the progress window closes: after a Cancel or a
            // complete sample no perl is left.
            LookAhead ahead = startScripts(
                files, usable, host.mainState().st_path, script,
                {pattern, start.bool_cb_searchRegexPretext ? "1" : "0", start.bool_cb_searchRegexPosttext ? "1" : "0",
                 pretext, posttext, start.bool_cb_randomsample ? start.str_ef_randomitemsperfile : "-1"},
                perFileTimeout, filesAtOnce, host.cancelFlag());
            for (std::size_t p = 0; p < usable; ++p) {
                if (host.cancelled())
                    break;
                host.updateProgress(static_cast<int>(p));

                const std::string& name = files[p];
                const LookAhead::Outcome& outcome = ahead.take(p);
                if (outcome.result.cancelled)
                    break;
                const ProcessResult result = checkedOutcome(outcome, name);

                // This run reads the script's output as Mac OS Roman whatever
                // the encoding setting says.
                std::string text = readWholeFile(outcome.outputPath);
                text += kCR;
                sampleText += nameToUtf8(name, Encoding::MacRoman);
                sampleText += ':';
                sampleText += kCR;
                sampleText += toUtf8(text, Encoding::MacRoman);
                sampleText += kCR;
                sampleText += kCR;

                const double taken = leadingNumber(result.out);
                if (std::isfinite(taken))
                    totalMatches += static_cast<long long>(taken);
                host.setMatchesCaption("Matches = " + std::to_string(totalMatches));

                if (randomSample::complete(host.prefs().str_ef_randomsample, p + 1))
                    break;
            }
        }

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
        host.closeProgress();
        progressOpen = false;
        host.setRandomSample(false);
    });
}

} // namespace sampleRun
