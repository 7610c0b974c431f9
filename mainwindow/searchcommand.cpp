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

RunInputs contextInputs(const class_wnd_main_prefs& prefs, std::string_view ef_regex)
{
    RunInputs in;
    in.contextFilters = true;
    in.searchPattern = std::string(ef_regex);
    in.searchPatternPretext =
        prefs.bool_cb_searchRegexPretext ? prefs.str_ef_searchRegexPretext : prefs.str_ef_contextlength;
    in.searchPatternPosttext =
        prefs.bool_cb_searchRegexPosttext ? prefs.str_ef_searchRegexPosttext : prefs.str_ef_contextlength;
    in.refusal = wordQuantifierRefusal(
        prefs, {in.searchPattern,
                prefs.bool_cb_searchRegexPretext ? std::string_view(in.searchPatternPretext) : "",
                prefs.bool_cb_searchRegexPosttext ? std::string_view(in.searchPatternPosttext) : ""});
    const Encoding corpus = encodingFromCode(prefs.str_pm_encoding);
    in.searchPattern = regexModule::convertCharacters(in.searchPattern, prefs.str_ef_w, corpus);
    in.searchPatternPretext = regexModule::convertCharacters(in.searchPatternPretext, prefs.str_ef_w, corpus);
    in.searchPatternPosttext = regexModule::convertCharacters(in.searchPatternPosttext, prefs.str_ef_w, corpus);
    if (!in.refusal.empty())
        return in;
    in.refusal = classRefusal(prefs, {in.searchPattern,
                                      prefs.bool_cb_searchRegexPretext ? std::string_view(in.searchPatternPretext) : "",
                                      prefs.bool_cb_searchRegexPosttext ? std::string_view(in.searchPatternPosttext) : ""});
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
    if (prefs.bool_cb_useregex) {
        in.refusal = wordQuantifierRefusal(prefs, {ef_regex});
        if (in.refusal.empty())
            in.refusal = classRefusal(prefs, {in.searchPattern});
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
    in.searchPattern = regexModule::convertCharacters(ef_regex, prefs.str_ef_w, encodingFromCode(prefs.str_pm_encoding));
    in.refusal = wordQuantifierRefusal(prefs, {ef_regex});
    if (in.refusal.empty())
        in.refusal = classRefusal(prefs, {in.searchPattern});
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
