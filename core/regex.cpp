#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/regex.h"

#include "core/casepolicy.h"

#include <pcre2.h>

#include <cstdint>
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

// Any outcome of a match other than a match or "no match", memory the
// engine could not get among them.
[[noreturn]] void throwLimit(int rc, std::size_t subjectSize)
{
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(rc, buffer, sizeof buffer);
    throw RegexLimit("The regular expression could not be matched against a text of " + std::to_string(subjectSize)
                     + " bytes: " + reinterpret_cast<const char*>(buffer));
}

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
    uint32_t options = 0;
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

std::string Regex::replaceAll(std::string_view source, std::string_view replacement) const
{
    const std::vector<ReplacementPart> parts = parseReplacement(replacement);
    pcre2_match_data* matchData = threadMatchData(m_impl->groups);
    std::string out;
    std::size_t copied = 0;
    std::size_t position = 0;
    uint32_t flags = 0;
    while (position <= source.size()) {
        const int rc = match(m_impl->code, source, position, flags, matchData);
        if (rc == PCRE2_ERROR_NOMATCH && flags != 0) {
            // An empty match stood here: step over one byte, as Perl does.
            if (position >= source.size())
                break;
            ++position;
            flags = 0;
            continue;
        }
        if (rc < 0)
            break;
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
