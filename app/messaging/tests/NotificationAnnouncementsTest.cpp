// Which feed items are announced: the silent baseline, empty ids, ids remembered across their
// disappearance, the cut past 1000 remembered ids, and the title of a blank item.

#include "messaging/NotificationAnnouncements.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const Instant kStart = Instant::fromUtcMicros(1'767'000'000LL * 1'000'000);

NotificationItem item(const QString& id, std::int64_t secondsAfterStart, const QString& title = u"T"_qs)
{
    NotificationItem i;
    i.id = id;
    i.title = title;
    i.createdAt = Instant::fromUtcMicros(kStart.microsSinceEpoch() + secondsAfterStart * 1'000'000);
    return i;
}

QStringList ids(const QList<NotificationItem>& items)
{
    QStringList out;
    for (const NotificationItem& i : items)
        out << i.id;
    return out;
}

TEST(NotificationAnnouncements, theFirstStateIsASilentBaselineAndAnIdIsAnnouncedOnce)
{
    NotificationAnnouncementLog log(kStart);
    const QList<NotificationItem> first{item(u"old:1"_qs, -60), item(u"old:2"_qs, -1)};
    EXPECT_TRUE(log.take(nullptr, first).isEmpty());
    EXPECT_TRUE(log.remembers(u"old:1"_qs) && log.remembers(u"old:2"_qs));

    // A new one, one without id, and one created at the start itself.
    const QList<NotificationItem> second{item(u"new:1"_qs, 5), item({}, 6), item(u"new:0"_qs, 0), first[0], first[1]};
    EXPECT_EQ(ids(log.take(&first, second)), (QStringList{u"new:1"_qs, u"new:0"_qs}));
    EXPECT_FALSE(log.remembers(QString()));

    // Gone and back while remembered: not again.
    const QList<NotificationItem> without{first[0]};
    EXPECT_TRUE(log.take(&second, without).isEmpty());
    EXPECT_TRUE(log.take(&without, second).isEmpty());
}

TEST(NotificationAnnouncements, pastAThousandRememberedIdsOnlyTheFirstTwoHundredOfTheFeedStay)
{
    NotificationAnnouncementLog log(kStart);
    QList<NotificationItem> many;
    for (int n = 0; n < 1001; ++n)
        many.append(item(u"geo:"_qs + QString::number(n), 10));
    const QList<NotificationItem> announced = log.take(nullptr, many);
    EXPECT_EQ(announced.size(), 1001);
    EXPECT_TRUE(log.remembers(u"geo:199"_qs));
    EXPECT_FALSE(log.remembers(u"geo:200"_qs));
    EXPECT_FALSE(log.remembers(u"geo:1000"_qs));

    // An older item forgotten by the cut is announced again when it comes back.
    const QList<NotificationItem> back{many[500]};
    const QList<NotificationItem> empty;
    EXPECT_EQ(ids(log.take(&empty, back)), QStringList{u"geo:500"_qs});
}

TEST(NotificationAnnouncements, aBlankTitleIsAnnouncedAsNotification)
{
    EXPECT_EQ(announcedTitle(item(u"a"_qs, 0, u"  "_qs)), u"Notification"_qs);
    EXPECT_EQ(announcedTitle(item(u"a"_qs, 0, u" Geofence entered "_qs)), u"Geofence entered"_qs);
}

} // namespace
} // namespace quorvane
