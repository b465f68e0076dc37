// notify-shared-tracking-change answers 204 only for a work order of the caller's company; every
// other id, another company's included, is not found, so that nothing about it leaks.
#include "SampleBackend.h"

#include <gtest/gtest.h>

using namespace quorvane::backend;
using namespace quorvane::backend::testing;

namespace {

// Stores one trip for company A and lets different callers name it in the same request, expecting
// 204 for company A's user and 404 for the others. Ids that are unknown, malformed, missing or of
// the wrong type get that same 404, so the status does not tell a caller which of these it was. A
// caller without a user gets 401 instead, even for the trip that exists.
TEST(SharedTrackingChange, OnlyTheCallersCompanysWorkOrderIsFound)
{
    const QString trip = Sample::newId();
    Sample::sql("insert into public.trips (id, company_id, trip_number, status, activities) values (" + Sample::quotedId(trip)
        + ", " + Sample::quotedId(Sample::companyA) + ", 'TRACK-1', 'active', '[]')");
    auto userA = Sample::user(Sample::userA);
    auto userB = Sample::user(Sample::userB);
    auto nobody = Sample::user(Sample::userNobody);
    const QByteArray own = "{\"tripId\":\"" + trip.toUtf8() + "\"}";
    struct Case {
        const char *name;
        BackendClient *client;
        QByteArray body;
        int status;
    };
    // The first three cases share one body, so only the caller differs. The text with a quote in
    // it must end as a plain 404 and not as a database error.
    const Case cases[] = {
        {"own company", userA.get(), own, 204},
        {"another company", userB.get(), own, 404},
        {"no company", nobody.get(), own, 404},
        {"unknown id", userA.get(), "{\"tripId\":\"" + Sample::newId().toUtf8() + "\"}", 404},
        {"not an id", userA.get(), "{\"tripId\":\"' or 1=1 --\"}", 404},
        {"no id", userA.get(), "{}", 404},
        {"a number", userA.get(), "{\"tripId\":7}", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse r = c.client->request("POST", "/functions/v1/notify-shared-tracking-change",
            {{"Content-Type", "application/json"}}, c.body);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(Sample::anon()->request("POST", "/functions/v1/notify-shared-tracking-change",
                  {{"Content-Type", "application/json"}}, own).status,
        401);
}

} // namespace
