#include "engine/headers.h"

#include "core/childpool.h"
#include "core/textsplit.h"
#include "engine/runerrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kFixedColumns[] = {"_rowid", "textname", "match", "posttext", "pretext", "words"};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A token as the lowercased file text holds it. The expression's caseless
// match covers ASCII letters only, so the token ">>\xC3\x89poca:" ("Época")
// would never meet the text's ">>\xC3\xA9poca:": its other characters are
// lowered here as the text's are. Its ASCII stays as written: lowering would
// turn an escape such as "\S" into "\s", and the caseless match already
// covers those letters.
std::string lowercaseBeyondAscii(std::string_view token)
{
    std::string out;
    out.reserve(token.size());
    std::size_t i = 0;
    while (i < token.size()) {
        std::size_t end = i;
        while (end < token.size() && static_cast<unsigned char>(token[end]) >= 0x80)
            ++end;
        if (end == i) {
            out += token[i++];
            continue;
        }
        out += lowercaseUtf8(token.substr(i, end - i));
        i = end;
    }
    return out;
}

Regex compiled(std::string_view pattern)
{
    auto result = Regex::compile(pattern);
    return std::move(std::get<Regex>(result));
}

// Blocks of the corpus file as the value lookup reads them: the memory a
// lookup needs is a block and the longest line, whatever the file's size.
constexpr std::size_t kBlockSize = 1 << 16;

// A corpus file that cannot be opened fails that file, unless the process
// has run out of descriptors or memory: that is no fault of the file, and
// the run gets the chance to go on with fewer files open at once. A file
// that nothing stands for any more (not even a link to nowhere) is gone,
// as the search says of it once perl has found it so: which of the two
// meets it first depends on how far the run has read ahead.
[[noreturn]] void openFailed(const std::string& path, int error)
{
    if (isResourceShortage(error))
        throw ResourceShortage(path + ": " + std::strerror(error), error);
    struct stat st {};
    if (error == ENOENT && ::lstat(path.c_str(), &st) != 0)
        throw FileFailure("the file is gone");
    throw FileFailure(std::string("cannot open the file: ") + std::strerror(error));
}

[[noreturn]] void notAFile(const struct stat& st)
{
    throw FileFailure(S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
}

} // namespace

namespace headerRules {

std::vector<std::string> tokens(std::string_view header_str)
{
    while (!header_str.empty() && (header_str.back() == '\n' || header_str.back() == '\r'))
        header_str.remove_suffix(1);
    if (header_str.empty())
        return {};
    const auto result = textSplit::splitAt(header_str, ' ');
    return {result.begin(), result.end()};
}

std::string columnName(std::string_view token)
{
    while (!token.empty() && token.front() == '>')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ':')
        token.remove_suffix(1);
    return std::string(token);
}

std::vector<std::string> columnNames(const std::vector<std::string>& tokenList)
{
    std::vector<std::string> names;
    const auto taken = [&](std::string_view name) {
        for (std::string_view fixed : kFixedColumns)
            if (equalIgnoringAsciiCase(name, fixed))
                return true;
        for (const std::string& earlier : names)
            if (equalIgnoringAsciiCase(name, earlier))
                return true;
        return false;
    };
    for (const std::string& token : tokenList) {
        std::string base = columnName(token);
        if (base.empty())
            base = "header";
        std::string name = base;
        for (int n = 2; taken(name); ++n)
            name = base + "_" + std::to_string(n);
        names.push_back(std::move(name));
    }
    return names;
}

ValueLookup::ValueLookup(const std::vector<std::string>& tokenList)
    : m_prefix(compiled("^>*[\\x21-\\xFF]+:"))
{
    for (const std::string& token : tokenList) {
        auto result = Regex::compile(lowercaseBeyondAscii(token) + "[\\x21-\\xFF ]+");
        Lookup lookup;
        lookup.token = token;
        if (auto* regex = std::get_if<Regex>(&result))
            lookup.regex = std::move(*regex);
        else
            lookup.error = std::get<std::string>(result);
        m_lookups.push_back(std::move(lookup));
    }
}

void ValueLookup::requireValidTokens() const
{
    for (const Lookup& lookup : m_lookups)
        if (!lookup.regex)
            throw HeaderFailure("The header field " + lookup.token + " is not a valid regular expression: " + lookup.error);
}

bool ValueLookup::scan(std::string_view lines, std::vector<std::optional<std::string>>& found) const
{
    bool complete = true;
    for (std::size_t i = 0; i < m_lookups.size(); ++i) {
        if (found[i])
            continue;
        std::optional<Regex::Match> match;
        try {
            match = m_lookups[i].regex->search(lines);
        } catch (const RegexLimit& limit) {
            throw HeaderFailure("The header field " + m_lookups[i].token + " is not a usable regular expression: "
                                + limit.what());
        }
        if (match)
            found[i] = m_prefix.replaceAll(lines.substr(match->start, match->end - match->start), "");
        else
            complete = false;
    }
    return complete;
}

std::vector<std::string> ValueLookup::finished(std::vector<std::optional<std::string>>& found)
{
    std::vector<std::string> values;
    values.reserve(found.size());
    for (auto& value : found)
        values.push_back(value ? std::move(*value) : std::string("NULL"));
    return values;
}

// A value never runs past the end of its line, so the text can be searched
// a run of whole lines at a time: the first match in the first run of lines
// that has one is the first match in the whole text. Converting and
// lowercasing work character by character, so doing them per run changes
// nothing either.
class ValueLookup::LineFeeder {
public:
    LineFeeder(const ValueLookup& lookup, Encoding corpus)
        : m_lookup(lookup), m_decoder(corpus), m_found(lookup.m_lookups.size())
    {
    }

    // False once every token has its value: the rest of the file cannot
    // change any of them. The first bytes wait until it is clear whether
    // they are a byte-order mark.
    bool feed(std::string_view bytes)
    {
        if (!m_fileStart)
            return decode(bytes);
        m_fileStart->append(bytes);
        if (m_fileStart->size() < kUtf8ByteOrderMark.size())
            return true;
        const std::optional<std::string> start = std::exchange(m_fileStart, std::nullopt);
        return decode(withoutByteOrderMark(*start));
    }

    std::vector<std::string> finish()
    {
        if (const std::optional<std::string> start = std::exchange(m_fileStart, std::nullopt))
            decode(*start);
        m_decoder.finish(m_text);
        if (!m_text.empty())
            m_lookup.scan(lowercaseUtf8(m_text), m_found);
        return finished(m_found);
    }

private:
    bool decode(std::string_view bytes)
    {
        m_decoder.append(bytes, m_text);
        const std::size_t end = m_text.rfind('\n');
        if (end == std::string::npos)
            return true;
        const bool complete = m_lookup.scan(lowercaseUtf8(std::string_view(m_text).substr(0, end + 1)), m_found);
        m_text.erase(0, end + 1);
        return !complete;
    }

    const ValueLookup& m_lookup;
    Utf8Decoder m_decoder;
    std::string m_text;
    std::vector<std::optional<std::string>> m_found;
    std::optional<std::string> m_fileStart{std::in_place};
};

std::vector<std::string> ValueLookup::values(std::string_view fileBytes, Encoding corpus) const
{
    if (m_lookups.empty())
        return {};
    requireValidTokens();
    LineFeeder feeder(*this, corpus);
    while (!fileBytes.empty()) {
        const std::string_view block = fileBytes.substr(0, kBlockSize);
        fileBytes.remove_prefix(block.size());
        if (!feeder.feed(block))
            break;
    }
    return feeder.finish();
}

std::vector<std::string> ValueLookup::valuesOfFile(const std::string& path, Encoding corpus) const
{
    requireValidTokens();
    // Opened without waiting: a pipe among the corpus files would otherwise
    // wait for a writer that never comes, and a device may never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        openFailed(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        throw FileFailure(std::string("cannot open the file: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        notAFile(st);

    if (m_lookups.empty())
        return {};
    LineFeeder feeder(*this, corpus);
    std::string block(kBlockSize, '\0');
    bool wanted = true;
    while (wanted) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got > 0) {
            wanted = feeder.feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            throw FileFailure(std::string("cannot read the file: ") + std::strerror(errno));
        }
    }
    return feeder.finish();
}

} // namespace headerRules
