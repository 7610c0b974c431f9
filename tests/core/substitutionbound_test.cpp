// A replace-all by pattern ends on every value: it rewrites it, or names
// the limit it met and yields nothing, also when each start position on its
// own stays within the engine's limits but there are a million of them; and
// a program that is ending stops it at once.

#include "common/childdeadline.h"
#include "core/regex.h"
#include "core/pattern/regexmodule.h"
#include "recordinghost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testSupport::answerWithin;

// What a substitution gave, and the boxes it showed, as one text the child
// can hand back: the result's length and first bytes, then each box.
std::string outcome(const std::string& result, const RecordingHost& host)
{
    std::string text = std::to_string(result.size()) + ":" + result.substr(0, 8);
    for (const std::string& box : host.boxes)
        text += "\nbox: " + box;
    return text;
}

// One long item of a corpus file, with no blank and no "x": a pattern that
// needs an "x" tries every start position in it to its end.
std::string withoutX(std::size_t length)
{
    return std::string(length, 'a');
}

TEST(SubstitutionBound, APatternThatTriesEveryStartPositionAtLengthNamesItsLimitAndYieldsNothing)
{
    // Above the default time limit, however busy the machine.
    const auto answer = answerWithin(120s, [] {
        RecordingHost host;
        const std::string result = regexModule::regexSubstitute("(a|b)*x", "[$1]", withoutX(1000000), host);
        return outcome(result, host);
    });
    ASSERT_TRUE(answer) << "the substitution did not end";
    EXPECT_EQ(answer->substr(0, answer->find('\n')), "0:") << *answer;
    EXPECT_NE(answer->find("box: The regular expression could not be matched against a text of 1000000 bytes: "),
              std::string::npos)
        << *answer;
    EXPECT_NE(answer->find("time limit of 10 seconds"), std::string::npos) << *answer;
    EXPECT_EQ(answer->find("\nbox: ", answer->find("box: ") + 1), std::string::npos) << "one box: " << *answer;
}

TEST(SubstitutionBound, TheLimitCountsEveryStartPositionTogether)
{
    const auto answer = answerWithin(30s, [] {
        const Regex regex = std::move(std::get<Regex>(Regex::compile("(a|b)*x")));
        const auto started = std::chrono::steady_clock::now();
        try {
            regex.replaceAll(withoutX(600000), "y", 500ms);
            return std::string("rewritten");
        } catch (const RegexLimit& limit) {
            const auto took = std::chrono::steady_clock::now() - started;
            return std::string(limit.what()) + "\nafter "
                + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        }
    });
    ASSERT_TRUE(answer) << "the substitution did not end";
    EXPECT_NE(answer->find("600000 bytes: time limit of 0.5 seconds exceeded"), std::string::npos) << *answer;
}

// Long values that finish today finish as they did, whatever the pattern
// costs at one position (up to the engine's own limit) and however many
// matches there are.
TEST(SubstitutionBound, OrdinaryLongSubstitutionsStillFinish)
{
    const auto answer = answerWithin(120s, [] {
        RecordingHost host;
        std::string text;
        const std::string million = withoutX(1000000);
        text += regexModule::regexSubstitute("a", "b", million, host) == std::string(1000000, 'b') ? "a>b ok\n"
                                                                                                    : "a>b wrong\n";
        std::string alternating;
        for (std::size_t i = 0; i < 1000000; ++i)
            alternating += i % 2 ? 'a' : 'b';
        text += "group " + regexModule::regexSubstitute("(a|b)*x", "[$1]", alternating + "x!", host) + "\n";
        const std::string empty = regexModule::regexSubstitute("x*", "-", million, host);
        text += "empty " + std::to_string(empty.size()) + " " + empty.substr(0, 4) + "\n";
        text += "anchored " + std::to_string(regexModule::regexSubstitute("^a", "", million, host).size()) + "\n";
        for (const std::string& box : host.boxes)
            text += "box: " + box + "\n";
        return text;
    });
    ASSERT_TRUE(answer) << "the substitutions did not end";
    EXPECT_EQ(*answer, "a>b ok\ngroup [a]!\nempty 2000001 -a-a\nanchored 999999\n");
}

// The same rewrite, wherever one stretch of start positions ends and the
// next begins: every match found as one search from each match's end finds
// it, looking behind and ahead across the stretch's ends.
TEST(SubstitutionBound, RewritesAsOneSearchFromEachMatchEnd)
{
    std::mt19937 random(33);
    std::string source;
    const char letters[] = "ab \n";
    for (int i = 0; i < 200000; ++i)
        source += letters[random() % 4];
    for (const char* pattern : {"a", "ab", "b+", "(?<=a)b", "\\bab\\b", "a\\n", "^b", "b$", "(a|b)*a ", "[ab]{3}",
                                "a(?=b)", "(?<![ab])a+", "b(?! )", "(a+)(b+)"}) {
        const Regex regex = std::move(std::get<Regex>(Regex::compile(pattern)));
        std::string expected;
        std::size_t copied = 0;
        for (auto found = regex.search(source); found; found = regex.search(source, found->end)) {
            expected.append(source, copied, found->start - copied);
            expected += "<" + source.substr(found->start, found->end - found->start) + ">";
            copied = found->end;
        }
        expected.append(source, copied);
        const std::string rewritten = regex.replaceAll(source, "<$0>");
        EXPECT_TRUE(rewritten == expected) << pattern;
    }
}

// A termination signal while a pattern runs: the substitution stops at once,
// naming why, so that the window's thread can go on to quit.
TEST(SubstitutionBound, AProgramThatIsEndingStopsTheSubstitutionAtOnce)
{
    const auto answer = answerWithin(30s, [] {
        RecordingHost host;
        std::thread signal([] {
            std::this_thread::sleep_for(300ms);
            Regex::stopAllMatches();
        });
        const auto started = std::chrono::steady_clock::now();
        const std::string result = regexModule::regexSubstitute("(a|b)*x", "[$1]", withoutX(1000000), host);
        const auto took = std::chrono::steady_clock::now() - started;
        signal.join();
        std::string text = outcome(result, host);
        text += "\nbefore the limit " + std::string(took < 5s ? "yes" : "no");
        // Nothing starts once the program ends.
        const Regex regex = std::move(std::get<Regex>(Regex::compile("a")));
        try {
            text += "\nafterwards " + regex.replaceAll("aaa", "b");
        } catch (const RegexLimit& limit) {
            text += std::string("\nafterwards: ") + limit.what();
        }
        Regex::allowMatches();
        text += "\nallowed " + regex.replaceAll("aaa", "b");
        return text;
    });
    ASSERT_TRUE(answer) << "the substitution did not stop";
    EXPECT_NE(answer->find("0:\nbox: The regular expression could not be matched against a text of 1000000 bytes: "
                           "stopped because the program is ending"),
              std::string::npos)
        << *answer;
    EXPECT_NE(answer->find("before the limit yes"), std::string::npos) << *answer;
    EXPECT_NE(answer->find("afterwards: The regular expression could not be matched against a text of 3 bytes: "
                           "stopped because the program is ending"),
              std::string::npos)
        << *answer;
    EXPECT_NE(answer->find("allowed bbb"), std::string::npos) << *answer;
}

} // namespace
