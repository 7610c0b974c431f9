/*
 * Puts one TAB before every value but the first, so {"a","b"} gives "a<TAB>b" and no values give
 * "".
 */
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
