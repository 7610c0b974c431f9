#include "mainwindow/searchcommand.h"

#include "core/pattern/lettersforcorpus.h"
#include "core/pattern/regexmodule.h"
#include "engine/threadsmodule.h"
#include "mainwindow/texts.h"

#include <initializer_list>
#include <optional>

namespace {

// The search text as the run reads it, before the conversion for the
// corpus: under auto parsing rewritten for tags, so that the refusals
// judge the pattern that runs.
std::string searchTextOf(const class_wnd_main_prefs& prefs, std::string_view ef_regex)
{
    return prefs.bool_cb_autoparse ? threadsModule::autoParseSearchPattern(ef_regex, prefs) : std::string(ef_regex);
}

regexModule::ConvertedPattern converted(const class_wnd_main_prefs& prefs, std::string_view text)
{
    return regexModule::convertedPattern(text, prefs.str_ef_w, encodingFromCode(prefs.str_pm_encoding));
}

// One pattern a command hands to a run, as typed (under auto parsing, as
// rewritten for tags) and as the conversion made it (none for a filter
// that is off), with the field it came from for the refusals.
struct TypedPattern {
    std::string_view typed;
    const regexModule::ConvertedPattern* converted;
    std::string_view field;
};

// A "\w" with a quantifier of its own counts the characters the word class
// is made of, and one in a class stands for those characters. A class that
// has no such character, or whose characters cannot stand in a class,
// would find nothing or be an error the user never wrote, so the search is
// refused with what to write instead.
std::string wordRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<TypedPattern> patterns)
{
    for (const TypedPattern& pattern : patterns) {
        const std::optional<regexModule::UnreadableWord> word =
            regexModule::firstUnreadableWord(pattern.typed, prefs.str_ef_w, prefs.str_ef_tagfield_separator);
        if (!word)
            continue;
        const std::string_view kind = !word->inClass                                   ? mainTexts::kWordQuantified2
                                      : regexModule::wordClassAtom(prefs.str_ef_w) ? mainTexts::kWordInClassNoMembers
                                                                                    : mainTexts::kWordInClassNoAtom;
        std::string message = word->written + std::string(pattern.field) + std::string(mainTexts::kWordQuantified1)
                              + prefs.str_ef_w + std::string(kind);
        if (!word->advice.empty())
            message += std::string(mainTexts::kAdviceAsIn) + word->advice;
        return message + std::string(mainTexts::kAdviceEnd);
    }
    return {};
}

// The class that the conversion wrote as the class written, as the user
// typed it ("[\x{e9}\xE8]" for "[é\xE8]"): one of the pattern's own before
// one of the word class; nullptr where it wrote none.
const regexModule::WrittenClass* classAsTyped(const regexModule::ConvertedPattern& converted,
                                              const std::string& written)
{
    const regexModule::WrittenClass* ofWordClass = nullptr;
    for (const regexModule::WrittenClass& writtenClass : converted.classes) {
        if (writtenClass.written != written)
            continue;
        if (!writtenClass.ofWordClass)
            return &writtenClass;
        if (!ofWordClass)
            ofWordClass = &writtenClass;
    }
    return ofWordClass;
}

// A property or POSIX class, and under UTF8 a class of letters beyond
// ASCII, is written for the characters of the corpus encoding when the run
// starts; one whose name is not known, or a class with a member that
// cannot be read as a character of that encoding beside them, cannot be,
// and perl would read it by rules that match bytes of letters as other
// letters: the search is refused with what to write. Under UTF8, where
// the conversion leaves letters as typed, a class that is in no field as
// typed came with the word class that a "\w" stands for.
std::string lettersRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<TypedPattern> patterns)
{
    const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);
    for (const TypedPattern& pattern : patterns) {
        if (!pattern.converted)
            continue;
        const std::optional<regexModule::UnwritableLetters> refused =
            regexModule::firstUnwritableLetters(pattern.converted->text, corpus);
        if (!refused)
            continue;
        if (refused->unknownCharacter)
            return std::string(mainTexts::kUnknownCharacter1) + refused->written + std::string(pattern.field)
                   + std::string(mainTexts::kUnknownCharacter2);
        if (refused->longLookBehind)
            return std::string(mainTexts::kLongLookBehind1) + refused->written + std::string(pattern.field)
                   + std::string(mainTexts::kLongLookBehind2);
        if (refused->unknownName)
            return std::string(mainTexts::kUnknownProperty1) + refused->written + std::string(pattern.field)
                   + std::string(mainTexts::kUnknownProperty2);
        // The class is named as typed, in the field or the word class it
        // was typed in. In a one-byte encoding a class of the word class
        // is named as written, in the field.
        const regexModule::WrittenClass* typedClass = classAsTyped(*pattern.converted, refused->written);
        if (typedClass && typedClass->ofWordClass && corpus != Encoding::Utf8)
            typedClass = nullptr;
        const bool ofWordClass = typedClass && typedClass->ofWordClass;
        const std::string_view field = ofWordClass ? mainTexts::kOfWordClass : pattern.field;
        const std::string& named = typedClass ? typedClass->typed : refused->written;
        const std::string head = std::string(mainTexts::kUnwritableClass1) + named + std::string(field);
        if (refused->badRange)
            return head + std::string(mainTexts::kClassBadRange);
        return head + std::string(mainTexts::kUnwritableClass2) + refused->advice + std::string(mainTexts::kAdviceEnd);
    }
    return {};
}

// The refusal of a run's patterns, or empty: a "\w" that the word class
// cannot serve, read in the patterns as typed, comes first; then a class or
// property that cannot be written for the corpus encoding, read in them as
// converted.
std::string patternRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<TypedPattern> patterns)
{
    const std::string refusal = wordRefusal(prefs, patterns);
    return refusal.empty() ? lettersRefusal(prefs, patterns) : refusal;
}

RunInputs contextInputs(const class_wnd_main_prefs& prefs, std::string_view ef_regex)
{
    const bool pretextOn = prefs.bool_cb_searchRegexPretext;
    const bool posttextOn = prefs.bool_cb_searchRegexPosttext;
    const std::string& pretext = pretextOn ? prefs.str_ef_searchRegexPretext : prefs.str_ef_contextlength;
    const std::string& posttext = posttextOn ? prefs.str_ef_searchRegexPosttext : prefs.str_ef_contextlength;
    RunInputs in;
    in.contextFilters = true;
    // The filters are matched as typed, never rewritten for tags.
    const std::string searchText = searchTextOf(prefs, ef_regex);
    const regexModule::ConvertedPattern search = converted(prefs, searchText);
    const regexModule::ConvertedPattern pretextConverted = converted(prefs, pretext);
    const regexModule::ConvertedPattern posttextConverted = converted(prefs, posttext);
    in.searchPattern = search.text;
    in.searchPatternPretext = pretextConverted.text;
    in.searchPatternPosttext = posttextConverted.text;
    // The context length that stands in for a filter that is off is no
    // pattern of the user's.
    const auto filter = [](std::string_view pattern, bool on) { return on ? pattern : std::string_view(); };
    in.refusal = patternRefusal(
        prefs, {{searchText, &search, mainTexts::kInSearchText},
                {filter(pretext, pretextOn), pretextOn ? &pretextConverted : nullptr, mainTexts::kInPretextFilter},
                {filter(posttext, posttextOn), posttextOn ? &posttextConverted : nullptr,
                 mainTexts::kInPosttextFilter}});
    return in;
}

bool anyFilter(const class_wnd_main_prefs& prefs)
{
    return prefs.bool_cb_searchRegexPretext || prefs.bool_cb_searchRegexPosttext;
}

} // namespace

namespace searchCommand {

bool passesGate(std::string_view ef_regex, std::string_view st_path)
{
    return !ef_regex.empty() && !st_path.empty();
}

std::optional<RunInputs> planSearch(class_wnd_main_prefs& prefs, std::string_view ef_regex, std::string_view st_path)
{
    if (!passesGate(ef_regex, st_path))
        return std::nullopt;
    if (anyFilter(prefs)) {
        prefs.bool_cb_useregex = true;
        return contextInputs(prefs, ef_regex);
    }
    RunInputs in;
    if (prefs.bool_cb_useregex) {
        const std::string searchText = searchTextOf(prefs, ef_regex);
        const regexModule::ConvertedPattern search = converted(prefs, searchText);
        in.searchPattern = search.text;
        in.refusal = patternRefusal(prefs, {{searchText, &search, mainTexts::kInSearchText}});
    } else {
        // A literal search is escaped first; its words and tags are then
        // rewritten as a pattern's.
        in.searchPattern = searchTextOf(
            prefs, regexModule::convertCharactersNoRegex(ef_regex, encodingFromCode(prefs.str_pm_encoding)));
    }
    return in;
}

std::optional<RunInputs> planSample(const class_wnd_main_prefs& prefs, std::string_view ef_regex,
                                    std::string_view st_path)
{
    if (!passesGate(ef_regex, st_path))
        return std::nullopt;
    if (anyFilter(prefs))
        return contextInputs(prefs, ef_regex);
    RunInputs in;
    const std::string searchText = searchTextOf(prefs, ef_regex);
    const regexModule::ConvertedPattern search = converted(prefs, searchText);
    in.searchPattern = search.text;
    in.refusal = patternRefusal(prefs, {{searchText, &search, mainTexts::kInSearchText}});
    return in;
}

} // namespace searchCommand

namespace menuCommand {

TypeTokenFilter planTypeTokenFilter(std::string_view answer, const class_wnd_main_prefs& prefs)
{
    TypeTokenFilter planned;
    planned.refusal = wordRefusal(prefs, {{answer, nullptr, mainTexts::kInTypeTokenFilter}});
    if (!planned.refusal.empty())
        return planned;
    // Judged as the run writes it for the corpus encoding, as a search's.
    const regexModule::ConvertedPattern filter = converted(prefs, answer);
    planned.refusal = lettersRefusal(prefs, {{answer, &filter, mainTexts::kInTypeTokenFilter}});
    if (planned.refusal.empty()) {
        const std::string replaced = regexModule::replaceWordClass(answer, prefs.str_ef_w);
        planned.filter = regexModule::replaceAllText(replaced, "\\", "\\\\");
    }
    return planned;
}

} // namespace menuCommand
