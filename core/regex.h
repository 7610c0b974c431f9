#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// A match the engine gave up on (its match limit, its stack, the time a
// replace-all may take, the program's end): the text may well hold a match,
// so this is never to be read as "no match". The message names the limit,
// the engine's in its own words.
class RegexLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A compiled Perl-syntax regular expression over bytes (PCRE2, no UTF mode),
// with the program's one case rule. Compile once, use many times, from
// several threads at once.
class Regex {
public:
    struct Match {
        std::size_t start = 0;
        std::size_t end = 0;
    };

    // The compiled expression, or the engine's error text.
    static std::variant<Regex, std::string> compile(std::string_view pattern);

    // search, matches and replaceAll throw RegexLimit when the engine meets
    // a limit before it can tell whether there is a match.

    // Every match replaced by the replacement, in which "\1" and "$1" (any
    // group number) stand for a group and "\r", "\n", "\t" for CR, LF, TAB.
    // The engine's limits hold each start position, but a value of a million
    // characters has a million of them: the whole replace, every start
    // position together, may take timeLimit of this thread's processor time.
    std::string replaceAll(std::string_view source, std::string_view replacement,
                           std::chrono::milliseconds timeLimit = kReplaceTimeLimit) const;
    // Far above what any ordinary rewrite of the longest value takes, and
    // short enough that a window held by one does not pass for frozen.
    static constexpr std::chrono::milliseconds kReplaceTimeLimit{10000};
    std::optional<Match> search(std::string_view subject, std::size_t from = 0) const;
    bool matches(std::string_view subject) const { return search(subject).has_value(); }

    // The program is ending: every replaceAll under way, on any thread, or
    // started from now on throws RegexLimit within a moment, so that a
    // pattern on the window's thread cannot hold a termination signal off.
    // Safe in a signal handler.
    static void stopAllMatches() noexcept;
    // Replaces run again (tests, after stopAllMatches).
    static void allowMatches() noexcept;

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

private:
    struct Impl;
    explicit Regex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
