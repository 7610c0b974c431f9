#include "mainwindow/searchcommand.h"

#include "core/regexmodule.h"
#include "mainwindow/texts.h"

#include <initializer_list>

namespace {

// Under UTF8 each letter outside ASCII is two bytes or more, and a class
// matches one byte: a class holding such a letter would find nothing, so
// the search is refused with the class written as it can be, or, where no
// pattern is certain to mean the same, with words alone.
std::string classRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<std::string_view> regexes)
{
    if (encodingFromCode(prefs.str_pm_encoding) != Encoding::Utf8)
        return {};
    for (const std::string_view regex : regexes) {
        const std::string characterClass = regexModule::firstClassOutsideAscii(regex);
        if (characterClass.empty())
            continue;
        const regexModule::ClassRewrite rewrite = regexModule::rewriteClassForUtf8(characterClass);
        std::string message = std::string(mainTexts::kClassOutsideAscii1) + characterClass;
        switch (rewrite.form) {
        case regexModule::ClassRewrite::Form::Alternatives:
            message += mainTexts::kClassOutsideAscii2;
            break;
        case regexModule::ClassRewrite::Form::ByteSequences:
            message += mainTexts::kClassOutsideAsciiBytes;
            break;
        case regexModule::ClassRewrite::Form::LookAhead:
            message += mainTexts::kClassOutsideAsciiNegated;
            break;
        case regexModule::ClassRewrite::Form::None:
            return message
                   + std::string(rewrite.negated ? mainTexts::kClassOutsideAsciiUnsureNegated
                                                 : mainTexts::kClassOutsideAsciiUnsure);
        }
        return message + rewrite.pattern + std::string(mainTexts::kClassOutsideAscii3);
    }
    return {};
}

// A "\w" with a quantifier of its own counts the characters the word
// class is made of. A class that is not one atom, or one atom followed by
// "+", has no such character: quantified, it would find nothing or be an
// error the user never wrote, so the search is refused with what to write.
std::string wordQuantifierRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<std::string_view> regexes)
{
    if (regexModule::wordClassAtom(prefs.str_ef_w))
        return {};
    for (const std::string_view regex : regexes) {
        const std::string quantified = regexModule::firstQuantifiedWord(regex);
        if (quantified.empty())
            continue;
        return quantified + std::string(mainTexts::kWordQuantified1) + prefs.str_ef_w
               + std::string(mainTexts::kWordQuantified2) + quantified.substr(2)
               + std::string(mainTexts::kWordQuantified3);
    }
    return {};
}

// The refusal of a run's patterns, or empty: a quantified "\w" that the
// word class cannot serve, read in the patterns as typed, comes first; then
// a class the corpus encoding cannot match, read in them as converted.
std::string patternRefusal(const class_wnd_main_prefs& prefs, std::initializer_list<std::string_view> typed,
                           std::initializer_list<std::string_view> converted)
{
    std::string refusal = wordQuantifierRefusal(prefs, typed);
    return refusal.empty() ? classRefusal(prefs, converted) : refusal;
}

RunInputs contextInputs(const class_wnd_main_prefs& prefs, std::string_view ef_regex)
{
    const bool pretextOn = prefs.bool_cb_searchRegexPretext;
    const bool posttextOn = prefs.bool_cb_searchRegexPosttext;
    const std::string& pretext = pretextOn ? prefs.str_ef_searchRegexPretext : prefs.str_ef_contextlength;
    const std::string& posttext = posttextOn ? prefs.str_ef_searchRegexPosttext : prefs.str_ef_contextlength;
    const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);
    RunInputs in;
    in.contextFilters = true;
    in.searchPattern = regexModule::convertCharacters(ef_regex, prefs.str_ef_w, corpus);
    in.searchPatternPretext = regexModule::convertCharacters(pretext, prefs.str_ef_w, corpus);
    in.searchPatternPosttext = regexModule::convertCharacters(posttext, prefs.str_ef_w, corpus);
    // The context length that stands in for a filter that is off is no
    // pattern of the user's.
    const auto filter = [](std::string_view pattern, bool on) { return on ? pattern : std::string_view(); };
    in.refusal = patternRefusal(
        prefs, {ef_regex, filter(pretext, pretextOn), filter(posttext, posttextOn)},
        {in.searchPattern, filter(in.searchPatternPretext, pretextOn), filter(in.searchPatternPosttext, posttextOn)});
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
    const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);
    RunInputs in;
    in.searchPattern = prefs.bool_cb_useregex ? regexModule::convertCharacters(ef_regex, prefs.str_ef_w, corpus)
                                              : regexModule::convertCharactersNoRegex(ef_regex, corpus);
    if (prefs.bool_cb_useregex)
        in.refusal = patternRefusal(prefs, {ef_regex}, {in.searchPattern});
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
    in.searchPattern = regexModule::convertCharacters(ef_regex, prefs.str_ef_w, encodingFromCode(prefs.str_pm_encoding));
    in.refusal = patternRefusal(prefs, {ef_regex}, {in.searchPattern});
    return in;
}

} // namespace searchCommand

namespace menuCommand {

std::string typeTokenFilter(std::string_view answer, std::string_view str_ef_w)
{
    const std::string replaced = regexModule::replaceWordClass(answer, str_ef_w);
    return regexModule::replaceAllText(replaced, "\\", "\\\\");
}

std::string typeTokenFilterRefusal(std::string_view answer, const class_wnd_main_prefs& prefs)
{
    return wordQuantifierRefusal(prefs, {answer});
}

} // namespace menuCommand
