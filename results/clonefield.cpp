#include "results/clonefield.h"

#include "core/database.h"
#include "core/host.h"
#include "core/regex.h"
#include "core/pattern/regexmodule.h"
#include "core/textsplit.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// SQLite's own rule for column names: ASCII letters match in either case.
bool sameColumnName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

enum class Target { Fresh, Source, Taken };

// Whether the new name can be added: a fresh name, the source itself, or a
// name that another column of table1 already holds.
Target classify(Database& db, const std::string& source, const std::string& name)
{
    if (regexModule::textEquals(source, name) || sameColumnName(source, name))
        return Target::Source;
    const std::vector<std::string> columns = db.columnNames("table1");
    const bool taken = std::any_of(columns.begin(), columns.end(),
                                   [&](const std::string& c) { return sameColumnName(c, name); });
    return taken ? Target::Taken : Target::Fresh;
}

// What both commands need before they look at the columns: a database and
// a name for the new column.
bool canAddColumn(const Database* db, const std::string& name, Host& host)
{
    if (!db) {
        host.output("There is no database to add the column to.");
        return false;
    }
    if (name.empty()) {
        host.output("The new column needs a name. Nothing was changed.");
        return false;
    }
    return true;
}

void reportTaken(const std::string& name, Host& host)
{
    host.output("There is already a column named " + name + " in table1. Nothing was changed; choose a new name.");
}

void addCopy(Database& db, const std::string& source, const std::string& name)
{
    db.exec("alter table table1 add column " + quoteIdentifier(name));
    // The source is qualified so that a name that is no column of table1
    // fails instead of being read as a text literal.
    db.exec("update table1 set " + quoteIdentifier(name) + " = table1." + quoteIdentifier(source) + " where 1");
}

} // namespace

namespace cloneField {

bool cloneField(Database* db, std::string_view answer, Host& host)
{
    const std::vector<std::string_view> parts = textSplit::splitAt(answer, '\t');
    if (parts.size() < 2) {
        host.output("Clone Field needs a source column and a new column name.");
        return false;
    }
    const std::string source(parts[0]);
    const std::string name(parts[1]);
    if (!canAddColumn(db, name, host))
        return false;
    switch (classify(*db, source, name)) {
    case Target::Taken:
        reportTaken(name, host);
        return false;
    case Target::Source:
        return true;
    case Target::Fresh:
        addCopy(*db, source, name);
        return true;
    }
    return true;
}

bool cloneAndAlterField(Database* db, std::string_view answer, Host& host)
{
    const std::vector<std::string_view> parts = textSplit::splitAt(answer, '\t');
    if (parts.size() < 4) {
        host.output("Clone and Alter Field needs a source column, a new column name, a search pattern and a replacement.");
        return false;
    }
    const std::string source(parts[0]);
    const std::string name(parts[1]);
    const std::string pattern(parts[2]);
    const std::string replacement(parts[3]);

    auto compiled = Regex::compile(pattern);
    if (auto* error = std::get_if<std::string>(&compiled)) {
        host.messageBox(*error);
        return false;
    }
    const Regex& regex = std::get<Regex>(compiled);
    if (!canAddColumn(db, name, host))
        return false;

    std::string target = source;
    const Target kind = classify(*db, source, name);
    if (kind == Target::Taken) {
        reportTaken(name, host);
        return false;
    }
    // One transaction for the copy and every rewrite, so that an expression
    // that meets the engine's limit on some value leaves the table as it was.
    const bool ownTransaction = db->exec("savepoint clone_and_alter");
    const auto finish = [&](bool keep) {
        if (!ownTransaction)
            return;
        if (!keep)
            db->exec("rollback to clone_and_alter");
        db->exec("release clone_and_alter");
    };
    if (kind == Target::Fresh) {
        addCopy(*db, source, name);
        target = name;
    }

    // Every value is read before the first one is written: changing a
    // table while a statement still walks it gives undefined results.
    std::vector<std::pair<std::string, std::string>> rows;
    {
        Statement read(*db, "select _rowid, table1." + quoteIdentifier(target) + " from table1");
        if (!read.ok()) {
            host.output("Could not rewrite the column " + target + ": " + read.error());
            finish(true);
            return false;
        }
        for (;;) {
            const Statement::Step step = read.step();
            if (step == Statement::Step::Done)
                break;
            if (step == Statement::Step::Error) {
                host.output("Could not rewrite the column " + target + ": " + read.error());
                finish(true);
                return false;
            }
            rows.emplace_back(read.text(0), read.text(1));
        }
    }
    try {
        for (auto& row : rows)
            row.second = regex.replaceAll(row.second, replacement);
    } catch (const RegexLimit& limit) {
        finish(false);
        host.messageBox(limit.what());
        return false;
    }

    Statement write(*db, "update table1 set " + quoteIdentifier(target) + " = ?1 where _rowid = ?2");
    if (!write.ok()) {
        host.output("Could not rewrite the column " + target + ": " + write.error());
        finish(true);
        return false;
    }
    for (const auto& [id, value] : rows) {
        write.reset();
        write.bindText(1, value);
        write.bindText(2, id);
        write.execute();
    }
    write.reset();
    finish(true);
    return true;
}

} // namespace cloneField
