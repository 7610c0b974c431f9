#include "typetoken/typetokenrun.h"

#include "core/database.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
#include "engine/embeddedscripts.h"
#include "engine/filepipeline.h"
#include "engine/perlcommand.h"
#include "engine/runerrors.h"
#include "engine/headers.h"
#include "engine/writtenperencoding.h"
#include "typetoken/typetokenhost.h"
#include "typetoken/typetokenoutput.h"
#include "typetoken/typetokensql.h"

#include <stdexcept>

namespace {

// The figures of one file from its script's output line, or the reason it
// has none.
TypeTokenFigures figuresOf(const std::string& printed)
{
    std::string why;
    std::optional<TypeTokenFigures> figures = parseTypeTokenLine(printed, &why);
    if (!figures)
        throw FileFailure(why);
    return *figures;
}

} // namespace

namespace typetoken {

std::string filterForScript(const std::string& regex_filter_s)
{
    std::string filter;
    filter.reserve(regex_filter_s.size());
    for (std::size_t i = 0; i < regex_filter_s.size(); ++i) {
        filter += regex_filter_s[i];
        if (regex_filter_s[i] == '\\' && i + 1 < regex_filter_s.size() && regex_filter_s[i + 1] == '\\')
            ++i;
    }
    return filter;
}

std::string perFileError(const std::string& name, const std::string& folder, const std::string& why)
{
    return "Error searching file:\r" + name + "\r(Folder: " + folder + ") (ERR109) " + why + "\r";
}

} // namespace typetoken

void runTypeToken(const TypeTokenInput& input, TypeTokenHost& host, const TypeTokenOptions& options)
{
    const bool filtered = !input.regex_filter_s.empty();
    // As in a search, a letter outside ASCII is the byte it is in a
    // one-byte corpus encoding; the "\w" was replaced when the filter was
    // typed.
    WrittenPerEncoding<std::string> filter([&input](const std::string& encoding) {
        return patternForCorpus(regexModule::convertCharacters(typetoken::filterForScript(input.regex_filter_s),
                                                               "\\w", encodingFromCode(encoding)),
                                encoding);
    });
    FilePipeline::Plan plan;
    plan.headerValues = true;
    plan.arguments = [&](const class_wnd_main_prefs& prefs) {
        std::vector<std::string> tail = {input.words_to_process_s};
        if (filtered)
            tail.push_back(filter(prefs.str_pm_encoding));
        // The no-break space parts words, and it is a byte of the corpus
        // encoding.
        tail.push_back(scriptEncoding(prefs.str_pm_encoding));
        return tail;
    };
    plan.outputFile = false;
    plan.patternFailsFile = "the filter is no valid regular expression: ";
    plan.stopped = "The type/token run stopped";
    plan.perl = options.perl;
    plan.timeout = options.perFileTimeout;
    plan.filesAtOnce = options.filesAtOnce;
    FilePipeline files(host, host, std::move(plan));
    const std::vector<std::string> columns = typetokenSql::headerColumns(files.headerTokens());
    try {
        host.createResultsWindow();

        // Without a database nothing is counted; the window still opens and
        // its empty list tells the user so.
        std::shared_ptr<Database> db = Database::open("");
        if (db) {
            requireHeaderColumnsFit(columns.size(), 5, db->columnLimit());
            db->exec(typetokenSql::createTable(columns));
            db->exec("delete from table1");

            files.listFolder();
            files.openProgress();
            files.writeScript(engine::scriptTemplate(filtered ? "typetoken_regexfilter" : "typetoken"));

            Statement insert(*db, typetokenSql::insertRow(columns));
            if (!insert.ok())
                throw RunFailure("The type/token table cannot be filled: " + insert.error());

            files.forEachFile(
                [&](const FilePipeline::Turn& turn) {
                    const TypeTokenFigures figures = figuresOf(turn.printed());
                    insert.reset();
                    insert.bindText(1, nameToUtf8(turn.name, turn.corpus));
                    insert.bindText(2, figures.type_token);
                    insert.bindText(3, figures.unique_words);
                    insert.bindText(4, figures.total_words);
                    for (std::size_t k = 0; k < turn.values().size(); ++k)
                        insert.bindText(static_cast<int>(k) + 5, turn.values()[k]);
                    if (!insert.execute()) {
                        // Memory that runs out would leave rows out without a
                        // word; a row the table refuses is that file's.
                        if (insert.storageFailed())
                            files.stop(insert.error());
                        throw FileFailure("the row cannot be stored: " + insert.error());
                    }
                },
                [&files](const std::string& name, const std::string& folder, const std::exception& failure) {
                    // Perl's message may quote the file's bytes.
                    return typetoken::perFileError(name, folder, nameToUtf8(failure.what(), files.turnCorpus()));
                });
            files.closeProgress();
        }

        host.showResults(db, typetokenSql::finalQuery(columns));
    } catch (...) {
        files.endWithFailure(std::current_exception(), runTexts::kSearchFailure);
        host.discardResultsWindow();
    }
}
