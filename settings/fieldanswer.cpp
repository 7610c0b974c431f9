#include "settings/fieldanswer.h"

#include "core/textsplit.h"

std::string joinFieldAnswer(const std::vector<std::string>& values)
{
    std::string answer;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            answer += '\t';
        answer += values[i];
    }
    return answer;
}

std::vector<std::string> splitFieldAnswer(std::string_view answer)
{
    const auto fields = textSplit::splitAt(answer, '\t');
    return {fields.begin(), fields.end()};
}
