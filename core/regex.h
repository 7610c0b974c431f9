#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// A match the engine gave up on (its match limit, its stack): the text may
// well hold a match, so this is never to be read as "no match". The message
// names the limit in the engine's own words.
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
    std::string replaceAll(std::string_view source, std::string_view replacement) const;
    std::optional<Match> search(std::string_view subject, std::size_t from = 0) const;
    bool matches(std::string_view subject) const { return search(subject).has_value(); }

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

private:
    struct Impl;
    explicit Regex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
