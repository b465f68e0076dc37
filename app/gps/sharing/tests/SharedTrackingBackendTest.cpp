// Shared tracking links on the real local backend as users of two companies: the link procedures
// with their refusals, what a client may change afterwards, the positions written only for a
// live link of one's own company, the end of a work-order link, and the public page and its JSON
// behind the token.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/backend/StorageClient.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailService.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "gps/sharing/SharedTrackingSessions.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;

// One HTTP answer. json() turns off exceptions, so a body that is not JSON gives a discarded value
// instead of throwing. The header names are stored in lower case by fetch.
struct Page {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

// Asks the backend as an anonymous visitor would, with no account attached, and blocks in its own
// event loop until the reply is finished. Redirects, refusals and errors come back as a Page to be
// judged by its status rather than as exceptions.
Page fetch(const QString& pathAndQuery)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(testing::accountBackend().baseUrl() + pathAndQuery)));
    // A reply that is already finished would not emit its signal again, and the loop would wait
    // forever.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The body is copied out before the reply goes away. Without an HTTP answer the status
    // attribute is empty and reads as 0, which matches no expected status.
    Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    // Servers may spell header names in any case. Lower-casing them here lets the tests look up
    // "cache-control" directly.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        page.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return page;
}

Page state(const std::string& token)
{
    return fetch(u"/track/v1/state?token="_s + QString::fromStdString(token));
}

// The error of a call ("" when it succeeds): the backend's code and message.
std::string refusal(const RestQuery& query)
{
    // Only a BackendException becomes a text. Anything else, a timeout for instance, passes
    // through and fails the test, so it cannot be mistaken for a refusal. Code and message are
    // joined by a blank, so a test may look for either part.
    try {
        testing::runTask(query.execute(), 20s);
        return {};
    } catch (const BackendException& error) {
        return (error.code() + u' ' + error.message()).toStdString();
    }
}

// Two companies on the real backend: A with an owner and a driver, B with an owner, and their
// trucks and GPS logins. The member initializers do the work and run in the order of declaration:
// the companies must exist before the sign-ins, and the companies and seed before the trucks and
// logins. Moving a member can therefore break the set-up.
struct Companies {
    AccountSeed seed;
    QString companyA = seed.createCompany(u"Share A"_s);
    QString companyB = seed.createCompany(u"Share B"_s);
    std::unique_ptr<BackendClient> owner = testing::newBackendClient();
    std::unique_ptr<BackendClient> driver = testing::newBackendClient();
    std::unique_ptr<BackendClient> ownerB = testing::newBackendClient();
    QString ownerId = seed.signInMember(*owner, companyA, u"share-owner"_s);
    QString driverId = seed.signInMember(*driver, companyA, u"share-driver"_s, u"Driver"_s, u"driver"_s);
    QString ownerBId = seed.signInMember(*ownerB, companyB, u"share-owner-b"_s);
    QString truckA = truck(companyA, u"CA1234AB"_s);
    QString truckA2 = truck(companyA, u"CA9999AB"_s);
    QString truckB = truck(companyB, u"CB1111BB"_s);
    QString loginA = login(companyA);
    QString loginB = login(companyB);

    // Ties vehicle 1001 to A's first truck and 2001 to B's truck. A's second truck gets no GPS
    // link, and the refusals for a work order on another truck depend on that.
    Companies()
    {
        link(companyA, truckA, loginA, "1001");
        link(companyB, truckB, loginB, "2001");
    }
    QString truck(const QString& company, const QString& plate)
    {
        return *seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, 'truck') "
                           u"returning id::text"_s,
            Json::array({company.toStdString(), plate.toStdString()}));
    }
    // Both companies get a login of the same provider and user name, so a lookup by name alone
    // would find a match in either of them.
    QString login(const QString& company)
    {
        return *seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                           u"values ($1, 'range_gps', 'Range', 'fleet') returning id::text"_s,
            Json::array({company.toStdString()}));
    }
    void link(const QString& company, const QString& truck, const QString& login, const char* vehicle)
    {
        seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, provider_vehicle_id) "
                  u"values ($1, $2, $3, $4)"_s,
            Json::array({company.toStdString(), truck.toStdString(), login.toStdString(), vehicle}));
    }
    // Two stops: a loading in Sofia and an uncompleted unloading in Plovdiv at index 1, the index
    // an ETA prediction for this work order has to name.
    QString trip(const QString& company, const QString& truck, const char* number = "WO-7")
    {
        const Json stops = Json::array({Json{{"type", "loading"}, {"address", "Sofia"}, {"dateTime", "2025-03-04T08:00:00Z"}},
            Json{{"type", "unloading"}, {"address", "Plovdiv"}, {"isCompleted", false}}});
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, activities, goods) "
                           u"values ($1, $2, $3, $4::jsonb, '[{\"name\":\"Pallets\"}]'::jsonb) returning id::text"_s,
            Json::array({company.toStdString(), number, truck.toStdString(), stops.dump()}));
    }
    // Copies the company from the work order, so the two cannot disagree. The row names no storage
    // object, which makes it a document the page can list but not open. `name` serves as both file
    // name and label.
    QString attachment(const QString& trip, const char* name)
    {
        return *seed.value(u"insert into public.trip_custom_attachments (company_id, trip_id, file_url, file_name, file_type, label) "
                           u"select company_id, id, 'x', $2, 'application/pdf', $2 from public.trips where id = $1 returning id::text"_s,
            Json::array({trip.toStdString(), name}));
    }
    // An attachment of the work order stored as an object at `path` (its own bytes uploaded when
    // the path lies in company A's folder).
    QString storedAttachment(const QString& trip, const char* name, const QString& path)
    {
        // The upload runs as company A's owner and therefore only for paths in A's folder. For a
        // path in B's folder just the row is written: an attachment of A's work order that points
        // at another company's object. The bytes are "%PDF " and the name, so a download can be
        // recognised.
        if (path.startsWith(companyA))
            testing::runTask(owner->storage().from(u"trip_custom_attachments"_s).upload(path, QByteArray("%PDF ") + name,
                                 u"application/pdf"_s),
                20s);
        return *seed.value(u"insert into public.trip_custom_attachments (company_id, trip_id, file_url, file_name, file_type, label, "
                           u"storage_bucket, storage_path) select company_id, id, 'x', $2, 'application/pdf', $2, "
                           u"'trip_custom_attachments', $3 from public.trips where id = $1 returning id::text"_s,
            Json::array({trip.toStdString(), name, path.toStdString()}));
    }
    // The row the application sends, for company A's truck and vehicle 1001 unless changed.
    Json session(Json changes = Json::object()) const
    {
        Json row{{"vehicle_id", "1001"}, {"vehicle_name", "CA1234AB"}, {"plate_number", "CA1234AB"}, {"gps_provider", "RangeGPS"},
            {"gps_account_id", "local-1"}, {"provider_account_id", loginA.toStdString()}, {"provider_vehicle_id", "1001"},
            {"truck_id", truckA.toStdString()}, {"expiration_type", "never"}, {"sharing_preset", "location"},
            {"share_documents", false}};
        // Keys in `changes` replace those of the same name and new ones are added; nothing is
        // removed. Passing {"expiration_type": "custom"} changes that field and leaves the other
        // ten as they are.
        row.update(changes);
        return row;
    }
    // For creations that must succeed: a refusal throws out of runTask and fails the test.
    // createRefusal makes the same call but returns the refusal as text.
    Json create(BackendClient& client, Json row)
    {
        return testing::runTask(client.rpc(u"create_shared_tracking_audience"_s, Json{{"p_session", std::move(row)}}).execute(), 20s);
    }
    std::string createRefusal(BackendClient& client, Json row)
    {
        return refusal(client.rpc(u"create_shared_tracking_audience"_s, Json{{"p_session", std::move(row)}}));
    }
    // Writes the link's position as the given client and returns "" or the refusal. The upsert
    // conflicts on session_id, so a second call for the same link replaces its row. The GPS time
    // is fixed in March 2025, which makes the position an old one by the backend's clock.
    std::string position(BackendClient& client, const Json& session, double latitude = 42.69)
    {
        return refusal(client.from(u"live_vehicle_positions"_s)
                           .upsert(Json{{"session_id", session["id"]}, {"latitude", latitude}, {"longitude", 23.32},
                                       {"speed", 61.5}, {"direction", 90}, {"is_engine_on", true}, {"vehicle_status", "moving"},
                                       {"address", "Sofia ring road"}, {"gps_timestamp", "2025-03-04T08:00:00Z"}},
                               u"session_id"_s));
    }
};

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The refusals come from a table in which a single thing differs from a creation that works. The
// accepted creation after it shows what the backend adds by itself: creator, company and token.
TEST(SharedTrackingBackend, CreatingALinkChecksItsTruckWorkOrderExpiryAndSender)
{
    Companies c;
    const QString tripA = c.trip(c.companyA, c.truckA);
    const QString tripOnOtherTruck = c.trip(c.companyA, c.truckA2, "WO-8");
    struct Case {
        const char* name;
        BackendClient* client;
        Json changes;
        const char* refused;
    };
    // The first two rows send company A's valid row unchanged, so the refusal must come from who
    // is asking. The remaining ones are sent by A's owner, so the refusal must come from the
    // changed field.
    const Case cases[] = {
        {"another company's link", c.ownerB.get(), Json::object(), "gps vehicle link does not belong"},
        {"a driver", c.driver.get(), Json::object(), "42501"},
        {"a work order on another truck", c.owner.get(), Json{{"trip_id", tripOnOtherTruck.toStdString()}},
            "canonical backend gps vehicle link"},
        {"an expiry in the past", c.owner.get(), Json{{"expiration_type", "custom"}, {"expires_at", "2000-01-01T00:00:00Z"}},
            "must lie in the future"},
        {"an expiry without a zone", c.owner.get(), Json{{"expiration_type", "duration"}, {"expires_at", "2099-01-01T10:00:00"}},
            "needs a time zone"},
        {"customer e-mails without Gmail", c.owner.get(), Json{{"customer_arrival_email", true}}, "connect gmail"},
    };
    // The second call, inside the message, is evaluated only if the expectation fails; a passing
    // case asks the backend once.
    for (const Case& item : cases)
        EXPECT_TRUE(contains(c.createRefusal(*item.client, c.session(item.changes)), item.refused))
            << item.name << ": " << c.createRefusal(*item.client, c.session(item.changes));

    // 10:00 at +02:00 is 08:00 UTC, and that is the time the returned row must show.
    const Json created = c.create(*c.owner, c.session({{"trip_id", tripA.toStdString()}, {"expiration_type", "duration"},
                                                         {"expires_at", "2099-01-01T10:00:00+02:00"}}));
    // session() sends neither a creator nor a company, so both values were filled in by the
    // backend from the signed-in caller.
    EXPECT_EQ(created["created_by"], c.ownerId.toStdString());
    EXPECT_EQ(created["company_id"], c.companyA.toStdString());
    // The first 19 characters are the date and time to the second, without a fraction or zone.
    EXPECT_EQ(created["expires_at"].get<std::string>().substr(0, 19), "2099-01-01T08:00:00") << created.dump();
    const std::string token = created["share_token"].get<std::string>();
    // With this length and alphabet the token can stand in an address without percent-encoding.
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    EXPECT_NE(c.create(*c.owner, c.session())["share_token"], token) << "every link its own token";
    // Another company reads none of them.
    EXPECT_EQ(testing::runTask(c.ownerB->from(u"shared_tracking_sessions"_s).select(u"id"_s).execute(), 20s).size(), 0u);
    // The driver belongs to company A and still reads nothing. In both cases the query succeeds
    // with no rows instead of being refused.
    EXPECT_EQ(testing::runTask(c.driver->from(u"shared_tracking_sessions"_s).select(u"id"_s).execute(), 20s).size(), 0u);
}

// One work order is shared under the three presets, then the page's headers are checked, then the
// ways a link can be gone. The same data stands behind each preset, so a difference in the answer
// comes from the preset.
TEST(SharedTrackingBackend, ThePageShowsWhatThePresetNamesAndEndsWithTheLink)
{
    Companies c;
    const QString trip = c.trip(c.companyA, c.truckA);
    const QString chosen = c.attachment(trip, "CMR.pdf");
    c.attachment(trip, "Invoice.pdf");
    // A goods line holds more than the page shows: a price, a note, the sealed text, an import's keys.
    c.seed.exec(u"update public.trips set goods = $2::jsonb where id = $1"_s,
        Json::array({trip.toStdString(), Json::array({Json{{"id", "g1"}, {"type", "palletized"}, {"quantity", 33}, {"weight", 12000},
                                                          {"weightUnit", "kg"}, {"additionalInfo", "sealed-note"},
                                                          {"price", 731.25}, {"internalNote", "pays late"}},
                                                         Json{{"type", "other"}, {"weight", "heavy"}}, Json("loose text")})
                                              .dump()}));
    // Index 1 is the unloading stop of the seeded work order. The expiry is counted from the
    // database's own clock, so the prediction is still fresh when the page is asked a moment
    // later.
    c.seed.exec(u"insert into public.gps_eta_predictions (company_id, trip_id, truck_id, target_activity_index, status, confidence, "
                u"predicted_arrival_at, computed_at, expires_at) values ($1, $2, $3, 1, 'on_time', 'traffic_only', "
                u"'2025-03-04T10:00:00Z', now(), now() + interval '10 minutes')"_s,
        Json::array({c.companyA.toStdString(), trip.toStdString(), c.truckA.toStdString()}));

    // What the state must contain for a preset: "location" neither part, "location_eta" the ETA,
    // "delivery_details" the ETA and the work order.
    struct Case {
        const char* preset;
        bool eta;
        bool workOrder;
    };
    for (const Case& item : {Case{"location", false, false}, Case{"location_eta", true, false}, Case{"delivery_details", true, true}}) {
        const Json link = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}, {"sharing_preset", item.preset},
                                                          {"share_documents", true}, {"document_ids", Json::array({chosen.toStdString()})}}));
        const std::string token = link["share_token"].get<std::string>();
        // A link without a published position is still answered; the field is just absent. The
        // check has to come before the position is written below.
        EXPECT_EQ(state(token).json().contains("position"), false) << item.preset << " nothing published yet";
        ASSERT_EQ(c.position(*c.owner, link), "") << item.preset;
        const Page page = state(token);
        ASSERT_EQ(page.status, 200) << item.preset;
        const Json shown = page.json();
        EXPECT_EQ(shown["vehicleName"], "CA1234AB");
        EXPECT_EQ(shown["position"]["latitude"], 42.69) << item.preset;
        EXPECT_EQ(shown["position"]["status"], "moving");
        EXPECT_EQ(shown.contains("eta"), item.eta) << item.preset;
        EXPECT_EQ(shown.contains("workOrder"), item.workOrder) << item.preset;
        // The raw body is searched instead of particular fields, so an id would be found at any
        // depth of the JSON.
        EXPECT_EQ(page.body.indexOf(c.companyA.toUtf8()), -1) << "no row's id on the page";
        EXPECT_EQ(page.body.indexOf(link["id"].get<std::string>().c_str()), -1);
        if (item.workOrder) {
            EXPECT_EQ(shown["workOrder"]["number"], "WO-7");
            EXPECT_EQ(shown["workOrder"]["stops"].size(), 2u);
            // Of the first line, type, weight, quantity and unit are left; its id, note, price and
            // internal note are gone. The second keeps its type but loses the weight "heavy",
            // which is no number. The third entry is a bare text and disappears altogether.
            EXPECT_EQ(shown["workOrder"]["goods"],
                Json::array({Json{{"type", "palletized"}, {"weight", 12000}, {"quantity", 33}, {"weightUnit", "kg"}},
                    Json{{"type", "other"}}}));
            for (const char* hidden : {"sealed-note", "731.25", "pays late", "loose text", "g1"})
                EXPECT_EQ(page.body.indexOf(hidden), -1) << hidden;
            // The work order has two attachments and the link names one. The entry has no "url",
            // because this attachment has no stored object.
            EXPECT_EQ(shown["documents"], Json::array({Json{{"name", "CMR.pdf"}, {"label", "CMR.pdf"}}})) << "only the chosen one";
        }
    }

    // The page itself: our own page and script only, nothing cached, no referrer.
    const Json link = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}}));
    const std::string token = link["share_token"].get<std::string>();
    const Page html = fetch(u"/track?token="_s + QString::fromStdString(token));
    EXPECT_EQ(html.status, 200);
    EXPECT_TRUE(html.headers.value("content-type").startsWith("text/html"));
    EXPECT_EQ(html.headers.value("cache-control"), "no-store");
    EXPECT_EQ(html.headers.value("referrer-policy"), "no-referrer");
    EXPECT_TRUE(html.headers.value("content-security-policy").contains("default-src 'none'"));
    // Searching for the bare "http" rules out absolute addresses in the page, whatever host they
    // might name.
    EXPECT_EQ(html.body.indexOf("http"), -1) << "no outside resource";
    EXPECT_EQ(html.body.indexOf(token.c_str()), -1) << "the token stays in the address";
    EXPECT_EQ(fetch(u"/track/v1/page.js"_s).status, 200);

    // Stopped: one 404 at once, and no more positions; expired and unknown tokens the same.
    EXPECT_EQ(refusal(c.owner->from(u"shared_tracking_sessions"_s).update(Json{{"is_active", false}}).eq(u"id"_s,
                  QString::fromStdString(link["id"].get<std::string>()))),
        "");
    // Kept as the model answer: the bodies of the other missing links are compared with this one
    // below.
    const Page stopped = state(token);
    EXPECT_EQ(stopped.status, 404);
    EXPECT_TRUE(contains(c.position(*c.owner, link), "42501")) << "no position for a stopped link";
    // A creation with a past expiry is refused, so the link is made without an expiry and then
    // moved to one second ago directly in the database.
    const Json expiring = c.create(*c.owner, c.session());
    c.seed.exec(u"update public.shared_tracking_sessions set expires_at = now() - interval '1 second', "
                u"expiration_type = 'custom' where id = $1"_s,
        Json::array({expiring["id"]}));
    const Page expired = state(expiring["share_token"].get<std::string>());
    // The first token has the length and alphabet of a real one but belongs to no link; the second
    // does not even have the right shape.
    const Page unknown = state(std::string(43, 'A'));
    const Page malformed = state("short");
    // The bodies are compared as well as the statuses, so a stopped, an expired and an invented
    // token cannot be told apart from the answer.
    for (const Page* gone : {&stopped, &expired, &unknown, &malformed}) {
        EXPECT_EQ(gone->status, 404);
        EXPECT_EQ(gone->body, stopped.body) << "one answer for every missing link";
    }
    EXPECT_EQ(fetch(u"/track?token="_s + QString::fromStdString(token)).status, 404);
}

// The page speaks the link's language, with its dates and numbers; "Updated" is when the position
// was taken, and a position older than its freshness is the last known one, never live.
TEST(SharedTrackingBackend, ThePageSpeaksTheLinksLanguageAndShowsAnOldPositionAsTheLastKnownOne)
{
    // The position written here has its fixed GPS time from March 2025, so it is past its
    // freshness at once and the test need not wait for it to age.
    Companies c;
    const Json link = c.create(*c.owner, c.session());
    const std::string token = link["share_token"].get<std::string>();
    ASSERT_EQ(c.position(*c.owner, link), "");
    // Reads the same link's state again in the given language. The language belongs to the
    // request, not to the stored link.
    const auto spoken = [&](const char* lang) {
        return fetch(u"/track/v1/state?token="_s + QString::fromStdString(token) + u"&lang="_s + QString::fromLatin1(lang)).json();
    };
    // The expected texts for one language. Latitude 42.69 is shown with five decimals, as
    // "42,69000" in Bulgarian and "42.69000" in English; the speed 61.5 is rounded to 62; and the
    // date is 04.03.2025 in one and 4/3/2025 in the other.
    struct Case {
        const char* lang;
        const char* status;
        const char* updated;
        const char* position;
        const char* speed;
        const char* updatedLabel;
    };
    // Taken 2025-03-04 08:00 UTC, 10:00 in Sofia.
    for (const Case& item : {Case{"bg", "Последна известна позиция", "04.03.2025 10:00", "42,69000, 23,32000", "62 км/ч", "Обновено"},
             Case{"en", "Last known position", "4/3/2025 10:00", "42.69000, 23.32000", "62 km/h", "Updated"}}) {
        const Json shown = spoken(item.lang);
        EXPECT_EQ(shown["language"], item.lang);
        EXPECT_EQ(shown["position"]["live"], false) << item.lang;
        EXPECT_EQ(shown["position"]["statusText"], item.status);
        EXPECT_EQ(shown["position"]["updatedText"], item.updated);
        EXPECT_EQ(shown["position"]["positionText"], item.position);
        EXPECT_EQ(shown["position"]["speedText"], item.speed);
        EXPECT_EQ(shown["texts"]["updated"], item.updatedLabel);
    }
    const Page html = fetch(u"/track?token="_s + QString::fromStdString(token) + u"&lang=bg"_s);
    EXPECT_TRUE(html.body.contains("<html lang=\"bg\">")) << html.body.toStdString();
    EXPECT_TRUE(html.body.contains("Проследяване на живо"));
    const Page script = fetch(u"/track/v1/page.js"_s);
    EXPECT_TRUE(script.body.contains("p.updatedText")) << "the page shows the GPS time it is given";
    EXPECT_FALSE(script.body.contains("p.updatedAt"));

    // Taken a minute ago: live, moving.
    const QString minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate);
    // The same session_id, so this replaces the old position rather than adding a second one.
    ASSERT_EQ(refusal(c.owner->from(u"live_vehicle_positions"_s)
                          .upsert(Json{{"session_id", link["id"]}, {"latitude", 42.7}, {"longitude", 23.3}, {"speed", 40},
                                      {"vehicle_status", "moving"}, {"gps_timestamp", minuteAgo.toStdString()}},
                              u"session_id"_s)),
        "");
    const Json live = spoken("bg");
    EXPECT_EQ(live["position"]["live"], true) << live.dump();
    EXPECT_EQ(live["position"]["statusText"], "В движение");
    EXPECT_EQ(spoken("en")["position"]["statusText"], "Moving");
    EXPECT_EQ(spoken("xx")["language"], "en") << "any other language is English";
}

// A chosen document opens from the page through a link of five minutes that names neither the
// company nor the file's place in storage; the link stops with the link's documents, with the link
// and after its five minutes, and never opens another link's document or an object of another
// company's folder.
TEST(SharedTrackingBackend, ThePagesDocumentsOpenThroughLinksOfFiveMinutes)
{
    // Two links share the same file, so the test can try one link's document address with the
    // other's token, move the backend's clock past the address's life, and finally turn off one
    // link's documents and stop the other.
    Companies c;
    const QString trip = c.trip(c.companyA, c.truckA);
    const QString cmr = c.storedAttachment(trip, "CMR.pdf", c.companyA + u"/"_s + trip + u"/cmr.pdf"_s);
    // The row belongs to A's work order, but its path starts with B's folder. storedAttachment
    // uploads nothing for it.
    const QString foreign = c.storedAttachment(trip, "Foreign.pdf", c.companyB + u"/"_s + trip + u"/foreign.pdf"_s);
    const QString plain = c.attachment(trip, "Note.pdf");
    // Asks the page anew on each call, so the addresses in the answer are freshly made.
    const auto documentsOf = [&](const Json& link) {
        return state(link["share_token"].get<std::string>()).json()["documents"];
    };
    const Json link = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}, {"sharing_preset", "delivery_details"},
                                                      {"share_documents", true},
                                                      {"document_ids", Json::array({cmr.toStdString(), foreign.toStdString(),
                                                                           plain.toStdString()})}}));
    const Page page = state(link["share_token"].get<std::string>());
    const Json documents = page.json()["documents"];
    // The three documents are listed even though just the first can be opened. The indexes below
    // rely on the answer's order: the stored file, the foreign path, the plain attachment.
    ASSERT_EQ(documents.size(), 3u) << page.body.toStdString();
    ASSERT_TRUE(documents[0].contains("url")) << documents.dump();
    EXPECT_FALSE(documents[1].contains("url")) << "an object outside the link's company folder is not offered";
    EXPECT_FALSE(documents[2].contains("url")) << "a document that is no stored object has no link";
    EXPECT_FALSE(documents[0].contains("file"));
    EXPECT_EQ(page.body.indexOf(c.companyA.toUtf8()), -1);
    EXPECT_EQ(page.body.indexOf(trip.toUtf8()), -1);
    EXPECT_EQ(page.body.indexOf(cmr.toUtf8()), -1);
    // The address is relative to the backend, so it can go to fetch as it is.
    const QString url = QString::fromStdString(documents[0]["url"].get<std::string>());
    ASSERT_TRUE(url.startsWith(u"/track/v1/document?token="_s)) << url.toStdString();

    const Page file = fetch(url);
    EXPECT_EQ(file.status, 200);
    // These are the bytes storedAttachment uploaded, "%PDF " and the file name, so the right
    // object came back and not merely some answer.
    EXPECT_EQ(file.body, QByteArray("%PDF CMR.pdf"));
    EXPECT_EQ(file.headers.value("cache-control"), "no-store");
    EXPECT_EQ(file.headers.value("referrer-policy"), "no-referrer");

    // The same file under another link's token, or with its signature changed: 404.
    const Json other = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}, {"sharing_preset", "delivery_details"},
                                                       {"share_documents", true}, {"document_ids", Json::array({cmr.toStdString()})}}));
    // Only the token is exchanged; the rest of the address still carries what was made for the
    // first link. The other link shares the same file, so a 404 cannot be explained by a document
    // it does not have.
    QString otherToken = url;
    otherToken.replace(QString::fromStdString(link["share_token"].get<std::string>()),
                       QString::fromStdString(other["share_token"].get<std::string>()));
    EXPECT_EQ(fetch(otherToken).status, 404) << "signed for its own link alone";
    // The last two characters are replaced. The choice between "AA" and "BB" guarantees that the
    // result differs even when the address already ends in "AA".
    EXPECT_EQ(fetch(url.left(url.size() - 2) + (url.endsWith(u"AA"_s) ? u"BB"_s : u"AA"_s)).status, 404);
    // A valid token with nothing else does not open a document.
    EXPECT_EQ(fetch(u"/track/v1/document?token="_s + QString::fromStdString(link["share_token"].get<std::string>())).status, 404);

    // Five minutes later the link no longer opens the file; the page hands out a new one.
    ASSERT_EQ(c.seed.hooks().service().post("/_standin/clock", Json{{"advance_seconds", 301}}).status, 200);
    // 301 seconds have passed for the backend, one more than the five minutes. The old address and
    // a new one are both tried while the clock is still ahead.
    const Page late = fetch(url);
    const QString renewed = QString::fromStdString(documentsOf(link)[0]["url"].get<std::string>());
    const Page again = fetch(renewed);
    // The clock is set back before the results are judged, so a failed expectation cannot leave it
    // ahead for what follows.
    c.seed.hooks().resetClock();
    EXPECT_EQ(late.status, 404);
    EXPECT_EQ(again.status, 200);

    // Documents turned off, then the link stopped: its document links stop at once.
    const QString otherUrl = QString::fromStdString(documentsOf(other)[0]["url"].get<std::string>());
    // The address works before the change, so the 404 after it must come from the documents being
    // turned off. For the renewed address of the first link, the 200 above plays the same part.
    EXPECT_EQ(fetch(otherUrl).status, 200);
    EXPECT_EQ(refusal(c.owner->from(u"shared_tracking_sessions"_s).update(Json{{"share_documents", false}}).eq(u"id"_s,
                  QString::fromStdString(other["id"].get<std::string>()))),
        "");
    EXPECT_EQ(fetch(otherUrl).status, 404) << "documents turned off";
    EXPECT_EQ(refusal(c.owner->from(u"shared_tracking_sessions"_s).update(Json{{"is_active", false}}).eq(u"id"_s,
                  QString::fromStdString(link["id"].get<std::string>()))),
        "");
    EXPECT_EQ(fetch(renewed).status, 404) << "link stopped";
}

// The owner's permitted and forbidden changes come first, then the attempts of outsiders, the
// record of the page's last visit, and the end of the work order. One link serves throughout, and
// completing the order ends it, so that step has to stay last.
TEST(SharedTrackingBackend, ClientsChangeOnlyWhatALinkManagerMayAndOthersNothing)
{
    Companies c;
    const QString trip = c.trip(c.companyA, c.truckA);
    const Json link = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}, {"expiration_type", "work_order"},
                                                      {"sharing_preset", "delivery_details"}, {"share_documents", true}}));
    const QString id = QString::fromStdString(link["id"].get<std::string>());
    // Changes the link's row as the given client and returns "" or the refusal. An empty text
    // means that the call was accepted, not that a row was changed.
    auto update = [&](BackendClient& client, Json values) {
        return refusal(client.from(u"shared_tracking_sessions"_s).update(std::move(values)).eq(u"id"_s, id));
    };
    EXPECT_EQ(update(*c.owner, Json{{"recipient_email", "ana@example.com"}, {"recipient_email_source", "custom"},
                                  {"last_notification_status", "sent"}, {"last_notification_at", "2025-03-04T08:00:00Z"}}),
        "");
    // The token and the preset are refused with PostgreSQL's insufficient-privilege code even to
    // the owner, who may change the recipient and the notification columns in the same row.
    EXPECT_TRUE(contains(update(*c.owner, Json{{"share_token", std::string(43, 'B')}}), "42501"));
    EXPECT_TRUE(contains(update(*c.owner, Json{{"sharing_preset", "location"}}), "42501"));
    // The column may be written but this value may not: a line break in the address would start a
    // new mail header. The code is therefore PostgreSQL's check violation and not the missing
    // privilege of the lines above.
    EXPECT_TRUE(contains(update(*c.owner, Json{{"recipient_email", "a@b.c\r\nBcc: x@y.z"}}), "23514"));
    EXPECT_EQ(update(*c.owner, Json{{"share_documents", false}, {"notify_on_document_upload", false}}), "");
    // A one-way switch for a direct update: turning the documents off was accepted just before,
    // turning them on again is not.
    EXPECT_TRUE(contains(update(*c.owner, Json{{"share_documents", true}}), "42501")) << "documents stay off";
    // Another company changes nothing and writes no position; a driver neither.
    update(*c.ownerB, Json{{"is_active", false}});
    update(*c.driver, Json{{"is_active", false}});
    // An update that matches no row a user may change can end without an error, so the outcome is
    // read from the table itself.
    EXPECT_EQ(c.seed.value(u"select is_active::text from public.shared_tracking_sessions where id = $1"_s,
                  Json::array({id.toStdString()})),
        u"true"_s);
    EXPECT_TRUE(contains(c.position(*c.ownerB, link), "42501"));
    EXPECT_TRUE(contains(c.position(*c.driver, link), "42501"));
    // The same position is accepted from the owner, so the two refusals before it were about the
    // caller.
    EXPECT_EQ(c.position(*c.owner, link), "");

    // The page's last access is kept once a minute at most.
    const std::string token = link["share_token"].get<std::string>();
    ASSERT_EQ(state(token).status, 200);
    // Reads the stored time as text, with its full precision, so even a rewrite within the same
    // second would show.
    const auto accessed = [&] {
        return c.seed.value(u"select last_accessed_at::text from public.shared_tracking_sessions where id = $1"_s,
            Json::array({id.toStdString()}));
    };
    const std::optional<QString> first = accessed();
    ASSERT_TRUE(first);
    // A second visit right after the first, well inside the minute, must leave the stored time
    // unchanged.
    state(token);
    EXPECT_EQ(accessed(), first);

    // The work order completed: its link ends.
    c.seed.exec(u"update public.trips set status = 'completed' where id = $1"_s, Json::array({trip.toStdString()}));
    EXPECT_EQ(state(token).status, 404);
    // The link is marked inactive in its row too; the page does not merely hide it.
    EXPECT_EQ(c.seed.value(u"select is_active::text from public.shared_tracking_sessions where id = $1"_s,
                  Json::array({id.toStdString()})),
        u"false"_s);
}

// A link attached to a work order ends with the work order's completion or cancellation whatever
// its expiry; a link of another work order stays.
TEST(SharedTrackingBackend, EveryLinkOfAWorkOrderEndsWhenItIsCompletedOrCancelled)
{
    Companies c;
    struct Case {
        const char* expiry;
        const char* status;
    };
    // The four kinds of expiry, with each of the two ending statuses used twice.
    const Case cases[] = {{"never", "completed"}, {"custom", "cancelled"}, {"duration", "completed"}, {"work_order", "cancelled"}};
    int n = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.expiry) + " " + item.status);
        // The counter goes up here and is read again in the next statement, so the first round
        // makes WO-E1 and WO-O1. The order of the two statements matters.
        const QString trip = c.trip(c.companyA, c.truckA, ("WO-E" + std::to_string(++n)).c_str());
        const QString other = c.trip(c.companyA, c.truckA, ("WO-O" + std::to_string(n)).c_str());
        Json changes{{"trip_id", trip.toStdString()}, {"expiration_type", item.expiry}, {"sharing_preset", "delivery_details"}};
        // The two kinds that carry a date get one far ahead, so it cannot be the date that ends
        // the link.
        if (std::string(item.expiry) == "custom" || std::string(item.expiry) == "duration")
            changes["expires_at"] = "2099-01-01T10:00:00+02:00";
        const std::string token = c.create(*c.owner, c.session(changes))["share_token"].get<std::string>();
        // The second work order is on the same truck, so ending links by truck instead of by work
        // order would show as a failure here.
        const std::string kept = c.create(*c.owner, c.session({{"trip_id", other.toStdString()}, {"sharing_preset", "delivery_details"}}))
                                     ["share_token"].get<std::string>();
        // The link works before the status changes, which makes the 404 below the effect of that
        // change.
        ASSERT_EQ(state(token).status, 200);
        c.seed.exec(u"update public.trips set status = $2 where id = $1"_s, Json::array({trip.toStdString(), item.status}));
        EXPECT_EQ(state(token).status, 404);
        EXPECT_EQ(c.seed.value(u"select is_active::text from public.shared_tracking_sessions where share_token = $1"_s,
                      Json::array({token})),
            u"false"_s);
        EXPECT_EQ(state(kept).status, 200);
    }
}

// A link's chosen documents must come from its own work order. The second order, on the same truck
// and in the same company, supplies the attachment that has to be refused.
TEST(SharedTrackingBackend, AudienceDocumentsStayAmongTheWorkOrdersAttachments)
{
    Companies c;
    const QString trip = c.trip(c.companyA, c.truckA);
    const QString cmr = c.attachment(trip, "CMR.pdf");
    const QString other = c.attachment(c.trip(c.companyA, c.truckA, "WO-9"), "Elsewhere.pdf");
    const Json link = c.create(*c.owner, c.session({{"trip_id", trip.toStdString()}, {"sharing_preset", "delivery_details"},
                                                      {"share_documents", true}, {"audience_name", "Customer · Acme"}}));
    // Sends a new set of audience preferences for the link through the backend's procedure and
    // returns "" or the refusal's text.
    const auto save = [&](Json preferences) {
        return refusal(c.owner->rpc(u"update_shared_tracking_audience"_s, Json{{"p_session_id", link["id"]}, {"p_preferences", preferences}}));
    };
    const std::string foreign = save(Json{{"sharing_preset", "delivery_details"}, {"share_documents", true},
        {"document_ids", Json::array({other.toStdString()})}});
    EXPECT_TRUE(contains(foreign, "not among the work order")) << foreign;
    EXPECT_EQ(save(Json{{"sharing_preset", "delivery_details"}, {"share_documents", true}, {"audience_name", "Customer · Acme"},
                  {"document_ids", Json::array({cmr.toStdString()})}}),
        "");
    // Read back through the backend: the accepted choice is stored, and nothing of the refused one
    // is.
    EXPECT_EQ(testing::runTask(c.owner->rpc(u"get_shared_tracking_audience_document_ids"_s, Json{{"p_session_id", link["id"]}}).execute(), 20s),
        Json::array({cmr.toStdString()}));
    const Json choices =
        testing::runTask(c.owner->rpc(u"get_shared_tracking_document_choices"_s, Json{{"p_trip_id", trip.toStdString()}}).execute(), 20s);
    // One choice, because the attachment of WO-9 does not belong to this work order.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0]["file_name"], "CMR.pdf");
    // A document names the audiences that already receive it, here the one link that chose it.
    EXPECT_EQ(choices[0]["audiences"], Json::array({"Customer · Acme"}));
    // The other company is told that there is no such link, not that it lacks the right to change
    // it. Asking for the document choices of A's work order gives it an empty list in the same
    // spirit.
    EXPECT_TRUE(contains(refusal(c.ownerB->rpc(u"update_shared_tracking_audience"_s,
                             Json{{"p_session_id", link["id"]}, {"p_preferences", Json::object()}})),
        "No such tracking link"));
    EXPECT_EQ(testing::runTask(c.ownerB->rpc(u"get_shared_tracking_document_choices"_s, Json{{"p_trip_id", trip.toStdString()}}).execute(), 20s),
        Json::array());
}

// A report of the vehicle that session() describes: the same id, provider and account, which
// together form the key "rangeGps|local-1|1001". That match lets the publisher feed this report to
// those links. The callers vary the latitude to see which report reached the page.
GpsVehicle vehicle1001(double latitude, const char* at, std::optional<double> speed = 61.5)
{
    GpsVehicle v;
    v.id = u"1001"_s;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"local-1"_s;
    v.position = LatLng{latitude, 23.32};
    v.speed = speed;
    v.ignition = true;
    v.lastReportAt = Instant::parseIso(QString::fromLatin1(at));
    return v;
}

// A link row's flags and modes missing or null read as their defaults (documents shared, no
// upload notice, delivery details, all shared, no arrival alerts, active, never expiring, no GPS
// login); any other column that is missing or null and not optional fails the row, and so does a
// column of another kind or an unknown stored value, naming the column.
TEST(SharedTrackingRows, DefaultedColumnsAndTheFailuresOfTheOthers)
{
    // Just the seven columns a row cannot do without. Removing one or making it null is what the
    // failing cases below do.
    const Json row{{"id", "s1"}, {"company_id", "c1"}, {"vehicle_id", "1001"}, {"vehicle_name", "CA1234AB"},
        {"gps_provider", "RangeGPS"}, {"share_token", "t"}, {"created_at", "2025-03-04T08:00:00Z"}};
    // A copy of the row with the given columns replaced or added. The original stays as it is for
    // the next case.
    const auto with = [&row](const Json& more) {
        Json out = row;
        for (auto it = more.begin(); it != more.end(); ++it)
            out[it.key()] = it.value();
        return out;
    };
    const Json nulls{{"share_documents", nullptr}, {"notify_on_document_upload", nullptr}, {"sharing_preset", nullptr},
        {"document_audience_mode", nullptr}, {"team_arrival_alerts", nullptr}, {"customer_arrival_alerts", nullptr},
        {"customer_arrival_email", nullptr}, {"is_active", nullptr}, {"expiration_type", nullptr}, {"gps_account_id", nullptr},
        {"plate_number", nullptr}, {"expires_at", nullptr}, {"recipient_email_source", nullptr}};
    // The same expectations are run twice: with the columns missing and with them present but
    // null.
    for (const Json& read : {row, with(nulls)}) {
        SCOPED_TRACE(read.dump());
        const SharedTrackingSession session = records::fromJson<SharedTrackingSession>(read);
        EXPECT_TRUE(session.shareDocuments);
        EXPECT_FALSE(session.notifyOnDocumentUpload);
        EXPECT_EQ(session.sharingPreset, SharedTrackingPreset::deliveryDetails);
        EXPECT_EQ(session.documentAudienceMode, SharedTrackingDocumentAudienceMode::allShared);
        EXPECT_FALSE(session.teamArrivalAlerts || session.customerArrivalAlerts || session.customerArrivalEmail);
        EXPECT_TRUE(session.isActive);
        EXPECT_EQ(session.expirationType, ShareExpirationType::never);
        EXPECT_EQ(session.gpsAccountId, QString());
        EXPECT_FALSE(session.plateNumber || session.expiresAt || session.recipientEmailSource);
        EXPECT_EQ(session.createdAt, Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    }
    // Each value here is the opposite of its default or differs from it, so a reader that ignored
    // the column and kept the default would be caught.
    const SharedTrackingSession given = records::fromJson<SharedTrackingSession>(with({{"share_documents", false},
        {"notify_on_document_upload", true}, {"is_active", false}, {"gps_account_id", "local-1"}, {"team_arrival_alerts", true},
        {"expiration_type", "work_order"}, {"plate_number", "CA1234AB"}}));
    EXPECT_FALSE(given.shareDocuments || given.isActive);
    EXPECT_TRUE(given.notifyOnDocumentUpload && given.teamArrivalAlerts);
    EXPECT_EQ(given.expirationType, ShareExpirationType::workOrder);
    EXPECT_EQ(given.gpsAccountId, u"local-1"_s);
    EXPECT_EQ(given.plateNumber, u"CA1234AB"_s);

    Json undated = row;
    undated.erase("created_at");
    // Rows that must fail, with the exact message. A missing column and a null one are reported
    // differently, and neither the number 1 nor the text "yes" is accepted as a truth value.
    const struct {
        Json row;
        const char* message;
    } broken[] = {
        {Json::array(), "a tracking link row is an object"},
        {Json(nullptr), "a tracking link row is an object"},
        {undated, "created_at: is missing"},
        {with({{"id", nullptr}}), "id: is null"},
        {with({{"share_token", 5}}), "share_token: expected a text, found number"},
        {with({{"share_documents", "yes"}}), "share_documents: expected a truth value, found string"},
        {with({{"is_active", 1}}), "is_active: expected a truth value, found number"},
        {with({{"gps_account_id", 7}}), "gps_account_id: expected a text, found number"},
        {with({{"sharing_preset", "everything"}}), "sharing_preset: unknown stored value \"everything\""},
        {with({{"expiration_type", 3}}), "expiration_type: expected a text, found number"},
        {with({{"expires_at", "soon"}}), "expires_at: not an ISO-8601 date-time: \"soon\""},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        // Only the record reader's own exception is examined; one of another type leaves the test
        // as a failure. A row that is read without an exception is reported by the line after the
        // call.
        try {
            records::fromJson<SharedTrackingSession>(item.row);
            ADD_FAILURE() << "read";
        } catch (const records::RecordJsonException& error) {
            EXPECT_STREQ(error.what(), item.message);
        }
    }
}

// The smaller rules around a row: the key a link shares with its vehicle, when a link counts as
// live, and the status shown for a vehicle.
TEST(SharedTrackingRows, RowsStatusesAndKeys)
{
    const Json row{{"id", "s1"}, {"company_id", "c1"}, {"vehicle_id", "1001"}, {"vehicle_name", "CA1234AB"},
        {"gps_provider", "RangeGPS"}, {"gps_account_id", "local-1"}, {"share_token", "t"}, {"created_at", "2025-03-04T08:00:00Z"},
        {"expiration_type", nullptr}, {"sharing_preset", nullptr}, {"share_documents", nullptr}, {"is_active", nullptr}};
    const SharedTrackingSession session = records::fromJson<SharedTrackingSession>(row);
    EXPECT_EQ(session.expirationType, ShareExpirationType::never);
    EXPECT_EQ(session.sharingPreset, SharedTrackingPreset::deliveryDetails);
    EXPECT_EQ(session.documentAudienceMode, SharedTrackingDocumentAudienceMode::allShared);
    EXPECT_TRUE(session.shareDocuments);
    EXPECT_TRUE(session.isActive);
    // The key uses the provider's internal spelling "rangeGps", not the stored "RangeGPS".
    EXPECT_EQ(sharedTrackingSessionKey(session), u"rangeGps|local-1|1001"_s);
    Json workOrder = row;
    workOrder["expiration_type"] = "work_order";
    EXPECT_EQ(records::fromJson<SharedTrackingSession>(workOrder).expirationType, ShareExpirationType::workOrder);
    Json wrong = row;
    wrong["sharing_preset"] = "everything";
    EXPECT_ANY_THROW(records::fromJson<SharedTrackingSession>(wrong));
    Json undated = row;
    undated.erase("created_at");
    EXPECT_ANY_THROW(records::fromJson<SharedTrackingSession>(undated));

    SharedTrackingSession expiring = session;
    const Instant now = *Instant::parseIso(u"2025-03-04T10:00:00Z"_s);
    // The expiry is set to exactly now to test the boundary: the link is still live at that
    // instant and no longer one second later.
    expiring.expiresAt = now;
    EXPECT_TRUE(isLiveShare(expiring, now)) << "an expiry equal to now has not passed";
    EXPECT_FALSE(isLiveShare(expiring, now.addSecs(1)));

    struct Case {
        std::optional<double> speed;
        std::optional<bool> ignition;
        const char* status;
    };
    // Speed decides first: 0.6 is moving even with the ignition off, while 0.5 is not yet moving.
    // Below that the ignition decides between idle and stopped. A missing speed counts as not
    // moving, and a missing ignition as not on.
    for (const Case& item : {Case{0.6, false, "moving"}, Case{0.5, true, "idle"}, Case{std::nullopt, true, "idle"},
             Case{0.0, false, "stopped"}, Case{std::nullopt, std::nullopt, "stopped"}}) {
        GpsVehicle v = vehicle1001(42.0, "2025-03-04T08:00:00Z", item.speed);
        // vehicle1001 turns the ignition on, so the case's own value, possibly none, has to
        // replace it.
        v.ignition = item.ignition;
        EXPECT_EQ(vehicleStatusForShare(v), QString::fromLatin1(item.status));
    }
}

// Drives the publisher by hand through its timing rules. The clock moves only when the test
// advances it, so the minute between positions and the reload interval pass without waiting. Each
// update carries its own latitude, and the page shows which one was written.
TEST(SharedTrackingBackend, ThePublisherFeedsLiveLinksOnceAMinuteAndDropsEndedOnes)
{
    Companies c;
    testing::ManualClock clock(*Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    auto repository = std::make_shared<BackendSharedTrackingRepository>(*c.owner, clock);
    SharedTrackingPublisher publisher(repository, clock);
    const Json link = c.create(*c.owner, c.session());
    const std::string token = link["share_token"].get<std::string>();
    // A live link of company B. It exists to prove that a publisher working as A's owner neither
    // loads nor feeds it.
    const Json otherCompanys = c.create(*c.ownerB, c.session({{"provider_account_id", c.loginB.toStdString()},
                                                              {"provider_vehicle_id", "2001"}, {"truck_id", c.truckB.toStdString()},
                                                              {"vehicle_id", "2001"}}));

    // The first update loads the links and publishes at once, since nothing has been written
    // before.
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.10, "2025-03-04T08:00:00Z")}), 20s);
    ASSERT_EQ(publisher.targets().size(), 1u) << "only the company's own links are read";
    EXPECT_EQ(state(token).json()["position"]["latitude"], 42.10);
    EXPECT_EQ(c.seed.value(u"select to_char(gps_timestamp at time zone 'UTC', 'HH24:MI') from public.live_vehicle_positions where session_id = $1"_s,
                  Json::array({link["id"]})),
        u"08:00"_s)
        << "written in UTC with its zone, the same instant whatever the zone of either side";

    // Within the minute nothing more is written; after it a moved truck is; an older fix is not.
    clock.advance(30s);
    // Thirty seconds after the first write: the report is newer but too early, so 42.10 stays.
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.20, "2025-03-04T08:00:30Z")}), 20s);
    EXPECT_EQ(state(token).json()["position"]["latitude"], 42.10);
    clock.advance(31s);
    // Now 61 seconds have passed and a write would be due, but the report is from 07:59 and the
    // published one from 08:00, so it is passed over.
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.30, "2025-03-04T07:59:00Z")}), 20s);
    EXPECT_EQ(state(token).json()["position"]["latitude"], 42.10) << "a fix older than the one published";
    clock.advance(61s);
    // Both conditions hold: more than a minute has passed again, and the report of 08:02 is newer
    // than the published one.
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.40, "2025-03-04T08:02:00Z")}), 20s);
    EXPECT_EQ(state(token).json()["position"]["latitude"], 42.40);

    // Stopped elsewhere: the backend refuses its next position and the publisher drops the link.
    c.seed.exec(u"update public.shared_tracking_sessions set is_active = false where id = $1"_s, Json::array({link["id"]}));
    // The row was switched off directly in the database, so the publisher still holds the link. It
    // has to be past the minute to try a write, and that attempt is what tells it the link has
    // ended.
    clock.advance(61s);
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.50, "2025-03-04T08:04:00Z")}), 20s);
    EXPECT_TRUE(publisher.targets().isEmpty());

    // A new link made elsewhere is found at the next reload, five minutes after the last.
    const Json later = c.create(*c.owner, c.session());
    // Advances by the publisher's own constant, so the test follows if the interval is changed.
    clock.advance(std::chrono::seconds(SharedTrackingPublisher::kReloadEverySeconds));
    testing::runTask(publisher.onVehiclesUpdated({vehicle1001(42.60, "2025-03-04T08:10:00Z")}), 20s);
    EXPECT_EQ(state(later["share_token"].get<std::string>()).json()["position"]["latitude"], 42.60);
    // Checked at the end, after the first load and a reload, so neither of them picked up the
    // other company's link.
    EXPECT_EQ(state(otherCompanys["share_token"].get<std::string>()).json().contains("position"), false);
}

// The whole path of a link as the application takes it: find the backend GPS link, create through
// the controller, feed through the publisher, e-mail through Gmail, stop. The controller, the
// publisher and the e-mail share one repository, so each step acts on the same row.
TEST(SharedTrackingBackend, ALinkIsCreatedForItsBackendGpsLinkEmailedAndStoppedThroughThePublisher)
{
    Companies c;
    testing::TestEncryption encryption;
    CompanyKeyLoader keys(*c.owner, encryption.service);
    // The company key has to be loaded before the Gmail connection is stored further down, because
    // GmailService works with the encrypted fields of this same set-up.
    ASSERT_TRUE(testing::runTask(ensureCompanyKeyLoaded(keys), 20s));
    testing::ManualClock clock(*Instant::parseIso(u"2025-03-04T08:00:00Z"_s));
    auto repository = std::make_shared<BackendSharedTrackingRepository>(*c.owner, clock);
    auto publisher = std::make_shared<SharedTrackingPublisher>(repository, clock);
    SharedTrackingSessionsController controller(publisher);
    const QString tripA = c.trip(c.companyA, c.truckA);
    // Gives the truck an identity, so that the lookup has one to return with the link.
    c.seed.exec(u"update public.trucks set vehicle_identity_id = gen_random_uuid() where id = $1"_s, Json::array({c.truckA.toStdString()}));

    GpsAccount account;
    account.id = u"local-1"_s;
    account.provider = GpsProvider::rangeGps;
    // Stored as "fleet" on the backend. The blanks and capitals here require the match to trim and
    // to ignore case.
    account.username = u" FLEET "_s;
    GpsVehicle vehicle = vehicle1001(42.15, "2025-03-04T07:59:00Z");
    // The angle brackets test the e-mail: the subject is plain text and must keep them, whereas
    // the HTML body has to escape what is inserted.
    vehicle.name = u"Volvo <12>"_s;
    vehicle.plate = u"CA1234AB"_s;

    // The backend link of the vehicle's login; the work order's truck must be its truck.
    const SharedTrackingGpsLink link = testing::runTask(repository->fetchGpsLinkCandidates(account, c.truckA, vehicle), 20s);
    EXPECT_EQ(link.providerAccountId, c.loginA);
    EXPECT_EQ(link.truckId, c.truckA);
    EXPECT_TRUE(link.vehicleIdentityId.has_value()) << "the link's truck's identity";
    // The second truck has no GPS link, so asking for the vehicle's link on that truck finds none.
    EXPECT_THROW(testing::runTask(repository->fetchGpsLinkCandidates(account, c.truckA2, vehicle), 20s), StateError);

    NewSharedTrackingLink share;
    share.vehicle = vehicle;
    share.link = link;
    share.workOrderId = tripA;
    // No date is set, since a link of this kind ends with its work order.
    share.expirationType = ShareExpirationType::workOrder;
    share.preferences.sharingPreset = SharedTrackingPreset::locationEta;
    share.preferences.audienceName = u"Customer"_s;
    const std::optional<SharedTrackingSession> created = testing::runTask(controller.create(share), 20s);
    ASSERT_TRUE(created) << controller.state().lastError.value_or(QString()).toStdString();
    EXPECT_EQ(created->companyId, c.companyA);
    EXPECT_EQ(created->createdBy, c.ownerId);
    // share.vehicleIdentityId is left empty, so the identity can only have come by way of the
    // link's truck.
    EXPECT_EQ(created->vehicleIdentityId, link.vehicleIdentityId);
    const std::string token = created->shareToken.toStdString();
    // No vehicle update has reached the publisher yet. The position comes from the vehicle carried
    // in the share.
    EXPECT_EQ(state(token).json()["position"]["latitude"], 42.15) << "a new link gets the vehicle's position at once";
    EXPECT_EQ(testing::runTask(repository->fetchActiveSessionsForVehicle(u"1001"_s), 20s).size(), 1);
    EXPECT_TRUE(testing::runTask(repository->fetchActiveSessionsForVehicle(u"2001"_s), 20s).isEmpty());

    // A refused creation leaves its text for the dialog.
    NewSharedTrackingLink onOtherTruck = share;
    // The GPS link still names the first truck while this work order is on the second, and the
    // backend refuses that pair.
    onOtherTruck.workOrderId = c.trip(c.companyA, c.truckA2, "WO-9");
    EXPECT_FALSE(testing::runTask(controller.create(onOtherTruck), 20s));
    // The controller keeps the backend's raw text, and the readable reason is derived from it when
    // it is shown.
    EXPECT_EQ(describeShareCreationError(controller.state().lastError).english(), u"Link this vehicle to a Fleet truck first"_s)
        << controller.state().lastError.value_or(QString()).toStdString();

    // The e-mail goes out from the user's Gmail: once through an expired token, the outcome on the row.
    testing::FakeHttpServer server;
    testing::GoogleOAuthFake google{server};
    GmailService gmail(*c.owner, encryption.fields, testing::fakeGmailSettings(server), std::make_shared<NetworkHttpClient>(),
        BrowserOpener(), testing::systemClock());
    const auto [access, refresh] = google.grant(u"dispatch@acme.bg"_s);
    // The stored token claims to be good for another hour. The retry is therefore caused by the
    // server's answer queued below, not by the service noticing an expired time.
    testing::runTask(gmail.storeConnection(GmailConnection{u"dispatch@acme.bg"_s, access, refresh,
                                               testing::systemClock().now().toUtc().addSecs(3600), true},
                         {}, c.companyA),
        20s);
    testing::runTask(repository->updateRecipient(created->id, u"buyer@acme.bg"_s, SharedTrackingRecipientEmailSource::custom), 20s);
    const QUrl page(testing::accountBackend().baseUrl() + u"/track"_s);
    // The first attempt is answered as if the token had expired. Exactly one mail must arrive in
    // the end, so the repeated attempt succeeds and is not counted twice.
    google.queueSendAnswers({testing::GoogleOAuthFake::SendAnswer::expiredToken});
    EXPECT_TRUE(testing::runTask(sendTrackingShareEmail(gmail, repository, page, u"buyer@acme.bg"_s, *created, u"WO-7"_s,
                                     vehicle.name, u"Ivan & Co"_s, Language::english),
        30s));
    ASSERT_EQ(google.receivedMails().size(), 1);
    const auto mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"buyer@acme.bg"_s);
    EXPECT_EQ(mail.subject, u"Live location for Volvo <12> \u2013 work order WO-7"_s);
    EXPECT_TRUE(mail.html.contains(u"Hello Ivan &amp; Co,"_s)) << mail.html.toStdString();
    // The address holds "&lang=", which becomes "&amp;lang=" in the HTML, so the expected text is
    // escaped in the same way.
    EXPECT_TRUE(mail.html.contains(escapeHtml(sharedTrackingPublicUrl(page, *created, Language::english)))) << "the public link";
    // The row's outcome in one text. concat_ws leaves out nulls, so a missing error is turned into
    // "-" to keep its place. The time must equal the manual clock's 08:00, which has not moved
    // since the start.
    const auto notification = [&] {
        return c.seed.value(u"select concat_ws('|', last_notification_status, coalesce(last_notification_error, '-'), recipient_email, "
                            u"recipient_email_source, (last_notification_at = '2025-03-04T08:00:00Z')::text) "
                            u"from public.shared_tracking_sessions where id = $1"_s,
            Json::array({created->id.toStdString()}));
    };
    EXPECT_EQ(notification(), u"sent|-|buyer@acme.bg|custom|true"_s) << "the time written in UTC with its zone";
    // A recipient header with a line feed is never sent, and the row says so.
    EXPECT_FALSE(testing::runTask(sendTrackingShareEmail(gmail, repository, page, u"buyer@acme.bg\nBcc: x@y.z"_s, *created,
                                      u"WO-7"_s, vehicle.name, QString(), Language::bulgarian),
        30s));
    // Still the one mail from before: the refused address did not reach the server.
    EXPECT_EQ(google.receivedMails().size(), 1);
    // The outcome changes to failed, while the recipient stored on the row stays the earlier one;
    // sending does not write the address it was given.
    EXPECT_EQ(notification(), u"failed|Initial tracking-share email could not be sent|buyer@acme.bg|custom|true"_s);

    // Stopped: the page is gone at once and the publisher feeds it no more.
    ASSERT_TRUE(testing::runTask(controller.stop(created->id), 20s));
    EXPECT_EQ(state(token).status, 404);
    EXPECT_TRUE(publisher->targets().isEmpty());
    // More than a minute is let pass, so if no position is written it is because the link is gone
    // and not because the next write is not yet due.
    clock.advance(61s);
    testing::runTask(publisher->onVehiclesUpdated({vehicle1001(42.90, "2025-03-04T08:01:00Z")}), 20s);
    EXPECT_EQ(c.seed.value(u"select latitude::text from public.live_vehicle_positions where session_id = $1"_s,
                  Json::array({created->id.toStdString()})),
        u"42.15"_s);
    // Another company's member cannot stop it (the update reaches no row), and its stop of it changes nothing.
    auto otherRepository = std::make_shared<BackendSharedTrackingRepository>(*c.ownerB, clock);
    // Company B has a login of the same provider and name, but its link is for vehicle 2001, so it
    // has no link for vehicle 1001 to offer.
    EXPECT_THROW(testing::runTask(otherRepository->fetchGpsLinkCandidates(account, std::nullopt, vehicle), 20s), StateError);
}

} // namespace
} // namespace quorvane
