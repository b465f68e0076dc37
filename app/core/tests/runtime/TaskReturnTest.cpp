// What a coroutine hands back: a co_returned member or cache entry is copied, never moved out,
// whatever its type against the task's; a local still moves.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

struct Cache {
    std::map<QString, QStringList> entries;
    QStringList last;

    // The entry as an optional: a value of another type than the stored one.
    QCoro::Task<std::optional<QStringList>> lookUp(QString key)
    {
        co_return entries.at(key);
    }
    // The same type, from a member.
    QCoro::Task<QStringList> lastOne()
    {
        co_return last;
    }
};

template <typename T>
T finished(QCoro::Task<T> task)
{
    EXPECT_TRUE(task.isReady()) << "the coroutine never suspends";
    return QCoro::waitFor(std::move(task));
}

TEST(TaskReturn, AMemberIsCopiedOutOfTheCoroutineNotMovedOut)
{
    Cache cache;
    cache.entries[QStringLiteral("route")] = {QStringLiteral("Sofia"), QStringLiteral("Varna")};
    cache.last = {QStringLiteral("Plovdiv")};
    for (int hit = 0; hit < 3; ++hit) {
        const std::optional<QStringList> answer = finished(cache.lookUp(QStringLiteral("route")));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->size(), 2) << "hit " << hit;
        EXPECT_EQ(cache.entries.at(QStringLiteral("route")).size(), 2) << "the entry is still whole after hit " << hit;
        EXPECT_EQ(finished(cache.lastOne()), QStringList{QStringLiteral("Plovdiv")});
        EXPECT_EQ(cache.last, QStringList{QStringLiteral("Plovdiv")});
    }
}

} // namespace
