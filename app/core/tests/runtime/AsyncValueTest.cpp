// What a screen reads from an asynchronous value: the data, or one replacement for every other
// state, with the previous state of a refresh and of a reload.

#include "core/runtime/AsyncValue.h"

#include <QString>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Data passes through unchanged and any other state becomes "fallback", so one string tells which
// branch was taken.
QString read(const AsyncValue<QString>& value)
{
    return value.valueOrElse([](const QString& data) { return data; }, [] { return QStringLiteral("fallback"); });
}

// Runs each state through valueOrElse and valueOr, which must agree. A refresh reads as the state
// it refreshes: "old" over data, even when nested twice, but "fallback" over an error, although
// that error carries "x" as its previous value. A reload hides the old data at once.
TEST(AsyncValueTest, ValueOrElseAndValueOrGiveDataOrTheFallback)
{
    const auto error = std::make_exception_ptr(std::runtime_error("offline"));
    const auto loaded = AsyncValue<QString>::data(QStringLiteral("old"));
    const struct {
        const char* name;
        AsyncValue<QString> value;
        const char* expected;
    } cases[] = {
        {"data", loaded, "old"},
        {"loading", AsyncValue<QString>::loading(), "fallback"},
        {"error", AsyncValue<QString>::failure(error), "fallback"},
        {"error with a previous value", AsyncValue<QString>::failure(error, QStringLiteral("old")), "fallback"},
        {"refresh of data", AsyncValue<QString>::refreshing(loaded), "old"},
        {"refresh of an error", AsyncValue<QString>::refreshing(AsyncValue<QString>::failure(error, QStringLiteral("x"))),
            "fallback"},
        {"refresh of a refresh", AsyncValue<QString>::refreshing(AsyncValue<QString>::refreshing(loaded)), "old"},
        {"reload after a change", AsyncValue<QString>::reloading(loaded), "fallback"},
        {"refresh with nothing before", AsyncValue<QString>::refreshing(AsyncValue<QString>::loading()), "fallback"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.value), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(c.value.valueOr(QStringLiteral("fallback")), QString::fromLatin1(c.expected)) << c.name;
    }
    EXPECT_TRUE(AsyncValue<QString>::refreshing(loaded).isRefreshing());
    EXPECT_FALSE(AsyncValue<QString>::reloading(loaded).isRefreshing());
    // The old value is hidden from valueOr during a reload but not lost: previous() still leads to
    // it. It may be dereferenced here because loaded was given as the state before.
    EXPECT_EQ(AsyncValue<QString>::reloading(loaded).previous()->value(), QStringLiteral("old"));
}

} // namespace
} // namespace quorvane
