#include "results/kwic.h"

#include "core/database.h"
#include "core/safesave.h"
#include "core/host.h"
#include "core/whitespace.h"
#include "results/filesink.h"
#include "results/rowsource.h"

#include <cctype>
#include <vector>

namespace kwic {

std::string block(std::string_view pretext, std::string_view match, std::string_view posttext)
{
    std::string text;
    text.reserve(pretext.size() + match.size() + posttext.size() + 10);
    text += "KWIC\r";
    text.append(pretext);
    text += "\r>>";
    text.append(match);
    text += '\r';
    text.append(posttext);
    text += '\r';
    return text;
}

std::string failureText(std::int64_t row)
{
    return "Need _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC. (ERR112). (ROW = " + std::to_string(row)
        + "\r";
}

std::string blockValue(std::string_view raw)
{
    if (raw.find('\r') == std::string_view::npos)
        return whiteSpace::trimmed(raw, " \t\n\v\f");
    std::string value;
    value.reserve(raw.size());
    for (char c : raw)
        if (c != '\r')
            value += c;
    return whiteSpace::trimmed(value, " \t\n\v\f");
}

std::string exportRecord(std::int64_t number, std::string_view text)
{
    std::string record = "row: " + std::to_string(number) + "\r";
    record.append(text);
    record += "\r\r\n";
    return record;
}

// Which bytes each character class of the tagged-word pattern takes.
struct TagStripper::Tables {
    bool word[256];  // [^ \r\n]: a byte of a word
    bool stem[256];  // [^ \r\nSEP]: a byte of the part kept
    bool other[256]; // [^SEP]: a byte the lookahead refuses
};

namespace {

// A separator whose text can only be the inside of one character class: no
// brackets, and a backslash only before punctuation (a literal). Anything
// else (POSIX classes, \d, \x41, \Q...) stays with the pattern itself.
bool plainClassText(std::string_view separator)
{
    for (std::size_t i = 0; i < separator.size(); ++i) {
        const auto c = static_cast<unsigned char>(separator[i]);
        if (c == '[' || c == ']')
            return false;
        if (c == '\\') {
            if (i + 1 >= separator.size() || std::isalnum(static_cast<unsigned char>(separator[i + 1])))
                return false;
            ++i;
        }
    }
    return true;
}

// For each byte, whether the class (compiled as the pattern compiles it)
// takes it; false when the class does not compile.
bool classTable(const std::string& classText, bool (&table)[256])
{
    auto compiled = Regex::compile(classText);
    if (!std::holds_alternative<Regex>(compiled))
        return false;
    const Regex& regex = std::get<Regex>(compiled);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        table[b] = regex.matches(std::string_view(&byte, 1));
    }
    return true;
}

} // namespace

std::variant<TagStripper, std::string> TagStripper::make(std::string_view separator, bool byteTables)
{
    // A word is what lies between blanks and line ends; a tagged word keeps
    // the part before its first separator. The lookahead asks for a separator
    // right after that part, so an untagged word is left whole.
    const std::string sep(separator);
    auto tagged = Regex::compile("(?<![^ \\r\\n])([^ \\r\\n" + sep + "]+)(?![^" + sep + "])[^ \\r\\n]+");
    if (auto* error = std::get_if<std::string>(&tagged))
        return *error;
    std::shared_ptr<Tables> tables;
    if (byteTables && plainClassText(separator)) {
        tables = std::make_shared<Tables>();
        if (!classTable("[^ \\r\\n]", tables->word) || !classTable("[^ \\r\\n" + sep + "]", tables->stem)
            || !classTable("[^" + sep + "]", tables->other))
            tables.reset();
    }
    return TagStripper(std::move(std::get<Regex>(tagged)), std::move(tables));
}

// The same as the pattern over the padded block, found by walking the
// block once: runs of blanks are made one as they are copied, and the
// padding blanks are written at either end (blanks are never part of a
// word, so they change no word). A match starts where a word starts and
// takes the longest run of stem bytes that is followed by a word byte the
// lookahead allows; the replacement keeps the stem and drops the rest of
// the word. A stem byte is never a separator byte, so the lookahead can
// only allow the byte that ends the longest run: a shorter run is followed
// by a stem byte.
std::string TagStripper::stripByTables(std::string_view block) const
{
    const Tables& t = *m_tables;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(block[i]); };
    const std::size_t n = block.size();
    // Never longer than the padded block: written through a pointer, cut
    // at the end.
    std::string out(n + 2, '\0');
    char* o = out.data();
    *o++ = ' ';
    std::size_t i = 0;
    while (i < n) {
        if (block[i] == ' ') {
            if (o[-1] != ' ')
                *o++ = ' ';
            ++i;
            continue;
        }
        if (!t.word[at(i)]) {
            *o++ = block[i++];
            continue;
        }
        // The stem is kept whatever follows it; the rest of the word only
        // when it is no tag. Words are short, so they are copied byte by
        // byte as they are read.
        const std::size_t start = i;
        while (i < n && t.stem[at(i)])
            *o++ = block[i++];
        if (i < n && t.word[at(i)]) {
            if (i > start && !t.other[at(i)]) {
                while (i < n && t.word[at(i)])
                    ++i;
            } else {
                while (i < n && t.word[at(i)])
                    *o++ = block[i++];
            }
        }
    }
    if (o[-1] != ' ')
        *o++ = ' ';
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string TagStripper::strip(std::string_view text) const
{
    if (m_tables)
        return stripByTables(text);
    // The block between two blanks, every run of blanks made one.
    std::string padded(text.size() + 2, ' ');
    char* p = padded.data() + 1;
    for (const char c : text)
        if (c != ' ' || p[-1] != ' ')
            *p++ = c;
    if (p[-1] != ' ')
        *p++ = ' ';
    padded.resize(static_cast<std::size_t>(p - padded.data()));
    return m_tagged.replaceAll(padded, "$1");
}

struct Builder::Impl {
    Database* db = nullptr;
    Host& host;
    Options options;
    std::optional<TagStripper> stripper;
    std::unique_ptr<Statement> values[3];
    // The three values in one lookup when table1 has all three columns;
    // the separate statements give the same values and stay for the
    // failure output of a table that lacks one.
    std::unique_ptr<Statement> together;
    bool haveTableIdColumn = false;
    std::string tableIdColumn;
    // When table1's _rowid is its integer key, the rows of a list that
    // shows table1 in its own order are read by one scan beside the list
    // rather than a lookup each; an id the scan does not hold next is
    // looked up as ever.
    std::unique_ptr<Statement> scan;
    bool scanAtRow = false;

    Impl(Database* database, const Options& opts, Host& h) : db(database), host(h), options(opts) {}

    void prepare()
    {
        if (options.stripTags) {
            auto made = TagStripper::make(options.separator);
            if (auto* error = std::get_if<std::string>(&made))
                host.messageBox(*error);
            else
                stripper.emplace(std::move(std::get<TagStripper>(made)));
        }
        if (!db)
            return;
        const char* columns[3] = {"pretext", "match", "posttext"};
        for (int i = 0; i < 3; ++i)
            values[i] = std::make_unique<Statement>(*db, std::string("select ") + columns[i] + " from table1 where _rowid = ?1");
        if (values[0]->ok() && values[1]->ok() && values[2]->ok()) {
            together = std::make_unique<Statement>(*db, "select pretext, match, posttext from table1 where _rowid = ?1");
            if (!together->ok())
                together.reset();
        }
        const std::vector<std::string> names = db->columnNames("table1");
        for (const std::string& name : names)
            if (name == "_rowid")
                tableIdColumn = name;
        if (tableIdColumn.empty() && !names.empty())
            tableIdColumn = names.front();
        haveTableIdColumn = !tableIdColumn.empty();
    }

    // A value as the report text of its query would give it: a failing
    // query writes what a failing report writes and gives the empty value.
    std::string value(int which, const std::string& id)
    {
        if (!db) {
            host.output("Error producing SQL result");
            return {};
        }
        Statement& st = *values[which];
        if (!st.ok()) {
            host.output("");
            return {};
        }
        st.reset();
        st.bindText(1, id);
        std::string result;
        switch (st.step()) {
        case Statement::Step::Row:
            result = blockValue(st.text(0));
            break;
        case Statement::Step::Done:
            break;
        case Statement::Step::Error:
            host.output("");
            break;
        }
        st.reset();
        return result;
    }

    // Reads the three values at once; false when the lookup failed and the
    // separate statements must say why.
    bool valuesTogether(const std::string& id, std::string& pre, std::string& match, std::string& post)
    {
        Statement& st = *together;
        st.reset();
        st.bindText(1, id);
        const Statement::Step step = st.step();
        if (step == Statement::Step::Row) {
            pre = blockValue(st.text(0));
            match = blockValue(st.text(1));
            post = blockValue(st.text(2));
        }
        st.reset();
        return step != Statement::Step::Error;
    }

    bool rowIdIsKey()
    {
        Statement key(*db, "select count(*) from pragma_table_info('table1') where pk > 0");
        Statement column(*db, "select pk, upper(type) from pragma_table_info('table1') where lower(name) = '_rowid'");
        return key.ok() && column.ok() && key.step() == Statement::Step::Row && key.integer(0) == 1
            && column.step() == Statement::Step::Row && column.integer(0) == 1 && column.text(1) == "INTEGER";
    }

    void startScan()
    {
        if (!together || !rowIdIsKey())
            return;
        scan = std::make_unique<Statement>(*db, "select _rowid, pretext, match, posttext from table1 order by _rowid");
        scanAtRow = scan->ok() && scan->step() == Statement::Step::Row;
    }

    void endScan()
    {
        scan.reset();
        scanAtRow = false;
    }

    // Brings the scan to the row with that id, when the id is the decimal
    // form of a key the scan has not passed yet.
    bool valuesFromScan(const std::string& id)
    {
        if (!scanAtRow || id.empty() || id.size() > 19)
            return false;
        std::int64_t key = 0;
        for (const char c : id) {
            if (c < '0' || c > '9')
                return false;
            key = key * 10 + (c - '0');
        }
        if (std::to_string(key) != id)
            return false;
        while (scanAtRow && scan->integer(0) < key)
            scanAtRow = scan->step() == Statement::Step::Row;
        if (!scanAtRow || scan->integer(0) != key)
            return false;
        return true;
    }

    // The block straight from the scan's row, the values trimmed in place.
    std::string blockFromScan() const
    {
        const std::string_view pre = scan->textView(1);
        const std::string_view match = scan->textView(2);
        const std::string_view post = scan->textView(3);
        if (pre.find('\r') != std::string_view::npos || match.find('\r') != std::string_view::npos
            || post.find('\r') != std::string_view::npos)
            return block(blockValue(pre), blockValue(match), blockValue(post));
        constexpr std::string_view blanks = " \t\n\v\f";
        auto trim = [&](std::string_view value) {
            const std::size_t first = value.find_first_not_of(blanks);
            if (first == std::string_view::npos)
                return std::string_view();
            return value.substr(first, value.find_last_not_of(blanks) - first + 1);
        };
        return block(trim(pre), trim(match), trim(post));
    }

    std::string build(const std::string& id)
    {
        std::string pre, match, post;
        if (valuesFromScan(id))
            return finish(blockFromScan());
        if (!together || !valuesTogether(id, pre, match, post)) {
            pre = value(0, id);
            match = value(1, id);
            post = value(2, id);
        }
        return finish(block(pre, match, post));
    }

    std::string finish(std::string text) const
    {
        if (!options.stripTags)
            return text;
        return stripper ? stripper->strip(text) : std::string();
    }
};

Builder::Builder(Database* db, const Options& options, Host& host) : m_impl(std::make_unique<Impl>(db, options, host))
{
    m_impl->prepare();
}

Builder::~Builder() = default;

namespace {

int lastRowIdColumn(const RowSource& list)
{
    const std::vector<std::string> headings = list.headings();
    int column = -1;
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (headings[i] == "_rowid")
            column = static_cast<int>(i);
    return column;
}

} // namespace

std::string Builder::forRow(const RowSource& list, std::int64_t row)
{
    if (row < 0)
        return failureText(row);
    std::optional<std::string> id;
    const int idColumn = lastRowIdColumn(list);
    if (idColumn >= 0) {
        if (row >= list.rowCount())
            return failureText(row);
        list.readRows(row, [&](std::int64_t, const std::vector<std::string>& values) {
            if (static_cast<std::size_t>(idColumn) < values.size())
                id = values[static_cast<std::size_t>(idColumn)];
            return false;
        });
    } else if (m_impl->db && m_impl->haveTableIdColumn) {
        Statement st(*m_impl->db, "select " + quoteIdentifier(m_impl->tableIdColumn) + " from table1 limit 1 offset ?1");
        st.bindInt(1, row);
        if (st.step() == Statement::Step::Row)
            id = st.text(0);
    }
    if (!id)
        return failureText(row);
    return m_impl->build(*id);
}

bool Builder::forAllRows(const RowSource& list, const std::function<void(std::int64_t, const std::string&)>& sink)
{
    const int idColumn = lastRowIdColumn(list);
    m_impl->startScan();
    struct EndScan {
        Impl& impl;
        ~EndScan() { impl.endScan(); }
    } endScan{*m_impl};
    if (idColumn >= 0) {
        return list.readRows(0, [&](std::int64_t row, const std::vector<std::string>& values) {
            if (static_cast<std::size_t>(idColumn) < values.size())
                sink(row, m_impl->build(values[static_cast<std::size_t>(idColumn)]));
            else
                sink(row, failureText(row));
            return true;
        });
    }
    // The list stands for table1: its row r is the r-th row of table1, read
    // in one pass beside the list.
    const std::int64_t count = list.rowCount();
    std::unique_ptr<Statement> ids;
    if (m_impl->db && m_impl->haveTableIdColumn)
        ids = std::make_unique<Statement>(*m_impl->db, "select " + quoteIdentifier(m_impl->tableIdColumn) + " from table1");
    bool more = ids && ids->ok();
    for (std::int64_t row = 0; row < count; ++row) {
        if (more && ids->step() == Statement::Step::Row) {
            const std::string id = ids->text(0);
            sink(row, m_impl->build(id));
        } else {
            more = false;
            sink(row, failureText(row));
        }
    }
    return true;
}

bool writeExportFile(const std::string& path, Builder& builder, const RowSource& list, std::string* error)
{
    return safeSave::save(path, [&](std::FILE* file, std::string* why) {
        FileSink sink(file);
        const bool read = builder.forAllRows(list, [&](std::int64_t row, const std::string& text) {
            if (sink.ok())
                sink.add(exportRecord(row + 1, text));
        });
        if (!sink.finish(why))
            return false;
        if (!read) {
            *why = "the rows of the list could not be read";
            return false;
        }
        return true;
    }, error);
}

} // namespace kwic
