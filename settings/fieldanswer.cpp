#include "settings/fieldanswer.h"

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
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = answer.find('\t', start);
        if (at == std::string_view::npos) {
            fields.emplace_back(answer.substr(start));
            return fields;
        }
        fields.emplace_back(answer.substr(start, at - start));
        start = at + 1;
    }
}
