/*
 * Checks how DateTime reads and writes its text forms, orders instants and does arithmetic, under
 * a time zone set by the fixture so that local text has one known UTC value. The zone and the
 * general pattern are both process-wide, so the tear-down puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "engine/json/date_time.h"

using namespace engine;

namespace {
// A fixed zone three hours east of UTC with no daylight saving, so local forms are testable
// on any machine.
class LocalZone : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // Copied at once, because setenv may invalidate the text getenv points to. hadTz_ tells an
        // unset variable from one that is set but empty.
        if (old) saved_ = old;
        hadTz_ = old != nullptr;
        // The sign in a POSIX TZ value runs backwards: -3 means three hours ahead of UTC. tzset
        // makes the C library take up the new value.
        setenv("TZ", "XXX-3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        DateTime::setGeneralPattern("dd.MM.yyyy HH:mm:ss");
    }
    std::string saved_;
    bool hadTz_ = false;
};
}  // namespace

TEST_F(LocalZone, ParsesIsoProgramAndGeneralForms) {
    // The same instant as 13:20:30 local. A bare date means local midnight, which is 21:00 UTC on
    // the day before.
    const DateTime t = DateTime::fromUtc(2024, 3, 5, 10, 20, 30);
    struct Case {
        const char* text;
        std::optional<DateTime> want;
    } cases[] = {
        {"2024-03-05T10:20:30Z", t},
        {"2024-03-05T10:20:30.5Z", DateTime::fromUtc(2024, 3, 5, 10, 20, 30, 500)},
        {"2024-03-05T10:20:30.1234567+00:00", DateTime::fromUtc(2024, 3, 5, 10, 20, 30, 123)},
        {"2024-03-05T13:20:30+03:00", t},
        {"2024-03-05T05:20:30-0500", t},
        {"2024-03-05T13:20:30", t},  // no zone: local
        {"2024-03-05 13:20:30", t},
        {"2024-03-05T13:20", t.addSeconds(-30)},
        {"2024-03-05", DateTime::fromUtc(2024, 3, 4, 21, 0, 0)},
        {"05.03.2024 13:20:30", t},
        {"2024-02-30T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T10:20:30+3", std::nullopt},
        {"2024-03-05T10:20:30Zjunk", std::nullopt},
        {"5.3.2024 13:20:30", std::nullopt},
        {"05.03.2024 13:20", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTime::parse(c.text), c.want) << c.text;
}

TEST_F(LocalZone, TextFormsReadBackToTheSameSecond) {
    // Local time is three hours on, which crosses into the next day and month. The 999 ms tell
    // cutting from rounding: the forms without a fraction must show :09, not :10.
    DateTime t = DateTime::fromUtc(2025, 1, 31, 22, 5, 9, 999);
    EXPECT_EQ(t.toProgramForm(), "01.02.2025 01:05:09");
    EXPECT_EQ(t.toGeneralForm(), "01.02.2025 01:05:09");
    EXPECT_EQ(DateTime::parseGeneralForm(t.toGeneralForm()), t.wholeSeconds());
    EXPECT_EQ(t.toIso(), "2025-01-31T22:05:09.999Z");
    EXPECT_EQ(DateTime::parseIso(t.toIso()), t);

    DateTime::setGeneralPattern("MM/dd/yyyy HH:mm:ss");
    EXPECT_EQ(t.toGeneralForm(), "02/01/2025 01:05:09");
    // parse follows the general pattern in force, while the program form below keeps its fixed
    // order.
    EXPECT_EQ(DateTime::parse("02/01/2025 01:05:09"), t.wholeSeconds());
    EXPECT_EQ(t.toProgramForm(), "01.02.2025 01:05:09");

    DateTime now = DateTime::now();
    DateTime::setGeneralPattern("dd.MM.yyyy HH:mm:ss");
    EXPECT_EQ(DateTime::parseGeneralForm(now.toGeneralForm()), now.wholeSeconds());
}

TEST_F(LocalZone, OrdersByInstantAndDefaultsToYearOne) {
    DateTime stamp = *DateTime::parseProgramForm("10.06.2024 12:00:00");
    // Noon local is 09:00 UTC; the three lines try a second before it, the instant itself and a
    // millisecond after.
    EXPECT_LT(*DateTime::parseIso("2024-06-10T08:59:59Z"), stamp);
    EXPECT_EQ(*DateTime::parseIso("2024-06-10T09:00:00Z"), stamp);
    EXPECT_GT(*DateTime::parseIso("2024-06-10T09:00:00.001Z"), stamp);
    EXPECT_EQ(stamp.addDays(-500).addDays(500), stamp);
    EXPECT_EQ(DateTime().toIso(), "0001-01-01T00:00:00Z");
    EXPECT_LT(DateTime(), DateTime::fromUnixMs(0));
    // Seconds round down, not toward zero: -1.5 s gives -2 with 500 ms left over, the same instant
    // as the 23:59:58.500 written below.
    EXPECT_EQ(DateTime::fromUnixMs(-1500).unixSeconds(), -2);
    EXPECT_EQ(DateTime::fromUtc(1969, 12, 31, 23, 59, 58, 500).toIso(), "1969-12-31T23:59:58.500Z");
}
