#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"

using namespace engine;

TEST(Random, SeedMakesRunsRepeatableAndRangesHalfOpen) {
    Random::seed(42);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::range(0, 4));
    Random::seed(42);
    std::vector<int> b;
    for (int i = 0; i < 50; ++i) b.push_back(Random::range(0, 4));
    EXPECT_EQ(a, b);
    for (int v : a) EXPECT_TRUE(v >= 0 && v < 4);
    EXPECT_EQ(Random::range(3, 3), 3);
    std::vector<int> v{1, 2, 3, 4, 5, 6};
    Random::shuffle(v);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Log, KeyQueryValuesAreRedacted) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://speech.example/v1/speech:recognize?key=AIzaSECRET",
         "https://speech.example/v1/speech:recognize?key=***"},
        {"GET /x?a=1&key=abc&b=2 failed", "GET /x?a=1&key=***&b=2 failed"},
        {"monkey=banana", "monkey=banana"},
        {"no secrets here", "no secrets here"},
    };
    for (auto& c : cases) EXPECT_EQ(redactSecrets(c.in), c.out) << c.in;
    log::setStderrEnabled(false);
    log::startCapture();
    log::error("request to https://h/r?key=SECRET timed out");
    auto lines = log::stopCapture();
    log::setStderrEnabled(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("SECRET"), std::string::npos);
}
