#include "core/pattern/tagrewrite.h"

#include "core/pattern/patternpiece.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// The word/tag rewrite, one walk over the pattern as perl reads it. A
// level (the whole pattern, or the inside of a group) is cut into words at
// its blanks and its "|": each alternative of each word gets its tag. A
// group that holds a blank is a phrase: the words inside it get theirs,
// and it ends the words on either side. Any other group is part of the
// word it stands in, so "walk(s|ed)" takes one tag after the whole word.
class TagRewrite {
public:
    TagRewrite(std::string_view pattern, std::string_view separator)
        : m_pattern(pattern), m_pieces(readPattern(pattern)), m_separator(separator),
          m_separatorPieces(readPattern(separator)), m_wordCharacter("[^ " + std::string(separator) + "]")
    {
    }

    std::string rewritten()
    {
        level(0, m_pieces.size());
        return std::move(m_out);
    }

private:
    using Kind = PatternPiece::Kind;

    bool isBlank(std::size_t i) const
    {
        return m_pieces[i].kind == Kind::Character && m_pieces[i].text(m_pattern) == " ";
    }

    bool isQuantifier(std::size_t i) const { return i < m_pieces.size() && m_pieces[i].kind == Kind::Quantifier; }

    // One past the piece at i, a group taken whole through its ")".
    std::size_t after(std::size_t i) const
    {
        const PatternPiece& piece = m_pieces[i];
        return piece.kind == Kind::GroupOpen && piece.partner != PatternPiece::npos ? piece.partner + 1 : i + 1;
    }

    bool isLookBehind(std::size_t i) const
    {
        return m_pieces[i].isLookBehind() && m_pieces[i].partner != PatternPiece::npos;
    }

    bool isPhrase(std::size_t i) const
    {
        const PatternPiece& open = m_pieces[i];
        if (open.kind != Kind::GroupOpen || open.partner == PatternPiece::npos || isLookBehind(i))
            return false;
        for (std::size_t k = i + 1; k < open.partner; ++k)
            if (isBlank(k))
                return true;
        return false;
    }

    bool separatorAt(std::size_t i, std::size_t to) const
    {
        return regexModule::separatorAt(m_pattern, m_pieces, i, to, m_separator, m_separatorPieces);
    }

    // A separator in a look-behind is the tag of an item before the word,
    // not the word's own.
    bool holdsSeparator(std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; i = isLookBehind(i) ? after(i) : i + 1)
            if (separatorAt(i, to))
                return true;
        return false;
    }

    // The pieces as written, but for the words in a look-behind among them.
    void written(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; i = isLookBehind(i) ? after(i) : i + 1) {
            if (isLookBehind(i))
                lookBehind(i);
            else
                m_out += m_pieces[i].text(m_pattern);
        }
    }

    // The words in a look-behind are items before the match, each with its
    // tag. Perl reads at most kMostBehind bytes behind a position, so the
    // tags it adds (and the words of bare tags) share a bound: what is left
    // of that beside the look-behind's own atoms, counted high (mostBytes).
    // The bound counts a tag's bytes: under UTF8 a look-behind of atoms
    // within ASCII keeps them as bytes (regexModule::wholeUtf8Characters),
    // for read in parts as characters, nested four deep, it kept perl on a
    // megabyte of tagged text for more than half an hour. A look-behind of
    // no bound of its own keeps unbounded tags, for perl to refuse as it
    // refuses the look-behind without them.
    void lookBehind(std::size_t open)
    {
        const std::size_t close = m_pieces[open].partner;
        m_out += m_pieces[open].text(m_pattern);
        const std::optional<std::size_t> outerBound = m_tagBound;
        const std::size_t outerCount = m_boundedTags;
        const std::size_t mark = m_out.size();
        // A first writing counts the tags to be bounded.
        m_tagBound = 1;
        m_boundedTags = 0;
        level(open + 1, close);
        const std::size_t tags = m_boundedTags;
        m_out.resize(mark);
        const std::optional<std::size_t> own = ::mostBytes(m_pattern, m_pieces, open + 1, close);
        const std::size_t each = m_separator.size() + 1;
        m_tagBound.reset();
        if (tags > 0 && own && *own + tags * each <= kMostBehind)
            m_tagBound = (kMostBehind - *own) / tags - m_separator.size();
        level(open + 1, close);
        m_out += m_pieces[close].text(m_pattern);
        m_tagBound = outerBound;
        m_boundedTags = outerCount;
    }

    // The tag a word gets, and the word a bare tag gets.
    std::string tag()
    {
        return m_separator + "[^ ]" + repeated();
    }
    std::string bareTagWord()
    {
        return m_wordCharacter + repeated();
    }
    std::string repeated()
    {
        if (!m_tagBound)
            return "+";
        ++m_boundedTags;
        return "{1," + std::to_string(*m_tagBound) + "}";
    }

    void level(std::size_t from, std::size_t to)
    {
        std::size_t word = from;
        bool blankWritten = false;
        std::size_t i = from;
        while (i < to) {
            if (isBlank(i)) {
                this->word(word, i);
                // A run of blanks is one blank, as between the corpus's items.
                if (!blankWritten || isQuantifier(i + 1))
                    m_out += ' ';
                blankWritten = true;
                ++i;
                if (isQuantifier(i))
                    m_out += m_pieces[i++].text(m_pattern);
                word = i;
                continue;
            }
            blankWritten = false;
            if (m_pieces[i].kind == Kind::Alternation) {
                this->word(word, i);
                m_out += '|';
                word = ++i;
            } else if (isPhrase(i)) {
                this->word(word, i);
                group(i);
                i = after(i);
                if (isQuantifier(i))
                    m_out += m_pieces[i++].text(m_pattern);
                word = i;
            } else {
                i = after(i);
            }
        }
        this->word(word, to);
    }

    // The group opening at i, with each word inside it rewritten.
    void group(std::size_t i)
    {
        const std::size_t close = m_pieces[i].partner;
        m_out += m_pieces[i].text(m_pattern);
        level(i + 1, close);
        m_out += m_pieces[close].text(m_pattern);
    }

    void word(std::size_t from, std::size_t to)
    {
        // Flags, comments and look-behinds ahead of a word are not part of
        // it: "(?i)\^NN" and "(?<=the )\^NN" are bare tags.
        std::size_t start = from;
        while (start < to && (m_pieces[start].kind == Kind::Directive || isLookBehind(start))) {
            if (isLookBehind(start))
                lookBehind(start);
            else
                m_out += m_pieces[start].text(m_pattern);
            start = after(start);
        }
        if (start == to)
            return;
        if (m_separatorPieces.empty()
            || (separatorAt(start, to) && separatorAt(start + m_separatorPieces.size(), to))) {
            // Left alone: without a separator there is no tag to add, and a
            // separator written twice is meant as it stands.
            written(start, to);
        } else if (separatorAt(start, to)) {
            // A bare tag: one item that carries it, so the word before it
            // takes no blank.
            m_out += bareTagWord();
            written(start, to);
        } else if (!holdsSeparator(start, to)) {
            untaggedWord(start, to);
        } else if (m_pieces[start].kind == Kind::GroupOpen && after(start) == to && !isLookBehind(start)) {
            // A group alone that holds the separator: its alternatives are
            // words of their own ("(\^nn|\^nns)", "(said|told\^vbd)").
            group(start);
        } else {
            written(start, to);
        }
    }

    // A word without a tag matches that word with any tag. A "\w" in it is
    // one character of the word, which holds no blank and, where it takes no
    // quantifier, may be anything but the separator; a "\w" in a class is
    // one character of the word too.
    void untaggedWord(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i) {
            const PatternPiece& piece = m_pieces[i];
            if (isLookBehind(i)) {
                lookBehind(i);
                i = after(i) - 1;
            } else if (regexModule::isWordEscape(m_pattern, piece)) {
                m_out += isQuantifier(i + 1) ? m_wordCharacter : "[^" + m_separator + "]";
            } else if (regexModule::classHoldsWord(m_pattern, piece)) {
                const std::optional<std::string> written =
                    regexModule::classWithWordClass(piece, m_wordCharacter + "+");
                // One that cannot be written so is left for the commands to refuse.
                m_out += written ? *written : std::string(piece.text(m_pattern));
            } else {
                m_out += piece.text(m_pattern);
            }
        }
        m_out += tag();
    }

    static constexpr std::size_t kMostBehind = 255;

    std::string_view m_pattern;
    std::vector<PatternPiece> m_pieces;
    std::string m_separator;
    std::vector<PatternPiece> m_separatorPieces;
    std::string m_wordCharacter;
    std::string m_out;
    // Inside a look-behind: the most characters of each tag it adds, and
    // how many it has added.
    std::optional<std::size_t> m_tagBound;
    std::size_t m_boundedTags = 0;
};

} // namespace

std::string tagRewritten(std::string_view pattern, std::string_view separator)
{
    return TagRewrite(pattern, separator).rewritten();
}
