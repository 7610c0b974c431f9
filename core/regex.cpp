#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.h"

#include "core/casepolicy.h"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {

// A replacement text taken apart once: literal runs and group references.
struct ReplacementPart {
    std::string literal;
    int group = -1; // -1: literal
};

std::vector<ReplacementPart> parseReplacement(std::string_view replacement)
{
    std::vector<ReplacementPart> parts;
    std::string literal;
    auto flush = [&] {
        if (!literal.empty()) {
            parts.push_back({literal, -1});
            literal.clear();
        }
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const bool escape = c == '\\' || c == '$';
        if (escape && i + 1 < replacement.size() && isDigit(replacement[i + 1])) {
            std::size_t j = i + 1;
            int group = 0;
            while (j < replacement.size() && isDigit(replacement[j]) && group < 100)
                group = group * 10 + (replacement[j++] - '0');
            flush();
            parts.push_back({{}, group});
            i = j - 1;
        } else if (c == '$' && i + 2 < replacement.size() && replacement[i + 1] == '{') {
            std::size_t j = i + 2;
            int group = 0;
            while (j < replacement.size() && isDigit(replacement[j]))
                group = group * 10 + (replacement[j++] - '0');
            if (j < replacement.size() && replacement[j] == '}' && j > i + 2) {
                flush();
                parts.push_back({{}, group});
                i = j;
            } else {
                literal += c;
            }
        } else if (c == '\\' && i + 1 < replacement.size()) {
            const char n = replacement[++i];
            switch (n) {
            case 'r': literal += '\r'; break;
            case 'n': literal += '\n'; break;
            case 't': literal += '\t'; break;
            default: literal += n; break;
            }
        } else {
            literal += c;
        }
    }
    flush();
    return parts;
}

// The calling thread's match offsets, with room for a pattern's groups:
// one buffer per thread serves every expression, so an expression can be
// used on several threads at once without a buffer made for each call.
pcre2_match_data* threadMatchData(std::uint32_t groups)
{
    thread_local std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(nullptr, pcre2_match_data_free);
    if (!data || pcre2_get_ovector_count(data.get()) < groups + 1) {
        data.reset(pcre2_match_data_create(groups + 1, nullptr));
        if (!data)
            throw std::bad_alloc();
    }
    return data.get();
}

// The JIT's own stack of 32 KiB ends a group repeated at each character
// after a few thousand characters, and the program's values (a context of
// many thousand words, a header value) are longer. The stack is reserved
// address space and only the part a match uses is ever touched; this size
// serves a repeated group over two million characters.
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 64 * 1024 * 1024;

// The calling thread's match context with its JIT stack: a JIT stack
// serves one match at a time, so each thread has its own.
pcre2_match_context* threadMatchContext()
{
    struct Context {
        pcre2_jit_stack* stack = nullptr;
        pcre2_match_context* context = nullptr;
        ~Context()
        {
            pcre2_match_context_free(context);
            pcre2_jit_stack_free(stack);
        }
    };
    thread_local Context data;
    if (!data.context) {
        data.context = pcre2_match_context_create(nullptr);
        if (!data.context)
            throw std::bad_alloc();
        // Without a stack of its own the JIT falls back to its 32 KiB, so a
        // failed reservation costs long values only, and they say so.
        data.stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (data.stack)
            pcre2_jit_stack_assign(data.context, nullptr, data.stack);
    }
    return data.context;
}

[[noreturn]] void throwLimit(std::size_t subjectSize, const std::string& limit)
{
    throw RegexLimit("The regular expression could not be matched against a text of " + std::to_string(subjectSize)
                     + " bytes: " + limit);
}

// Any outcome of a match other than a match or "no match", memory the
// engine could not get among them.
[[noreturn]] void throwLimit(int rc, std::size_t subjectSize)
{
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(rc, buffer, sizeof buffer);
    throwLimit(subjectSize, reinterpret_cast<const char*>(buffer));
}

std::atomic<bool> g_stopMatches{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The engine's limit for one start position, which a replace-all gives a
// single position as the engine itself would.
std::uint32_t engineMatchLimit()
{
    static const std::uint32_t limit = [] {
        std::uint32_t value = 0;
        pcre2_config(PCRE2_CONFIG_MATCHLIMIT, &value);
        return value > 0 ? value : 10000000u;
    }();
    return limit;
}

// A replace-all hands the engine a stretch of start positions at a time,
// each with an equal share of one position's limit, so that no single call
// does more work than one position may: between calls it can look at the
// clock and at the program's end. A stretch that meets its share is tried
// again in halves, down to one position with the whole limit, so every
// position still gets what the engine would give it. Stretches without a
// match grow, so that a long value without matches costs a few calls, but
// not past a length that met its share until many calls have gone well:
// growing straight back would repeat the lost work at every other call.
constexpr std::size_t kFirstStretch = 64;
constexpr std::size_t kLongestStretch = 65536;
constexpr int kCallsBeforeLongerStretches = 64;

class Stretch {
public:
    std::size_t length() const { return m_length; }

    // The last stretch of `positions` met its share.
    void tooLong(std::size_t positions)
    {
        m_length = std::max<std::size_t>(1, positions / 2);
        m_ceiling = m_length;
        m_callsWell = 0;
    }

    // The last stretch of `positions` held no match.
    void noMatch(std::size_t positions)
    {
        if (++m_callsWell >= kCallsBeforeLongerStretches) {
            m_ceiling = std::min(m_ceiling * 2, kLongestStretch);
            m_callsWell = 0;
        }
        m_length = std::min(positions * 2, m_ceiling);
    }

private:
    std::size_t m_length = kFirstStretch;
    std::size_t m_ceiling = kLongestStretch;
    int m_callsWell = 0;
};

// How often the processor clock is read: it costs a system call, and a
// rewrite with a match at every character makes millions of calls.
constexpr auto kClockLooksApart = std::chrono::milliseconds(10);

// The processor time this thread has used.
std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::string inSeconds(std::chrono::milliseconds limit)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(limit.count()) / 1000.0);
    return std::string(seconds) + (limit == std::chrono::seconds(1) ? " second" : " seconds");
}

// Ends a replace-all that has used its time or whose program is ending.
class ReplaceBound {
public:
    ReplaceBound(std::chrono::milliseconds limit, std::size_t subjectSize)
        : m_limit(limit), m_subjectSize(subjectSize), m_start(threadTime()), m_lastLook(std::chrono::steady_clock::now())
    {
    }

    void check()
    {
        if (g_stopMatches.load(std::memory_order_relaxed))
            throwLimit(m_subjectSize, "stopped because the program is ending");
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastLook < kClockLooksApart)
            return;
        m_lastLook = now;
        if (threadTime() - m_start > m_limit)
            throwLimit(m_subjectSize, "time limit of " + inSeconds(m_limit) + " exceeded");
    }

private:
    std::chrono::milliseconds m_limit;
    std::size_t m_subjectSize;
    std::chrono::nanoseconds m_start;
    std::chrono::steady_clock::time_point m_lastLook;
};

// The replace-all's limits on the thread's match context, which searches
// share: the defaults come back however the replace ends.
class StretchLimits {
public:
    explicit StretchLimits(pcre2_match_context* context) : m_context(context) {}
    ~StretchLimits()
    {
        pcre2_set_match_limit(m_context, engineMatchLimit());
        pcre2_set_offset_limit(m_context, PCRE2_UNSET);
    }
    StretchLimits(const StretchLimits&) = delete;
    StretchLimits& operator=(const StretchLimits&) = delete;

    // Start positions from..last, each with limit steps.
    void set(std::size_t last, std::uint32_t limit)
    {
        pcre2_set_offset_limit(m_context, last);
        pcre2_set_match_limit(m_context, limit);
    }

private:
    pcre2_match_context* m_context;
};

int match(const pcre2_code* code, std::string_view subject, std::size_t from, uint32_t flags, pcre2_match_data* data)
{
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, flags, data,
                               threadMatchContext());
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
        throwLimit(rc, subject.size());
    return rc;
}

} // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    std::uint32_t groups = 0;
    // Tried at the start offset only ("^", "\G"): a failure there ends a
    // replace-all, as it ends perl's.
    bool anchored = false;
    ~Impl()
    {
        pcre2_code_free(code);
    }
};

Regex::Regex(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::variant<Regex, std::string> Regex::compile(std::string_view pattern)
{
    // Lets a replace-all hand the engine a stretch of start positions at a
    // time; without an offset limit set, matching is as without it.
    uint32_t options = PCRE2_USE_OFFSET_LIMIT;
    if constexpr (casePolicy::kRegexIgnoresCase)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &errorCode, &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        return std::string(reinterpret_cast<const char*>(buffer)) + " at offset " + std::to_string(errorOffset);
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto impl = std::make_unique<Impl>();
    impl->code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &impl->groups);
    std::uint32_t allOptions = 0;
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &allOptions);
    impl->anchored = (allOptions & PCRE2_ANCHORED) != 0;
    return Regex(std::move(impl));
}

std::optional<Regex::Match> Regex::search(std::string_view subject, std::size_t from) const
{
    pcre2_match_data* matchData = threadMatchData(m_impl->groups);
    const int rc = match(m_impl->code, subject, from, 0, matchData);
    if (rc < 0)
        return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
    return Match{ovector[0], ovector[1]};
}

void Regex::stopAllMatches() noexcept
{
    g_stopMatches.store(true, std::memory_order_relaxed);
}

void Regex::allowMatches() noexcept
{
    g_stopMatches.store(false, std::memory_order_relaxed);
}

std::string Regex::replaceAll(std::string_view source, std::string_view replacement,
                              std::chrono::milliseconds timeLimit) const
{
    const std::vector<ReplacementPart> parts = parseReplacement(replacement);
    pcre2_match_data* matchData = threadMatchData(m_impl->groups);
    ReplaceBound bound(timeLimit, source.size());
    StretchLimits limits(threadMatchContext());
    std::string out;
    std::size_t copied = 0;
    std::size_t position = 0;
    Stretch stretch;
    uint32_t flags = 0;
    while (position <= source.size()) {
        bound.check();
        // After an empty match, and for an anchored pattern, one position.
        const std::size_t positions = flags != 0 || m_impl->anchored
            ? 1
            : std::min(stretch.length(), source.size() - position + 1);
        limits.set(position + positions - 1,
                   static_cast<std::uint32_t>(std::max<std::size_t>(1, engineMatchLimit() / positions)));
        const int rc = pcre2_match(m_impl->code, reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), position,
                                   flags, matchData, threadMatchContext());
        if (rc == PCRE2_ERROR_MATCHLIMIT && positions > 1) {
            stretch.tooLong(positions);
            continue;
        }
        if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
            throwLimit(rc, source.size());
        if (rc == PCRE2_ERROR_NOMATCH && flags != 0) {
            // An empty match stood here: step over one byte, as Perl does.
            if (position >= source.size())
                break;
            ++position;
            flags = 0;
            continue;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (m_impl->anchored)
                break;
            position += positions;
            stretch.noMatch(positions);
            continue;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
        const std::size_t start = ovector[0];
        const std::size_t end = ovector[1];
        out.append(source.substr(copied, start - copied));
        for (const ReplacementPart& part : parts) {
            if (part.group < 0) {
                out += part.literal;
            } else if (part.group < rc) {
                const PCRE2_SIZE gs = ovector[2 * part.group];
                const PCRE2_SIZE ge = ovector[2 * part.group + 1];
                if (gs != PCRE2_UNSET)
                    out.append(source.substr(gs, ge - gs));
            }
        }
        copied = end;
        position = end;
        flags = start == end ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    out.append(source.substr(copied));
    return out;
}
