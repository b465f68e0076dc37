#include "core/runtime/Instant.h"

#include <gtest/gtest.h>

using quorvane::Instant;

TEST(Instant, ParsesBackendFormsAndKeepsMicroseconds)
{
    struct Case {
        const char* text;
        const char* isoUtc;
        bool utc;
    } cases[] = {
        {"2025-03-01T08:11:12.123456+00:00", "2025-03-01T08:11:12.123456Z", true},
        {"2025-03-01 08:11:12.123456+00", "2025-03-01T08:11:12.123456Z", true},
        {"2025-03-01T10:11:12.5+02:00", "2025-03-01T08:11:12.500000Z", true},
        {"2025-03-01T08:11:12Z", "2025-03-01T08:11:12.000000Z", true},
        {"2025-03-01", "2025-03-01T00:00:00.000000Z", true},
        {"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z", true},
    };
    for (const auto& c : cases) {
        const auto parsed = Instant::parseIso(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toIsoUtc(), QString::fromUtf8(c.isoUtc)) << c.text;
        EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
    }
    for (const char* bad : {"", "2025-13-01", "yesterday", "2025-02-30T00:00:00Z"})
        EXPECT_FALSE(Instant::parseIso(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Instant, TextFormAndEqualityFollowTheUtcFlag)
{
    const auto utc = *Instant::parseIso(u"2024-05-06T07:08:09Z");
    EXPECT_EQ(utc.toTextForm(), QStringLiteral("2024-05-06 07:08:09.000Z"));
    EXPECT_EQ(utc.addMicros(123456).toTextForm(), QStringLiteral("2024-05-06 07:08:09.123456Z"));
    const auto local = *Instant::parseIso(u"2024-05-06T07:08:09");
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toTextForm(), QStringLiteral("2024-05-06 07:08:09.000"));
    EXPECT_NE(utc, Instant::fromLocalMicros(utc.microsSinceEpoch()));
    EXPECT_EQ(utc, Instant::fromUtcMicros(utc.microsSinceEpoch()));
}
