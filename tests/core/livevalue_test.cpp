// A value written on one thread and read on others while it changes: every
// read is one whole write.

#include "core/livevalue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two fields that every write keeps equal, long enough that a copy made
// while a write is under way would show it.
struct Pair {
    std::string a;
    std::string b;
};

TEST(LiveValueTest, ReadersSeeWholeWritesOnlyWhileAWriterChangesTheValue)
{
    LiveValue<Pair> value(Pair{"start", "start"});
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                const Pair seen = value.get();
                if (seen.a != seen.b)
                    ++torn;
                ++reads;
            }
        });
    // The writer goes on until the readers have been at work beside it: on
    // a busy machine their threads may first run only after 20,000 writes.
    const auto textOf = [](int i) { return std::string(64 + i % 64, static_cast<char>('a' + i % 26)); };
    int i = 0;
    for (; i < 20000 || reads.load() < 1000; ++i) {
        const std::string text = textOf(i);
        if (i % 2)
            value.set(Pair{text, text});
        else
            value.update([&](Pair& p) {
                p.a = text;
                p.b = text;
            });
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    const Pair last = value.get();
    EXPECT_EQ(last.a, textOf(i - 1));
}

} // namespace
