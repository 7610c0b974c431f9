#pragma once

#include "core/host.h"
#include "core/childpool.h"
#include "core/prefs.h"
#include "core/textvalue.h"
#include "engine/headers.h"
#include "engine/perlcommand.h"
#include "engine/progresshost.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one way every run that works through corpus files goes (search,
// search with context filters, both samples, type/token, concordance):
// list the files, show progress, start perl on the next files ahead, then
// take each file in list order, its header values and perl's outcome
// checked, and hand it to the run's own loading step; at the end close the
// progress window. A run plugs in its script and arguments, its loading
// step and its texts, so each fault gets one answer, whatever the run:
// - a file that cannot be read, a script that fails or takes too long on a
//   file: that file's message, and the run goes on (a sample run goes on
//   only past a file it cannot read, which it shows as one without
//   matches, and ends at any other);
// - a full disk, under the script's output or under a database, or memory
//   that runs out anywhere: the run stops with the reason and shows
//   nothing;
// - too few descriptors, processes or threads for perl (or descriptors for
//   the run's own output file and database): fewer at once, down to one; a
//   shortage the rest of the program causes for a moment is waited out;
//   only when not even one starts, or one would leave the run and the
//   windows no descriptors of their own, the run stops naming the reason;
//   Cancel meanwhile is a Cancel.
class FilePipeline {
public:
    struct Plan {
        // Whether each file gets the values of the corpus header fields;
        // without them the file is only opened, which tells whether perl
        // can read it.
        bool headerValues = false;
        // The script's arguments after the corpus file (and its output
        // file), from the settings as they stand when the file's turn
        // comes: a setting committed during the run applies from the next
        // file on.
        std::function<std::vector<std::string>(const class_wnd_main_prefs&)> arguments;
        // False: the script prints its result instead of writing an output file.
        bool outputFile = true;
        // The sample runs sample whatever the sampling box says, and ask
        // whether the sample is complete only after a file, so they take
        // at least one.
        bool alwaysSample = false;
        // False (the sample runs): a file that cannot be read gets its
        // message and is loaded as one that gave no output (perl never saw
        // it), and any other failure of a file ends the run.
        bool perFileFailures = true;
        // Set (type/token): a pattern perl cannot compile fails the file,
        // with this text and perl's message; else it ends the run.
        std::string patternFailsFile;
        // What a stop says first ("The search stopped") and what the script
        // was writing when the disk filled up ("the search output").
        std::string stopped;
        std::string outputName;
        // Whether a stop withholds results the run would otherwise show.
        bool showsResults = true;
        // What a stop says in their place when it comes before a file was
        // loaded ("No file was searched."): there are no results to call
        // incomplete. Empty: the same words as any other stop.
        std::string noFileLoaded;
        std::string perl = "perl";
        std::chrono::milliseconds timeout = kPerFileTimeout;
        // How many files perl works on at once, ahead of the loading; 0:
        // one per core. What a run loads is the same whatever it is.
        std::size_t filesAtOnce = 0;
    };

    // One file's turn, on the run's thread.
    struct Turn {
        std::size_t position;
        const std::string& name;            // as listed
        const std::string& path;            // the corpus folder and the name
        const ChildPool::Outcome& outcome;  // ran false: perl never saw the file (a sample's unreadable file)
        const class_wnd_main_prefs& prefs;  // the settings as read for this file
        Encoding corpus;

        // Its header values, one per token.
        const std::vector<std::string>& values() const { return outcome.values; }
        // What perl printed.
        const std::string& printed() const { return outcome.result.out; }
    };
    using Load = std::function<void(const Turn&)>;
    // The message-window text for a file that failed: its name and the
    // corpus folder in UTF-8, and the failure.
    using FileError =
        std::function<std::string(const std::string& name, const std::string& folder, const std::exception& failure)>;

    // Where the time went, for the benchmark.
    struct Timing {
        double waitingSeconds = 0;   // the run waiting for the next file's outcome
        double preparingSeconds = 0; // header values and checks, on the pool's threads
    };

    // cancel: the run's flag, which kills the children at once; the host's
    // when not given.
    FilePipeline(RunHost& host, ProgressHost& progress, Plan plan, const std::atomic<bool>* cancel = nullptr);
    ~FilePipeline();
    FilePipeline(const FilePipeline&) = delete;
    FilePipeline& operator=(const FilePipeline&) = delete;

    // The corpus folder's entries, by the file-list script; Cancel stops
    // the listing. Shuffled when the run samples.
    void listFolder();
    // The files the user chose (the concordance's selection), shuffled by
    // shuffle when the run samples.
    void takeFiles(std::vector<std::string> names,
                   const std::function<void(std::vector<std::string>&)>& shuffle = {});
    const std::vector<std::string>& files() const { return m_files; }

    // The corpus header tokens, in UTF-8, when the plan asks for header
    // values (none otherwise).
    const std::vector<std::string>& headerTokens() const { return m_tokens; }

    // Opens the progress window: its bar up to the last position, its
    // " of " label the sample size when sampling, else the last position;
    // or the caption given.
    void openProgress();
    void openProgress(const std::string& ofCaption);
    bool progressOpen() const { return m_progressOpen; }
    void closeProgress();

    // Writes the run's script from its template.
    void writeScript(std::string_view templateText);

    // Every file in list order until the last, Cancel or a complete
    // sample. A file's failure gets its message (fileError) and the run
    // goes on (see perFileFailures); anything else ends the loop by a
    // throw, no perl left behind.
    void forEachFile(const Load& load, const FileError& fileError);

    // The output file of the file at its turn, for the loading step. A
    // failure to read is the file's; too few descriptors (a
    // ResourceShortage, which a loading step may also throw for its
    // database) make the children fewer and the file is loaded anew.
    std::FILE* openOutput(const Turn& turn);
    std::string readOutput(const Turn& turn);

    // Stops the run for a reason that the run's words frame (StopReason):
    // a full disk or memory, or no perl at all.
    [[noreturn]] void stop(const std::string& why) const;

    // The one answer to a failure that ends a run: the message box (a
    // pattern perl cannot compile, a stop with its own text, else
    // otherBox), the reason in the message window where there is one, the
    // progress window closed. Returns true for a stop.
    bool endWithFailure(std::exception_ptr failure, std::string_view otherBox);

    // The line a script writes on standard error, once, when perl stopped
    // a repeated group of a user's pattern at its limit of repeats.
    static constexpr const char* kRepeatLimitMarker = "tavelin-repeat-limit";
    static bool repeatLimitReached(const ProcessResult& result);

    const Timing& timing() const { return m_timing; }

    // The files whose loading step has finished.
    std::size_t filesLoaded() const { return m_filesLoaded; }

    // The corpus encoding of the file whose turn it is (or was last): what
    // perl says about a file may quote its bytes.
    Encoding turnCorpus() const { return m_turnCorpus; }

private:
    struct FileSettings {
        std::vector<std::string> arguments;
        Encoding corpus = Encoding::MacRoman;
        bool operator==(const FileSettings&) const = default;
    };

    std::string stopText(const std::string& why) const;
    bool sampling(const class_wnd_main_prefs& prefs) const;
    std::size_t filesWanted(const class_wnd_main_prefs& prefs, std::size_t position) const;
    void startAhead(std::size_t position, const FileSettings& settings);
    std::optional<std::vector<std::string>> prepare(std::size_t position, ChildPool::Outcome& outcome,
                                                    const FileSettings& settings) const;
    void check(const Turn& turn) const;
    bool cancelRaised() const;
    // Loads the file, again after a shortage once there is room; false when
    // Cancel came while the run waited for it.
    bool loadWhileShort(const Load& load, const Turn& turn);

    RunHost& m_host;
    ProgressHost& m_progress;
    Plan m_plan;
    const std::atomic<bool>* m_cancel;
    std::vector<std::string> m_tokens;
    headerRules::ValueLookup m_lookup;
    std::string m_folder;       // st_path: the corpus folder and "/"
    std::string m_searchFolder; // the corpus folder as the per-file message names it
    std::vector<std::string> m_files;
    std::string m_script;
    std::vector<std::string> m_outputs;
    bool m_progressOpen = false;
    std::size_t m_filesLoaded = 0;
    Timing m_timing;

    // What a sample loads for a file it cannot read.
    const ChildPool::Outcome m_unread;

    std::optional<ChildPool> m_ahead;
    FileSettings m_aheadSettings;
    // Perl has started for a file of this run: the system can run it.
    bool m_childStarted = false;
    Encoding m_turnCorpus = Encoding::MacRoman;
};
