/*
 * Works out sets of Unicode code points by asking PCRE2 and a perl child instead of keeping tables
 * of its own, and writes sets back out as PCRE2 pattern text. A class body is matched in runs over
 * one string holding every code point in order, and each run becomes one range. Case partners come
 * from the C.UTF-8 locale and character names from perl. The set functions keep a set as ranges
 * sorted by low end, disjoint and free of surrogates, and most of them rely on their input having
 * that form. Costly results are built once in function statics, or cached per key under a mutex.
 * Utf8Graph turns a set into byte patterns for its UTF-8 forms, and joinedInOneCluster probes
 * PCRE2's \X to sort characters into the parts that clusterParts hands out.
 */
#include "core/pattern/codepoints.h"

#include "core/pattern/patternpiece.h"
#include "core/process.h"
#include "core/pattern/utf8forms.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
// PCRE2 needs the code unit width before pcre2.h is included; 8 picks the library that reads UTF-8
// held in std::string bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <chrono>
#include <clocale>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <unordered_map>
#include <wctype.h>

namespace {

// Surrogates have no valid UTF-8 form, so they never appear in the probe texts and are cut out of
// every complement.
constexpr char32_t kSurrogatesFirst = 0xD800;
constexpr char32_t kSurrogatesLast = 0xDFFF;

void appendUtf8(std::string& out, char32_t code)
{
    utf8Forms::append(out, code);
}

// Every code point but the surrogates, in order, as UTF-8: a class matched
// over it in runs gives the ranges of the class in one pass.
const std::string& everyCharacter()
{
    static const std::string text = [] {
        std::string all;
        // Four bytes is the longest UTF-8 form, so this is an upper bound and the string never
        // reallocates while it is built.
        all.reserve(4 * 0x110000);
        for (char32_t code = 0; code <= codePoints::kLast; ++code) {
            if (code < kSurrogatesFirst || code > kSurrogatesLast)
                appendUtf8(all, code);
        }
        return all;
    }();
    return text;
}

char32_t codeAt(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Fast path: an ASCII byte is its own code point. Anything else is decoded from its lead byte
    // on.
    if (lead < 0x80)
        return lead;
    return utf8CharacterAt(text, at)->code;
}

// The start of the character that ends just before end.
std::size_t lastCharacterBefore(const std::string& text, std::size_t end)
{
    // Steps back over continuation bytes (10xxxxxx) to the lead byte. For "aé" (61 C3 A9) and end
    // 3, at goes from 2 (A9) to 1 (C3) and stops there.
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

std::optional<CodePoints> enumerated(std::string_view body, bool unicodeRules)
{
    // Because everyCharacter lists code points in rising order, each maximal match of "[body]+" is
    // one contiguous range of the class. A body that PCRE2 rejects yields nullopt, and ofClass
    // caches that as well.
    const std::string pattern = "[" + std::string(body) + "]+";
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | (unicodeRules ? PCRE2_UCP : 0u), &error, &offset, nullptr),
        pcre2_code_free);
    if (!code)
        return std::nullopt;
    // The result is ignored: pcre2_match still works through the interpreter if JIT compiling
    // fails.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    // By ASCII's rules only ASCII is asked about.
    const std::string& text = everyCharacter();
    // The first 0x80 bytes of the text are exactly U+0000..U+007F, one byte each.
    const std::size_t length = unicodeRules ? text.size() : 0x80;
    CodePoints set;
    PCRE2_SIZE from = 0;
    while (from < length) {
        // PCRE2_NO_UTF_CHECK is allowed because the text was built by the UTF-8 encoder. Each
        // search starts where the last match ended, so the ranges come out in rising order.
        const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), length, from,
                                   PCRE2_NO_UTF_CHECK, data.get(), nullptr);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        // "+" never matches empty; the guard still keeps the loop from spinning at one offset.
        if (ovector[1] <= ovector[0])
            break;
        // The low end decodes the first character of the match and the high end decodes the last
        // one. A match of "abc" gives {U+0061, U+0063}.
        CodePointRange range{codeAt(text, ovector[0]), codeAt(text, lastCharacterBefore(text, ovector[1]))};
        // A run across the surrogates, which the text leaves out, is two.
        if (range.low < kSurrogatesFirst && range.high > kSurrogatesLast) {
            // For example, a class of every character gives one run 0..10FFFF here. It is stored
            // as {0..D7FF} and then {E000..10FFFF}.
            set.push_back({range.low, kSurrogatesFirst - 1});
            range.low = kSurrogatesLast + 1;
        }
        set.push_back(range);
        from = ovector[1];
    }
    // unionOf with an empty set merges touching ranges. It keeps the surrogate split, since E000
    // is more than D7FF + 1.
    return codePoints::unionOf(set, {});
}

// Case partners: code points joined by their simple upper and lower case
// mappings in the C.UTF-8 locale. The Turkish dotted and dotless i stay
// apart from "i" and "I", as they do in a Perl or PCRE2 pattern that
// ignores case.
struct CaseGroups {
    // Maps a code point to its index in groups. Code points with no case mapping are absent.
    std::unordered_map<char32_t, std::size_t> groupOf;
    std::vector<std::vector<char32_t>> groups;
};

const CaseGroups& caseGroups()
{
    static const CaseGroups built = [] {
        // If the locale cannot be made, the loop below never runs and there are no groups, so
        // withCasePartners adds nothing.
        const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        std::unordered_map<char32_t, char32_t> parent;
        // Union-find without path compression: follows parent links until a code point is its own
        // parent or has no entry.
        const auto root = [&](char32_t code) {
            while (true) {
                const auto found = parent.find(code);
                if (found == parent.end() || found->second == code)
                    return code;
                code = found->second;
            }
        };
        const auto join = [&](char32_t a, char32_t b) {
            parent.emplace(a, a);
            parent.emplace(b, b);
            const char32_t ra = root(a);
            const char32_t rb = root(b);
            if (ra != rb)
                parent[std::max(ra, rb)] = std::min(ra, rb);
        };
        for (char32_t code = 0; code <= codePoints::kLast && locale; ++code) {
            // U+0130 and U+0131 are skipped both as sources and as mapping targets, so they never
            // join a group.
            if (code == 0x130 || code == 0x131 || (code >= kSurrogatesFirst && code <= kSurrogatesLast))
                continue;
            const auto wide = static_cast<wint_t>(code);
            const auto upper = static_cast<char32_t>(towupper_l(wide, locale));
            const auto lower = static_cast<char32_t>(towlower_l(wide, locale));
            if (upper != code && upper != 0x130 && upper != 0x131)
                join(code, upper);
            if (lower != code && lower != 0x130 && lower != 0x131)
                join(code, lower);
        }
        if (locale)
            freelocale(locale);
        CaseGroups groups;
        std::map<char32_t, std::size_t> byRoot;
        std::vector<char32_t> codes;
        // Only code points that took part in some mapping are keys of parent; those are the only
        // ones grouped.
        for (const auto& [code, unused] : parent)
            codes.push_back(code);
        std::sort(codes.begin(), codes.end());
        for (const char32_t code : codes) {
            // Codes are visited in rising order, so groups are numbered by their smallest member
            // and list their members in rising order.
            const auto [at, added] = byRoot.emplace(root(code), groups.groups.size());
            if (added)
                groups.groups.emplace_back();
            groups.groups[at->second].push_back(code);
            groups.groupOf[code] = at->second;
        }
        return groups;
    }();
    return built;
}

// The short name of a general category from a long one that perl knows,
// read loosely ("uppercaseletter"); with shortToo, a short name too ("lu",
// "l&"), as perl takes either after "gc=".
std::optional<std::string> shortCategory(const std::string& loose, bool shortToo)
{
    // Keys are loose forms, lower case with no separators. Values are PCRE2's short category
    // names.
    static const std::map<std::string, std::string, std::less<>> kLong = {
        {"letter", "L"}, {"casedletter", "LC"}, {"uppercaseletter", "Lu"}, {"lowercaseletter", "Ll"},
        {"titlecaseletter", "Lt"}, {"modifierletter", "Lm"}, {"otherletter", "Lo"}, {"mark", "M"},
        {"combiningmark", "M"}, {"nonspacingmark", "Mn"}, {"spacingmark", "Mc"}, {"enclosingmark", "Me"},
        {"number", "N"}, {"decimalnumber", "Nd"}, {"digit", "Nd"}, {"letternumber", "Nl"}, {"othernumber", "No"},
        {"punctuation", "P"}, {"punct", "P"}, {"connectorpunctuation", "Pc"}, {"dashpunctuation", "Pd"},
        {"openpunctuation", "Ps"}, {"closepunctuation", "Pe"}, {"initialpunctuation", "Pi"},
        {"finalpunctuation", "Pf"}, {"otherpunctuation", "Po"}, {"symbol", "S"}, {"mathsymbol", "Sm"},
        {"currencysymbol", "Sc"}, {"modifiersymbol", "Sk"}, {"othersymbol", "So"}, {"separator", "Z"},
        {"spaceseparator", "Zs"}, {"lineseparator", "Zl"}, {"paragraphseparator", "Zp"}, {"other", "C"},
        {"control", "Cc"}, {"cntrl", "Cc"}, {"format", "Cf"}, {"surrogate", "Cs"}, {"privateuse", "Co"},
        {"unassigned", "Cn"},
    };
    static constexpr std::string_view kShort[] = {
        "l", "lc", "l&", "l_", "lu", "ll", "lt", "lm", "lo", "m", "mn", "mc", "me", "n", "nd", "nl", "no", "p", "pc",
        "pd", "ps", "pe", "pi", "pf", "po", "s", "sm", "sc", "sk", "so", "z", "zs", "zl", "zp", "c", "cc", "cf",
        "cs", "co", "cn",
    };
    const auto found = kLong.find(loose);
    if (found != kLong.end())
        return found->second;
    // A short name comes back as given, in lower case, not mapped to the capitalised form.
    if (shortToo && std::find(std::begin(kShort), std::end(kShort), loose) != std::end(kShort))
        return loose;
    return std::nullopt;
}

// The POSIX classes perl knows in a class ("[:alpha:]"), by name, each with
// its characters by Unicode's rules as a class body PCRE2 reads; "print" is
// worked out from two others. Every reader of the names takes them from
// here: the pattern reader, the properties that name them ("XPosixAlpha",
// "PosixAlpha") and the classes written for the corpus.
constexpr std::pair<std::string_view, std::string_view> kPosixClasses[] = {
    {"alpha", "\\p{Alphabetic}"},
    {"alnum", "\\p{Alphabetic}\\p{Nd}"},
    {"blank", "\\p{Zs}\\t"},
    {"cntrl", "\\p{Cc}"},
    {"digit", "\\p{Nd}"},
    {"graph", "^\\p{White_Space}\\p{Cc}\\p{Cs}\\p{Cn}"},
    {"lower", "\\p{Lowercase}"},
    {"upper", "\\p{Uppercase}"},
    {"punct", "\\p{P}!-/:-@\\[-`{-~"},
    {"space", "\\p{White_Space}"},
    {"word", "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}"},
    {"xdigit", "0-9A-Fa-f\\x{FF10}-\\x{FF19}\\x{FF21}-\\x{FF26}\\x{FF41}-\\x{FF46}"},
    {"print", ""},
    {"ascii", "\\x00-\\x7F"},
};

std::optional<std::string_view> posixBody(std::string_view name)
{
    // Exact, case-sensitive match on the short name; the first entry with that name wins.
    for (const auto& [known, body] : kPosixClasses) {
        if (known == name)
            return body;
    }
    return std::nullopt;
}

// Perl's names of its own, read loosely: the POSIX classes as properties
// ("XPosixAlpha", "Alnum" and the like for the Unicode class, "PosixAlpha"
// for its ASCII part), and a few more ("Title", "Assigned").
std::optional<CodePoints> perlOwnName(const std::string& loose)
{
    static const std::map<std::string, std::string, std::less<>> kOthers = {
        {"alnum", "xposixalnum"}, {"blank", "xposixblank"}, {"graph", "xposixgraph"}, {"print", "xposixprint"},
        {"xdigit", "xposixxdigit"}, {"word", "xposixword"}, {"spaceperl", "xposixspace"},
        {"perlspace", "posixspace"}, {"perlword", "posixword"},
        {"title", "\\p{Lt}"}, {"titlecase", "\\p{Lt}"}, {"assigned", "^\\p{Cn}"}, {"all", "\\p{Any}"},
    };
    std::string name = loose;
    if (const auto other = kOthers.find(loose); other != kOthers.end()) {
        // A value starting with a backslash or "^" is a class body used at once. Any other value
        // is a name that goes on through the posix/xposix reading below.
        if (other->second.front() == '\\' || other->second.front() == '^')
            return codePoints::ofUnicodeClass(other->second);
        name = other->second;
    }
    // For example, "posixalpha" gives "alpha" cut to U+0000..U+007F, and "perlspace" becomes
    // "posixspace", the ASCII part of "space". "xposix" does not match the "posix" test, because
    // it starts with "x".
    const bool ascii = name.compare(0, 5, "posix") == 0;
    if (ascii)
        name = name.substr(5);
    else if (name.compare(0, 6, "xposix") == 0)
        name = name.substr(6);
    else
        return std::nullopt;
    // ASCII has no "Posix" name of its own.
    const std::optional<CodePoints> set = name == "ascii" ? std::nullopt : codePoints::ofPosixClass(name);
    if (!set)
        return std::nullopt;
    return ascii ? codePoints::within(*set, 0, 0x7F) : *set;
}

// Common or Inherited ("zyyy" or "zinh", read loosely) as perl reads the
// script named alone or after "scx=": the characters of that script that
// no other script uses. PCRE2's "scx:" keeps the script's characters that
// others use too (U+060C, the Arabic comma, is Common to it), so those of
// every other script's extensions are taken out.
std::optional<CodePoints> sharedScript(const std::string& loose)
{
    std::string script = loose;
    // Every prefix is tried in turn on what remains, so at most one is stripped from a usual name.
    for (const std::string_view prefix : {"scx=", "scx:", "scriptextensions=", "scriptextensions:"}) {
        if (script.compare(0, prefix.size(), prefix) == 0)
            script = script.substr(prefix.size());
    }
    if (script == "common")
        script = "zyyy";
    else if (script == "inherited" || script == "qaai")
        script = "zinh";
    if (script != "zyyy" && script != "zinh")
        return std::nullopt;
    // Four letters and a space per script, read with a stride of 5 below; the last code has no
    // trailing space.
    static constexpr std::string_view kOtherScripts =
        "Adlm Aghb Ahom Arab Armi Armn Avst Bali Bamu Bass Batk Beng Bhks Bopo Brah Brai Bugi Buhd Cakm Cans Cari "
        "Cham Cher Chrs Copt Cpmn Cprt Cyrl Deva Diak Dogr Dsrt Dupl Egyp Elba Elym Ethi Geor Glag Gong Gonm Goth "
        "Gran Grek Gujr Guru Hang Hani Hano Hatr Hebr Hira Hluw Hmng Hmnp Hung Ital Java Kali Kana Khar Khmr Khoj "
        "Kits Knda Kthi Lana Laoo Latn Lepc Limb Lina Linb Lisu Lyci Lydi Mahj Maka Mand Mani Marc Medf Mend Merc "
        "Mero Mlym Modi Mong Mroo Mtei Mult Mymr Nand Narb Nbat Newa Nkoo Nshu Ogam Olck Orkh Orya Osge Osma Ougr "
        "Palm Pauc Perm Phag Phli Phlp Phnx Plrd Prti Rjng Rohg Runr Samr Sarb Saur Sgnw Shaw Shrd Sidd Sind Sinh "
        "Sogd Sogo Sora Soyo Sund Sylo Syrc Tagb Takr Tale Talu Taml Tang Tavt Telu Tfng Tglg Thaa Thai Tibt Tirh "
        "Tnsa Toto Ugar Vaii Vith Wara Wcho Xpeo Xsux Yezi Yiii Zanb";
    // Built once: the union of every other script's extensions. If PCRE2 rejects the body, every
    // call here returns nullopt.
    static const std::optional<CodePoints> others = [] {
        std::string body;
        for (std::size_t at = 0; at < kOtherScripts.size(); at += 5)
            body += "\\p{scx:" + std::string(kOtherScripts.substr(at, 4)) + "}";
        return codePoints::ofUnicodeClass(body);
    }();
    const std::optional<CodePoints> own = codePoints::ofUnicodeClass("\\p{sc:" + script + "}");
    if (!own || !others)
        return std::nullopt;
    // Set difference written with complements: own minus others equals not(not own, or others).
    return codePoints::complementOf(codePoints::unionOf(codePoints::complementOf(*own), *others));
}

// A class of bytes, or the byte alone.
std::string byteClass(const std::vector<std::pair<unsigned, unsigned>>& ranges)
{
    const auto hex = [](unsigned byte) { return codePoints::byteEscape(static_cast<unsigned char>(byte)); };
    // A single one-byte range comes back bare. Otherwise the result is bracketed, so
    // {(80,82),(85,85)} gives "[\x80-\x82\x85]".
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second)
        return hex(ranges[0].first);
    std::string written = "[";
    for (const auto& [low, high] : ranges)
        written += low == high ? hex(low) : hex(low) + "-" + hex(high);
    return written + "]";
}

// The UTF-8 forms of a set as a graph of byte ranges in which equal
// continuations are one node, so that lead bytes sharing them are written
// once.
class Utf8Graph {
public:
    explicit Utf8Graph(const CodePoints& set) : m_set(set)
    {
        // Node 0 has no edges and stands for a completed form. m_full[r] is the node that takes
        // any r continuation bytes (80..BF), chained down to node 0.
        m_nodes.push_back({}); // the end
        m_full.push_back(0);
        for (int remaining = 1; remaining <= 3; ++remaining)
            m_full.push_back(intern({{0x80, 0xBF, m_full.back()}}));
    }

    // The forms of the characters from first to last, all of length bytes.
    std::string forms(char32_t first, char32_t last, int length)
    {
        // For each lead byte, low is the first code point it can start. With length 2, lead C3
        // covers U+00C0..U+00FF. Leads C0 and C1 only cover below U+0080, so clipping to first
        // drops them, as it drops F5..F7 above kLast for length 4.
        const unsigned leadFirst = length == 2 ? 0xC0 : length == 3 ? 0xE0 : 0xF0;
        const unsigned leadLast = length == 2 ? 0xDF : length == 3 ? 0xEF : 0xF7;
        const int shift = 6 * (length - 1);
        std::vector<Edge> edges;
        for (unsigned lead = leadFirst; lead <= leadLast; ++lead) {
            const char32_t low = static_cast<char32_t>(lead - leadFirst) << shift;
            const char32_t high = low + (char32_t(1) << shift) - 1;
            const int child = below(std::max(low, first), std::min(high, last), low, length - 1);
            if (child >= 0)
                addEdge(edges, lead, child);
        }
        // Empty means the set has no member of this length.
        if (edges.empty())
            return {};
        return written(edges, true);
    }

private:
    struct Edge {
        unsigned low;
        unsigned high;
        int child;
        bool operator<(const Edge& other) const
        {
            return std::tie(low, high, child) < std::tie(other.low, other.high, other.child);
        }
    };

    static void addEdge(std::vector<Edge>& edges, unsigned byte, int child)
    {
        // Coalesces runs of consecutive bytes that lead to the same node into one edge.
        if (!edges.empty() && edges.back().child == child && edges.back().high + 1 == byte)
            edges.back().high = byte;
        else
            edges.push_back({byte, byte, child});
    }

    int intern(std::vector<Edge> edges)
    {
        // Identical edge lists get one node id, which lets different lead bytes share a
        // continuation.
        const auto [at, added] = m_ids.emplace(edges, static_cast<int>(m_nodes.size()));
        if (added)
            m_nodes.push_back(std::move(edges));
        return at->second;
    }

    // The node for the characters of the set from first to last, whose
    // forms share the bytes before the remaining ones (their code points
    // start at base); -1 when the set has none of them.
    int below(char32_t first, char32_t last, char32_t base, int remaining)
    {
        if (first > last)
            return -1;
        const CodePoints part = codePoints::within(m_set, first, last);
        if (part.empty())
            return -1;
        if (remaining == 0)
            return 0;
        const char32_t span = char32_t(1) << (6 * remaining);
        // A range covering every code point under this prefix is the shared "any r continuation
        // bytes" node.
        if (part.size() == 1 && part[0].low == base && part[0].high == base + span - 1)
            return m_full[static_cast<std::size_t>(remaining)];
        const int shift = 6 * (remaining - 1);
        std::vector<Edge> edges;
        for (unsigned byte = 0x80; byte <= 0xBF; ++byte) {
            // Continuation byte b adds (b - 80) << shift to the base. With base U+00C0 (lead C3),
            // byte A9 gives U+00E9, whose child is the end node when remaining is 1.
            const char32_t low = base + (static_cast<char32_t>(byte - 0x80) << shift);
            const char32_t high = low + (char32_t(1) << shift) - 1;
            const int child = below(std::max(low, first), std::min(high, last), low, remaining - 1);
            if (child >= 0)
                addEdge(edges, byte, child);
        }
        return intern(std::move(edges));
    }

    std::string written(int node)
    {
        if (node == 0)
            return {};
        // Starts at 2 because a single full continuation is shorter as the plain class
        // "[\x80-\xBF]", which the general path below writes.
        for (std::size_t remaining = 2; remaining < m_full.size(); ++remaining) {
            if (m_full[remaining] == node)
                return "[\\x80-\\xBF]{" + std::to_string(remaining) + "}";
        }
        return written(m_nodes[static_cast<std::size_t>(node)], false);
    }

    // Edges to the same node share one class of their bytes.
    std::string written(const std::vector<Edge>& edges, bool top)
    {
        std::vector<int> order;
        // Edges are grouped by their target node, in the order of first appearance, so each target
        // appears once with one byte class.
        std::map<int, std::vector<std::pair<unsigned, unsigned>>> bytesTo;
        for (const Edge& edge : edges) {
            auto& bytes = bytesTo[edge.child];
            if (bytes.empty())
                order.push_back(edge.child);
            bytes.emplace_back(edge.low, edge.high);
        }
        std::string all;
        for (const int child : order) {
            if (!all.empty())
                all += "|";
            all += byteClass(bytesTo[child]) + written(child);
        }
        // Nested alternatives are wrapped in a non-capturing group so they bind to the bytes
        // before them. The top level is returned bare.
        return order.size() > 1 && !top ? "(?:" + all + ")" : all;
    }

    // Only a reference is held, so the graph must not outlive the set it was built from.
    const CodePoints& m_set;
    std::vector<std::vector<Edge>> m_nodes;
    std::map<std::vector<Edge>, int> m_ids;
    std::vector<int> m_full;
};

} // namespace

namespace codePoints {

std::string utf8Of(char32_t code)
{
    std::string bytes;
    appendUtf8(bytes, code);
    return bytes;
}

std::string byteEscape(unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Two upper-case hex digits: byte A9 gives "\xA9".
    return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

CodePoints unionOf(const CodePoints& a, const CodePoints& b)
{
    CodePoints all;
    all.reserve(a.size() + b.size());
    all.insert(all.end(), a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    // Sorting by low end lets one pass merge. Ranges that overlap or touch (low <= previous high +
    // 1) merge, so {5..9} and {10..12} become {5..12}.
    std::sort(all.begin(), all.end(), [](const CodePointRange& x, const CodePointRange& y) { return x.low < y.low; });
    CodePoints merged;
    for (const CodePointRange& range : all) {
        if (!merged.empty() && range.low <= merged.back().high + 1)
            merged.back().high = std::max(merged.back().high, range.high);
        else
            merged.push_back(range);
    }
    return merged;
}

CodePoints complementOf(const CodePoints& set)
{
    CodePoints rest;
    char32_t next = 0;
    bool more = true;
    // Expects sorted, disjoint input and collects the gaps between ranges. It stops once a range
    // reaches kLast, so there is nothing after it.
    for (const CodePointRange& range : set) {
        if (range.low > next)
            rest.push_back({next, range.low - 1});
        if (range.high >= kLast) {
            more = false;
            break;
        }
        next = range.high + 1;
    }
    if (more)
        rest.push_back({next, kLast});
    CodePoints withoutSurrogates;
    // The surrogates are removed from the result. For example, the complement of {0..40} is
    // {41..D7FF} and {E000..10FFFF}, and an empty set gives the same two ranges from 0.
    for (const CodePointRange& range : rest) {
        if (range.high < kSurrogatesFirst || range.low > kSurrogatesLast) {
            withoutSurrogates.push_back(range);
            continue;
        }
        if (range.low < kSurrogatesFirst)
            withoutSurrogates.push_back({range.low, kSurrogatesFirst - 1});
        if (range.high > kSurrogatesLast)
            withoutSurrogates.push_back({kSurrogatesLast + 1, range.high});
    }
    return withoutSurrogates;
}

CodePoints within(const CodePoints& set, char32_t first, char32_t last)
{
    CodePoints part;
    // Binary search for the first range whose high end is at least first; the ranges that follow
    // are clipped to [first, last].
    auto at = std::upper_bound(set.begin(), set.end(), first,
                               [](char32_t code, const CodePointRange& range) { return code < range.high + 1; });
    for (; at != set.end() && at->low <= last; ++at)
        part.push_back({std::max(at->low, first), std::min(at->high, last)});
    return part;
}

bool contains(const CodePoints& set, char32_t code)
{
    return !within(set, code, code).empty();
}

std::optional<CodePoints> ofUnicodeClass(std::string_view body)
{
    return ofClass(body, true);
}

std::optional<CodePoints> ofClass(std::string_view body, bool unicodeRules)
{
    static std::mutex guard;
    static std::map<std::string, std::optional<CodePoints>, std::less<>> known;
    // The rule prefix keeps the same body under ASCII and Unicode rules apart. A body that failed
    // is cached as nullopt too.
    const std::string key = (unicodeRules ? "u" : "a") + std::string(body);
    // The lock is held through enumerated, so concurrent first requests wait instead of probing
    // twice. Callers get a copy of the cached set.
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    return known.emplace(key, enumerated(body, unicodeRules)).first->second;
}

bool isPosixClassName(std::string_view name)
{
    return posixBody(name).has_value();
}

std::optional<CodePoints> ofPosixClass(std::string_view name)
{
    const std::optional<std::string_view> body = posixBody(name);
    if (!body)
        return std::nullopt;
    if (name == "print") {
        // What is graphic, and the blanks but the tab, a control.
        const CodePoints blanks = ofUnicodeClass(*posixBody("blank")).value_or(CodePoints{});
        // The blanks from U+0020 up drop the tab at U+0009. A body PCRE2 rejects counts as an
        // empty set here, not nullopt.
        return unionOf(ofUnicodeClass(*posixBody("graph")).value_or(CodePoints{}), within(blanks, 0x20, kLast));
    }
    return ofUnicodeClass(*body).value_or(CodePoints{});
}

std::optional<char32_t> ofCharacterName(std::string_view name)
{
    static std::mutex guard;
    static std::map<std::string, std::optional<char32_t>, std::less<>> known;
    const std::lock_guard<std::mutex> lock(guard);
    if (const auto found = known.find(name); found != known.end())
        return found->second;
    // The names "\\N{...}" takes in a pattern are charnames' ":full" and
    // ":short" ones; a named sequence is more than one character.
    static constexpr const char* kScript =
        "my $s = charnames::string_vianame($ARGV[0]);"
        "print sprintf('%X', ord $s) if defined $s && length $s == 1;";
    // Perl prints the hex code of a name that denotes exactly one character and prints nothing
    // otherwise. The child may run up to 20 seconds while this lock is held.
    const ProcessResult asked =
        runProcess({"perl", "-Mcharnames=:full,:short", "-e", kScript, std::string(name)}, std::chrono::seconds(20));
    std::optional<char32_t> code;
    // Only one to six hex digits are read, so stoul can neither throw nor exceed 24 bits.
    if (asked.succeeded() && !asked.out.empty() && asked.out.size() <= 6
        && std::all_of(asked.out.begin(), asked.out.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        code = static_cast<char32_t>(std::stoul(asked.out, nullptr, 16));
    // A value beyond kLast or a surrogate is rejected, because the sets never hold such code
    // points.
    if (code && (*code > kLast || (*code >= kSurrogatesFirst && *code <= kSurrogatesLast)))
        code.reset();
    // A perl that could not be asked is asked again next time.
    if (asked.succeeded())
        known.emplace(std::string(name), code);
    return code;
}

std::optional<CodePoints> ofPropertyName(std::string_view name)
{
    // The name goes into a class body: nothing there may end the escape.
    if (name.empty() || name.find_first_of("{}[]\\") != std::string_view::npos)
        return std::nullopt;
    // Loose form: spaces, tabs, underscores and hyphens dropped, the rest lower-cased.
    // "Uppercase_Letter" gives "uppercaseletter".
    std::string loose;
    for (const char c : name) {
        if (c != ' ' && c != '\t' && c != '_' && c != '-')
            loose += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> tries = {loose};
    // Also tried without a leading "is", so "IsAlpha" gives "isalpha" and "alpha".
    if (loose.size() > 2 && loose.compare(0, 2, "is") == 0)
        tries.push_back(loose.substr(2));
    // PCRE2's own names, which perl does not know.
    static constexpr std::string_view kPcre2Only[] = {"xan", "xps", "xsp", "xuc", "xwd"};
    if (std::any_of(tries.begin(), tries.end(), [](const std::string& one) {
            return std::find(std::begin(kPcre2Only), std::end(kPcre2Only), one) != std::end(kPcre2Only);
        }))
        return std::nullopt;
    // An underscore that ends "L" is part of the name to perl: "L_" (and
    // "gc=L_") is the cased letters, as "L&" is, where a loose reading
    // would make it every letter.
    const std::size_t last = name.find_last_not_of(" \t");
    if (last != std::string_view::npos && name[last] == '_' && (loose == "l" || loose == "gc=l"))
        return ofUnicodeClass("\\p{LC}");
    for (const std::string& one : tries) {
        if (auto shared = sharedScript(one))
            return shared;
    }
    // The name exactly as written is offered to PCRE2 first; the loose forms are tried only if
    // PCRE2 rejects it.
    if (auto known = ofUnicodeClass("\\p{" + std::string(name) + "}"))
        return known;
    for (const std::string& one : tries) {
        std::string body = one;
        const std::size_t equals = one.find_first_of("=:");
        // A bare name is first read as a long category, then as one of perl's own names. Any other
        // bare name is offered to PCRE2 in its loose form.
        if (equals == std::string::npos) {
            if (const auto category = shortCategory(one, false))
                body = *category;
            else if (auto own = perlOwnName(one))
                return own;
        } else {
            const std::string property = one.substr(0, equals);
            // Only general-category values are mapped to short names. The value of any other
            // property goes to PCRE2 as written in loose form.
            if (property == "gc" || property == "generalcategory" || property == "category") {
                const auto category = shortCategory(one.substr(equals + 1), true);
                if (!category)
                    continue;
                body = *category;
            }
        }
        if (auto known = ofUnicodeClass("\\p{" + body + "}"))
            return known;
    }
    return std::nullopt;
}

CodePoints widenedForCase(const CodePoints& set)
{
    static const auto named = [](const char* body) { return ofUnicodeClass(body).value_or(CodePoints{}); };
    static const CodePoints casedLetters = named("\\p{LC}");
    static const CodePoints cased = named("\\p{Cased}");
    static const CodePoints oneCase[] = {named("\\p{Lu}"), named("\\p{Ll}")};
    static const CodePoints eitherCase[] = {named("\\p{Lt}"), named("\\p{Uppercase}"), named("\\p{Lowercase}")};
    // The ASCII letters of one case ("\p{PosixUpper}") become both.
    if (set == CodePoints{{U'A', U'Z'}} || set == CodePoints{{U'a', U'z'}})
        return {{U'A', U'Z'}, {U'a', U'z'}};
    for (const CodePoints& letters : oneCase) {
        // Lu or Ll alone becomes every cased letter, \p{LC}.
        if (set == letters)
            return casedLetters;
    }
    for (const CodePoints& characters : eitherCase) {
        // Lt, Uppercase or Lowercase becomes every cased character, \p{Cased}.
        if (set == characters)
            return cased;
    }
    return set;
}

const CodePoints& wordCharacters()
{
    // Letters, decimal digits and marks, plus the ASCII word characters 0-9, A-Z, "_" and a-z,
    // merged into one sorted set.
    static const CodePoints word = unionOf(ofUnicodeClass("\\p{L}\\p{Nd}\\p{M}").value_or(CodePoints{}),
                                           {{U'0', U'9'}, {U'A', U'Z'}, {U'_', U'_'}, {U'a', U'z'}});
    return word;
}

CodePoints withCasePartners(const CodePoints& set)
{
    const CaseGroups& cases = caseGroups();
    CodePoints added;
    for (const auto& group : cases.groups) {
        // A group is added whole as soon as one of its members is in the set, so {a} becomes {A}
        // and {a} when the locale joins them.
        if (std::any_of(group.begin(), group.end(), [&](char32_t code) { return contains(set, code); })) {
            for (const char32_t code : group)
                added.push_back({code, code});
        }
    }
    return unionOf(set, added);
}

char32_t characterOfByte(unsigned char byte, Encoding encoding)
{
    static const auto tables = [] {
        std::array<std::array<char32_t, 128>, 2> built{};
        const Encoding encodings[] = {Encoding::MacRoman, Encoding::WindowsAnsi};
        for (std::size_t e = 0; e < 2; ++e) {
            for (unsigned b = 0x80; b <= 0xFF; ++b) {
                // A high byte keeps its code only if it converts to exactly one character other
                // than U+FFFD; 0 marks a byte with no character.
                const std::string utf8 = toUtf8(std::string(1, static_cast<char>(b)), encodings[e]);
                const auto character = utf8CharacterAt(utf8, 0);
                built[e][b - 0x80] =
                    character && character->length == utf8.size() && character->code != 0xFFFD ? character->code : 0;
            }
        }
        return built;
    }();
    if (byte < 0x80)
        return byte;
    // High bytes of any other encoding map to 0, which every caller treats as no character.
    if (encoding != Encoding::MacRoman && encoding != Encoding::WindowsAnsi)
        return 0;
    return tables[encoding == Encoding::MacRoman ? 0 : 1][byte - 0x80];
}

std::array<std::string, 3> utf8FormsByLength(const CodePoints& set)
{
    Utf8Graph graph(set);
    // Only the two-, three- and four-byte forms are made; asciiMembers covers one-byte members. An
    // empty string means the set has none of that length.
    return {graph.forms(0x80, 0x7FF, 2), graph.forms(0x800, 0xFFFF, 3), graph.forms(0x10000, kLast, 4)};
}

std::vector<std::string> utf8Forms(const CodePoints& set)
{
    std::vector<std::string> forms;
    for (std::string& written : utf8FormsByLength(set)) {
        if (!written.empty())
            forms.push_back(std::move(written));
    }
    return forms;
}

std::string oneByteMembers(const CodePoints& set, Encoding encoding)
{
    std::vector<std::pair<unsigned, unsigned>> bytes;
    // The high bytes whose character in this encoding is in the set, merged into runs of
    // consecutive bytes.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const char32_t code = characterOfByte(static_cast<unsigned char>(byte), encoding);
        if (code == 0 || !contains(set, code))
            continue;
        if (!bytes.empty() && bytes.back().second + 1 == byte)
            bytes.back().second = byte;
        else
            bytes.emplace_back(byte, byte);
    }
    if (bytes.empty())
        return {};
    const std::string written = byteClass(bytes);
    // Brackets are stripped so the caller can put the members inside a class of its own. Bytes 80,
    // 81 and 83 give "\x80-\x81\x83", and a lone E9 gives "\xE9".
    return written.front() == '[' ? written.substr(1, written.size() - 2) : written;
}

std::string asciiMembers(const CodePoints& set)
{
    std::vector<std::pair<unsigned, unsigned>> bytes;
    // The set's ASCII part, already as ranges, so each range becomes one byte range.
    for (const CodePointRange& range : within(set, 0, 0x7F))
        bytes.emplace_back(range.low, range.high);
    if (bytes.empty())
        return {};
    const std::string written = byteClass(bytes);
    return written.front() == '[' ? written.substr(1, written.size() - 2) : written;
}

} // namespace codePoints

namespace {

// The characters c for which before + c + after is one extended grapheme
// cluster, as PCRE2 reads clusters by Unicode's rules (those perl's "\X"
// follows): each trial a line of its own, which the line ends keep apart.
// Every code point but the surrogates and the line ends is tried.
CodePoints joinedInOneCluster(std::string_view before, std::string_view after)
{
    // One line per tried code point, made of before, the code point, after and a line feed. starts
    // records where each line begins and which code point it tests.
    std::string lines;
    std::vector<std::pair<std::size_t, char32_t>> starts;
    lines.reserve(0x110000 * (before.size() + after.size() + 5));
    starts.reserve(0x110000);
    for (char32_t code = 0; code <= codePoints::kLast; ++code) {
        // CR and LF are skipped because they would split a trial line; surrogates are skipped
        // because they have no valid form.
        if ((code >= kSurrogatesFirst && code <= kSurrogatesLast) || code == U'\n' || code == U'\r')
            continue;
        starts.emplace_back(lines.size(), code);
        lines += before;
        appendUtf8(lines, code);
        lines += after;
        lines += '\n';
    }
    // The pattern matches a whole line only when the line is exactly one cluster.
    const std::string pattern = "(?m)^\\X$";
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error, &offset,
                      nullptr),
        pcre2_code_free);
    // A compile failure gives the empty set, so every part built from it is empty as well.
    if (!code)
        return {};
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    CodePoints set;
    std::size_t line = 0;
    PCRE2_SIZE from = 0;
    while (from < lines.size()) {
        const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(lines.data()), lines.size(), from,
                                   PCRE2_NO_UTF_CHECK, data.get(), nullptr);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        // Matches come in rising order, so one index walks the lines once to find the line a match
        // starts on.
        while (line < starts.size() && starts[line].first < ovector[0])
            ++line;
        if (line < starts.size() && starts[line].first == ovector[0]) {
            const char32_t joined = starts[line].second;
            // Ranges grow only over numerically consecutive code points, so the skipped CR never
            // lets U+000C and U+000E merge.
            if (!set.empty() && set.back().high + 1 == joined)
                set.back().high = joined;
            else
                set.push_back({joined, joined});
        }
        // One past the match end skips the line feed, since "$" matches just before it.
        from = ovector[1] + 1;
    }
    return set;
}

CodePoints without(const CodePoints& set, const CodePoints& taken)
{
    // Difference via complements: set minus taken equals not(not set, or taken). The result has no
    // surrogates.
    return codePoints::complementOf(codePoints::unionOf(codePoints::complementOf(set), taken));
}

CodePoints both(const CodePoints& a, const CodePoints& b)
{
    // Intersection by De Morgan: both({1..5}, {3..9}) gives not({0..2}, {6..}) = {3..5}.
    return codePoints::complementOf(codePoints::unionOf(codePoints::complementOf(a), codePoints::complementOf(b)));
}

} // namespace

namespace codePoints {

const ClusterParts& clusterParts()
{
    static const ClusterParts parts = [] {
        ClusterParts read;
        // A control stands alone: no mark joins it.
        read.control = unionOf(complementOf(joinedInOneCluster("", "\u0301")), {{U'\n', U'\n'}, {U'\r', U'\r'}});
        // Characters that join after "a": those that extend a cluster, the spacing marks and the
        // like.
        read.joining = joinedInOneCluster("a", "");
        // Characters that join before "a": those that prepend to a cluster.
        read.prepend = joinedInOneCluster("", "a");
        // An emoji, its marks, a joiner and an emoji are one: the marks
        // there are those that extend, not the spacing ones.
        read.extend = joinedInOneCluster("\U0001F600", "\u200D\U0001F600");
        // Characters that end a joiner sequence after an emoji, without those that would join
        // after anything.
        read.pictographic = without(joinedInOneCluster("\U0001F600\u200D", ""), read.joining);
        // Characters that pair with a regional indicator, again without those that join after
        // anything.
        read.regional = without(joinedInOneCluster("\U0001F1E6", ""), read.joining);
        // Hangul by what may follow a leading consonant (U+1100), a vowel
        // (U+1161) or a trailing consonant (U+11A8) in one syllable.
        const CodePoints beforeVowel = without(joinedInOneCluster("", "\u1161"), read.prepend);
        const CodePoints beforeTrailing = without(joinedInOneCluster("", "\u11A8"), read.prepend);
        // Leading consonants join before a vowel but not before a trailing consonant.
        read.hangulL = without(beforeVowel, beforeTrailing);
        // Joining before both leaves the vowels and the syllables that end in a vowel.
        const CodePoints vowelOrSyllable = both(beforeVowel, beforeTrailing);
        // Of those, only a vowel joins after another vowel; a vowel-ending syllable does not.
        read.hangulV = both(vowelOrSyllable, joinedInOneCluster("\u1161", ""));
        read.hangulLV = without(vowelOrSyllable, read.hangulV);
        // Joining before a trailing consonant but not before a vowel leaves the trailing
        // consonants and the syllables that end in one.
        const CodePoints trailingOrSyllable = without(beforeTrailing, beforeVowel);
        // Of those, only a trailing consonant joins after U+11A8; a full syllable does not, and
        // the rest of that set is the syllables.
        read.hangulT = both(trailingOrSyllable, joinedInOneCluster("\u11A8", ""));
        read.hangulLVT = without(trailingOrSyllable, read.hangulT);
        return read;
    }();
    return parts;
}

} // namespace codePoints
