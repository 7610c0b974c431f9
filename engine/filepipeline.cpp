#include "engine/filepipeline.h"

#include "core/elapsed.h"
#include "core/whitespace.h"
#include "engine/randomsample.h"
#include "engine/runerrors.h"
#include "engine/threadsmodule.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Perl's message for a pattern it cannot compile, without the script's
// file and line, which mean nothing to the user.
std::string cleanedRegexMessage(std::string message)
{
    const std::size_t at = message.rfind(" at ");
    if (at != std::string::npos && message.find(" line ", at) != std::string::npos)
        message.erase(at);
    return message;
}

// What a stop for want of memory says.
constexpr const char* kOutOfMemory = "out of memory";

std::string signalName(int signal)
{
    const char* name = ::strsignal(signal);
    return name ? name : "unknown signal";
}

std::string firstLine(std::string_view text)
{
    return whiteSpace::trimmed(text.substr(0, text.find('\n')));
}

std::string secondsText(std::chrono::milliseconds limit)
{
    const auto ms = limit.count();
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " seconds";
    std::string text = std::to_string(static_cast<double>(ms) / 1000.0);
    text.erase(text.find_last_not_of('0') + 1);
    return text + " seconds";
}

// The tokens come from the corpus files, in their encoding; the text they
// are looked up in and the column names made of them are UTF-8.
std::vector<std::string> corpusHeaderTokens(RunHost& host)
{
    return headerRules::tokens(toUtf8(host.mainState().header_str, encodingFromCode(host.prefs().str_pm_encoding)));
}

} // namespace

FilePipeline::FilePipeline(RunHost& host, ProgressHost& progress, Plan plan, const std::atomic<bool>* cancel)
    : m_host(host), m_progress(progress), m_plan(std::move(plan)), m_cancel(cancel ? cancel : host.cancelFlag()),
      m_tokens(m_plan.headerValues ? corpusHeaderTokens(host) : std::vector<std::string>{}), m_lookup(m_tokens)
{
    // The corpus folder does not change while a run is active.
    const MainState state = m_host.mainState();
    m_folder = state.st_path;
    m_searchFolder = state.searchFolder;
}

FilePipeline::~FilePipeline() = default;

bool FilePipeline::sampling(const class_wnd_main_prefs& prefs) const
{
    return m_plan.alwaysSample || prefs.bool_cb_randomsample;
}

void FilePipeline::listFolder()
{
    m_files = threadsModule::getFileNames(threadsModule::createGetFiles(), m_folder, m_cancel);
    if (sampling(m_host.prefs()))
        randomSample::shuffle(m_files);
}

void FilePipeline::takeFiles(std::vector<std::string> names,
                             const std::function<void(std::vector<std::string>&)>& shuffle)
{
    m_files = std::move(names);
    if (sampling(m_host.prefs()))
        (shuffle ? shuffle : randomSample::shuffle)(m_files);
}

void FilePipeline::openProgress()
{
    const int last = static_cast<int>(m_files.size()) - 1;
    openProgress(threadsModule::progressOfCaption(m_host.prefs(), last));
}

void FilePipeline::openProgress(const std::string& ofCaption)
{
    m_progress.openProgress(static_cast<int>(m_files.size()) - 1, ofCaption);
    m_progressOpen = true;
}

void FilePipeline::closeProgress()
{
    if (!m_progressOpen)
        return;
    m_progressOpen = false;
    m_progress.closeProgress();
}

void FilePipeline::writeScript(std::string_view templateText)
{
    m_script = threadsModule::createSearchFile(templateText);
}

std::size_t FilePipeline::filesWanted(const class_wnd_main_prefs& prefs, std::size_t position) const
{
    std::size_t wanted = m_files.size();
    if (sampling(prefs)) {
        wanted = randomSample::filesToTake(prefs.str_ef_randomsample, m_files.size());
        if (m_plan.alwaysSample)
            wanted = std::max<std::size_t>(wanted, 1);
    }
    return std::min(m_files.size(), std::max(wanted, position + 1));
}

void FilePipeline::startAhead(std::size_t position, const FileSettings& settings)
{
    // Children started ahead with other settings are of no use any more:
    // they go, and the files from here on start anew.
    m_ahead.reset();
    ChildPool::Options options;
    options.first = position;
    options.files = m_files.size();
    options.limit = m_plan.filesAtOnce;
    options.timeout = m_plan.timeout;
    options.cancel = m_cancel;
    options.childStartedBefore = m_childStarted;
    if (m_plan.outputFile) {
        // As many as this pool uses: the cores it counts may be more
        // than an earlier one counted.
        options.outputFiles = [this](std::size_t slots) {
            if (m_outputs.size() < slots)
                m_outputs = threadsModule::createOutputFiles(slots);
            return std::vector<std::string>(m_outputs.begin(), m_outputs.begin() + static_cast<std::ptrdiff_t>(slots));
        };
    }
    m_ahead.emplace(std::move(options), [this, settings](std::size_t p, ChildPool::Outcome& outcome) {
        return prepare(p, outcome, settings);
    });
    m_aheadSettings = settings;
}

// On the pool's threads: reads only what stays unchanged while the
// look-ahead lives.
std::optional<std::vector<std::string>> FilePipeline::prepare(std::size_t position, ChildPool::Outcome& outcome,
                                                              const FileSettings& settings) const
{
    const std::string path = m_folder + m_files[position];
    // Emptied first, so that a script that fails or is killed never leaves
    // an earlier file's lines behind.
    if (!outcome.outputPath.empty())
        threadsModule::emptyOutputFile(outcome.outputPath);
    // Also the one test that the entry is a regular file perl can read: a
    // pipe would hold perl until the time-out, a device might never end.
    outcome.values = m_lookup.valuesOfFile(path, settings.corpus);
    std::vector<std::string> arguments = {path};
    if (m_plan.outputFile)
        arguments.push_back(outcome.outputPath);
    arguments.insert(arguments.end(), settings.arguments.begin(), settings.arguments.end());
    std::vector<std::string> argv = PerlCommand{m_script, std::move(arguments)}.argv();
    argv.front() = m_plan.perl;
    return argv;
}

std::string FilePipeline::stopText(const std::string& why) const
{
    std::string text = m_plan.stopped + ": " + why + ".";
    if (m_filesLoaded == 0 && !m_plan.noFileLoaded.empty())
        text += " " + m_plan.noFileLoaded;
    else if (m_plan.showsResults)
        text += " The results are incomplete and are not shown.";
    return text;
}

void FilePipeline::stop(const std::string& why) const
{
    throw StopReason(why);
}

void FilePipeline::check(const Turn& turn) const
{
    if (!turn.outcome.ran)
        return;
    const ProcessResult& result = turn.outcome.result;
    if (!result.started)
        stop(result.error);
    if (const std::string regexError = scriptRegexError(result); !regexError.empty()) {
        if (m_plan.patternFailsFile.empty())
            throw RegexFailure(cleanedRegexMessage(regexError));
        throw FileFailure(m_plan.patternFailsFile + regexError);
    }
    if (const std::string writeError = scriptWriteError(result); !writeError.empty())
        stop(writeError + " (writing " + m_plan.outputName + ")");
    if (result.timedOut)
        throw FileFailure("it took longer than " + secondsText(m_plan.timeout)
                          + ", the most one file may take, and was stopped");
    // The out-of-memory killer is the likely one.
    if (result.signal != 0)
        throw FileFailure("perl was ended by signal " + std::to_string(result.signal) + " (" + signalName(result.signal)
                          + ")");
    // A child whose end could not be waited for says why in error.
    if (result.exitStatus != 0)
        throw FileFailure("the script failed: " + (result.error.empty() ? firstLine(result.err) : result.error));
}

void FilePipeline::forEachFile(const Load& load, const FileError& fileError)
{
    // Whatever ends the loop, no perl outlives it.
    struct Ending {
        std::optional<ChildPool>& ahead;
        ~Ending() { ahead.reset(); }
    } ending{m_ahead};

    const std::size_t minimum = m_plan.alwaysSample ? 1 : 0;
    for (std::size_t p = 0; p < m_files.size(); ++p) {
        if (m_progress.cancelled())
            break;
        const class_wnd_main_prefs before = m_host.prefs();
        if (sampling(before) && p >= minimum && randomSample::complete(before.str_ef_randomsample, p))
            break;
        m_progress.updateProgress(static_cast<int>(p));
        // The file's own settings are read now, as a run that starts its
        // script only at this point would read them.
        const class_wnd_main_prefs prefs = m_host.prefs();

        FileSettings settings{m_plan.arguments ? m_plan.arguments(prefs) : std::vector<std::string>{},
                              encodingFromCode(prefs.str_pm_encoding)};
        const std::string& name = m_files[p];
        const std::string path = m_folder + name;
        m_turnCorpus = settings.corpus;
        try {
            const auto waiting = std::chrono::steady_clock::now();
            const ChildPool::Outcome* outcome = nullptr;
            // Why the file cannot be read, when it cannot.
            std::optional<FileFailure> unreadable;
            try {
                if (!m_ahead || !(settings == m_aheadSettings))
                    startAhead(p, settings);
                m_ahead->setEnd(filesWanted(prefs, p));
                outcome = &m_ahead->take(p);
            } catch (const ResourceShortage& shortage) {
                // Not even one file at a time could be prepared, or not
                // even one thread had.
                stop(shortage.what());
            } catch (const std::bad_alloc&) {
                stop(kOutOfMemory);
            } catch (const FileFailure& failure) {
                if (m_plan.perFileFailures)
                    throw;
                unreadable = failure;
            }
            m_timing.waitingSeconds += secondsSince(waiting);
            if (!unreadable) {
                if (outcome->ran && outcome->result.started)
                    m_childStarted = true;
                // Cancelled while perl worked on this file: the run ends as
                // a Cancel between files does, this file left out.
                if (outcome->result.cancelled)
                    break;
                m_timing.preparingSeconds += outcome->preparingSeconds;
                check(Turn{p, name, path, *outcome, prefs, settings.corpus});
                // A file removed after it was read ahead fails as it would
                // have had the run read it only now.
                if (outcome->ran && !threadsModule::isRegularFile(path)) {
                    if (m_plan.perFileFailures)
                        throw FileFailure("the file is gone");
                    unreadable = FileFailure("the file is gone");
                }
            }
            // Only a sample gets here with a file it cannot read: it shows
            // the file as one without matches, as it lists every file it
            // takes, and says why in the message window.
            if (unreadable) {
                m_host.put(fileError(nameToUtf8(name, settings.corpus), nameToUtf8(m_searchFolder, settings.corpus),
                                     *unreadable));
                outcome = &m_unread;
            }
            const Turn turn{p, name, path, *outcome, prefs, settings.corpus};
            if (!loadWhileShort(load, turn))
                break;
            ++m_filesLoaded;
            // A notice, not a failure: the file keeps the rows it gave.
            if (outcome->ran && repeatLimitReached(outcome->result))
                m_host.put(runTexts::perFileNotice(nameToUtf8(name, settings.corpus),
                                                   nameToUtf8(m_searchFolder, settings.corpus),
                                                   runTexts::kRepeatLimitNote));
        } catch (const FileFailure& failure) {
            if (!m_plan.perFileFailures)
                throw RunFailure(nameToUtf8(name, settings.corpus) + ": " + failure.what());
            m_host.put(fileError(nameToUtf8(name, settings.corpus), nameToUtf8(m_searchFolder, settings.corpus),
                                 failure));
        }
    }
}

bool FilePipeline::cancelRaised() const
{
    return (m_cancel && m_cancel->load()) || m_progress.cancelled();
}

bool FilePipeline::loadWhileShort(const Load& load, const Turn& turn)
{
    std::size_t waits = 0;
    for (;;) {
        try {
            load(turn);
            return true;
        } catch (const ResourceShortage& shortage) {
            // The load left nothing of this file behind. Cancel while the
            // run waits is a Cancel: the file is left out and the run ends
            // with the files done, as it does between files.
            if (cancelRaised())
                return false;
            // The children ahead hold what the run needs: fewer of them.
            // With none at work, the rest of the program holds it for a
            // moment.
            if (!m_ahead || (!m_ahead->easeOff() && !m_ahead->waitOutShortage(waits))) {
                if (cancelRaised())
                    return false;
                stop(shortage.what());
            }
            if (cancelRaised())
                return false;
        }
    }
}

std::FILE* FilePipeline::openOutput(const Turn& turn)
{
    if (std::FILE* file = std::fopen(turn.outcome.outputPath.c_str(), "rbe"))
        return file;
    const int error = errno;
    const std::string why = "cannot read the script's output: " + std::string(std::strerror(error));
    if (isResourceShortage(error))
        throw ResourceShortage(why, error);
    throw FileFailure(why);
}

std::string FilePipeline::readOutput(const Turn& turn)
{
    if (!turn.outcome.ran)
        return {};
    std::FILE* file = openOutput(turn);
    std::string bytes;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw FileFailure("cannot read the script's output");
    return bytes;
}

bool FilePipeline::endWithFailure(std::exception_ptr failure, std::string_view otherBox)
{
    bool stopped = false;
    try {
        std::rethrow_exception(failure);
    } catch (const RegexFailure& e) {
        m_host.messageBox(std::string(runTexts::kRegexFailure) + e.what());
    } catch (const StopFailure& e) {
        m_host.output(e.what());
        m_host.messageBox(e.what());
        stopped = true;
    } catch (const StopReason& e) {
        const std::string text = stopText(e.what());
        m_host.output(text);
        m_host.messageBox(text);
        stopped = true;
    } catch (const RunFailure& e) {
        m_host.output(e.what());
        m_host.messageBox(std::string(otherBox));
    } catch (const std::bad_alloc&) {
        // Out of memory anywhere in the run: a stop, named.
        const std::string text = stopText(kOutOfMemory);
        m_host.output(text);
        m_host.messageBox(text);
        stopped = true;
    } catch (...) {
        m_host.messageBox(std::string(otherBox));
    }
    closeProgress();
    return stopped;
}

bool FilePipeline::repeatLimitReached(const ProcessResult& result)
{
    if (!result.started || result.timedOut || result.cancelled || result.signal != 0 || result.exitStatus != 0)
        return false;
    // A line of its own, after whatever else perl said.
    const std::string line = std::string(kRepeatLimitMarker) + "\n";
    return result.err.starts_with(line) || result.err.find("\n" + line) != std::string::npos;
}
