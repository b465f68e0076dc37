/*
 * Plays the autocomplete, place details and geocoding endpoints from a small fixed list of places.
 * Each handler checks the key first, then asks the state whether this request should fail, and
 * only then searches the list. The failure comes from the queue or, when that is empty, from a
 * marker word in the request's own text. Reverse lookups by coordinates skip that step and follow
 * a separate setting that stays until changed. The handlers hold the state weakly, so they answer
 * 503 once the fake is destroyed.
 */
#include "testing/fakes/PlacesFake.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace quorvane::testing {

namespace {

// One entry of the list, in UTF-8. An absent part is an empty string and never null, because
// components() reads the first character without a null check. The place id and the country code
// are read as Latin-1, so they must stay plain ASCII.
struct Place {
    const char* placeId;
    const char* description;
    const char* formatted;
    double lat;
    double lng;
    const char* country;
    const char* countryName;
    const char* locality;
    const char* route;
    const char* number;
    const char* postal;        // in the components; empty: only the reverse lookup knows it
    const char* reversePostal; // what the reverse lookup finds near it
    QList<const char*> types;
};

const QList<Place>& gazetteer()
{
    // Built once and never changed, which keeps the pointers that matching() returns valid. The
    // order matters: matches are answered in it, and the two Vitosha entries share their
    // coordinates, so a reverse lookup there finds the first one, with the English names.
    static const QList<Place> places{
        {"fake-sofia", "Sofia, Bulgaria", "Sofia, Bulgaria", 42.6977082, 23.3218675, "BG", "Bulgaria", "Sofia", "", "", "",
         "1000", {"locality", "political"}},
        {"fake-vitosha-1", "bul. Vitosha 1, Sofia, Bulgaria", "bul. \"Vitosha\" 1, Sofia, Bulgaria", 42.6951, 23.3219,
         "BG", "Bulgaria", "Sofia", "bul. \"Vitosha\"", "1", "", "1000", {"street_address"}},
        {"fake-vitosha-1-bg", "бул. Витоша 1, София, България", "бул. „Витоша“ 1, София, България", 42.6951, 23.3219,
         "BG", "България", "София", "бул. „Витоша“", "1", "", "1000", {"street_address"}},
        {"fake-varna-port", "Port Varna, Varna, Bulgaria", "Port Varna, 9000 Varna, Bulgaria", 43.1935, 27.9089, "BG",
         "Bulgaria", "Varna", "", "", "9000", "9000", {"establishment", "point_of_interest"}},
        {"fake-plovdiv", "Plovdiv, Bulgaria", "Plovdiv, Bulgaria", 42.1354, 24.7453, "BG", "Bulgaria", "Plovdiv", "", "",
         "", "4000", {"locality", "political"}},
        {"fake-berlin-depot", "Lagerstrasse 5, Berlin, Germany", "Lagerstraße 5, Berlin, Germany", 52.52, 13.405, "DE",
         "Germany", "Berlin", "Lagerstraße", "5", "", "10115", {"street_address"}},
    };
    return places;
}

Json component(const QString& longName, const QString& shortName, QList<const char*> types)
{
    Json typeList = Json::array();
    for (const char* t : types)
        typeList.push_back(t);
    return Json{{"long_name", longName.toStdString()}, {"short_name", shortName.toStdString()}, {"types", typeList}};
}

// Street number, route and postal code are left out when empty, while locality and country are
// always present. "fake-sofia" therefore yields just those two, and a client has to get its postal
// code from a reverse lookup. Only the country has a short name that differs from the long one,
// such as "BG" for "Bulgaria".
Json components(const Place& p)
{
    Json out = Json::array();
    if (*p.number)
        out.push_back(component(QString::fromUtf8(p.number), QString::fromUtf8(p.number), {"street_number"}));
    if (*p.route)
        out.push_back(component(QString::fromUtf8(p.route), QString::fromUtf8(p.route), {"route"}));
    out.push_back(component(QString::fromUtf8(p.locality), QString::fromUtf8(p.locality), {"locality", "political"}));
    out.push_back(component(QString::fromUtf8(p.countryName), QString::fromLatin1(p.country), {"country", "political"}));
    if (*p.postal)
        out.push_back(component(QString::fromUtf8(p.postal), QString::fromUtf8(p.postal), {"postal_code"}));
    return out;
}

Json typesOf(const Place& p)
{
    Json out = Json::array();
    for (const char* t : p.types)
        out.push_back(t);
    return out;
}

Json result(const Place& p)
{
    return Json{{"place_id", p.placeId},
                {"formatted_address", p.formatted},
                {"types", typesOf(p)},
                {"geometry", Json{{"location", Json{{"lat", p.lat}, {"lng", p.lng}}}}},
                {"address_components", components(p)}};
}

// A place matches when every word of the text occurs somewhere in its description or formatted
// address, in any order and regardless of case. Parts of words count: "sofia vit" finds
// "fake-vitosha-1" but not its Cyrillic twin.
QList<const Place*> matching(const QString& text)
{
    QList<const Place*> out;
    const QString needle = text.trimmed().toLower();
    // Blank text has no words to fail on, so without this return it would match every place.
    if (needle.isEmpty())
        return out;
    for (const Place& p : gazetteer()) {
        const QString hay = QString::fromUtf8(p.description).toLower() + u' ' + QString::fromUtf8(p.formatted).toLower();
        bool all = true;
        for (const QString& word : needle.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
            all = all && hay.contains(word);
        if (all)
            out.append(&p);
    }
    return out;
}

// Lets a test choose a failure through the text it types, without touching the queue: "Sofia
// !limit" gives overQueryLimit. The markers are case-sensitive, and with several in one text the
// first in table order wins, so "!limit !zero" gives zeroResults.
PlacesFake::Scenario scenarioOfText(const QString& text)
{
    using S = PlacesFake::Scenario;
    const std::pair<const char*, S> words[] = {{"!zero", S::zeroResults},     {"!notfound", S::notFound},
                                               {"!limit", S::overQueryLimit}, {"!denied", S::requestDenied},
                                               {"!invalid", S::invalidRequest}, {"!403", S::http403},
                                               {"!500", S::http500},          {"!nonjson", S::nonJson},
                                               {"!stall", S::stalled},        {"!close", S::closed}};
    for (const auto& [word, scenario] : words) {
        if (text.contains(QLatin1String(word)))
            return scenario;
    }
    return S::normal;
}

Json statusOnly(const char* status, const char* message = nullptr)
{
    Json body{{"status", status}};
    if (message)
        body["error_message"] = message;
    return body;
}

} // namespace

// Shared by the three handlers and the setters. The queue is common to all endpoints: whichever
// request asks next takes the next entry.
struct PlacesFake::State {
    QList<Scenario> queued;
    ReverseScenario reverse = ReverseScenario::normal;
    std::chrono::milliseconds stall{60000};

    // The failure of a scenario, or none for the normal answer.
    std::optional<HttpAnswer> failure(Scenario s, const char* listKey) const
    {
        switch (s) {
        case Scenario::normal:
            return std::nullopt;
        case Scenario::zeroResults: {
            Json body = statusOnly("ZERO_RESULTS");
            // The list endpoints pass the name of their list so that it is present but empty;
            // place details pass null and get the status alone.
            if (listKey)
                body[listKey] = Json::array();
            return HttpAnswer::json(body);
        }
        case Scenario::notFound:
            return HttpAnswer::json(statusOnly("NOT_FOUND"));
        case Scenario::overQueryLimit:
            return HttpAnswer::json(statusOnly("OVER_QUERY_LIMIT", "You have exceeded your daily request quota for this API."));
        case Scenario::requestDenied:
            return HttpAnswer::json(statusOnly("REQUEST_DENIED", "The provided API key is invalid."));
        case Scenario::invalidRequest:
            return HttpAnswer::json(statusOnly("INVALID_REQUEST"));
        case Scenario::http403:
            return HttpAnswer::text("Forbidden", 403);
        case Scenario::http500:
            return HttpAnswer::text("Internal error", 500);
        case Scenario::nonJson:
            return HttpAnswer::text("<html><body>Service unavailable</body></html>", 200, "text/html");
        case Scenario::stalled:
            // The delay is read when the request is handled, so setStallDelay() must be called
            // before the request it is meant for.
            return HttpAnswer::json(statusOnly("ZERO_RESULTS")).after(stall);
        case Scenario::closed:
            return HttpAnswer::closeConnection();
        }
        // Every case above returns, so this serves only a value without a case and treats it as
        // normal.
        return std::nullopt;
    }

    // The queue goes before the text. A queued normal therefore cancels a marker in that request's
    // text, and each call uses up one entry.
    Scenario next(const QString& text)
    {
        if (!queued.isEmpty())
            return queued.takeFirst();
        return scenarioOfText(text);
    }
};

PlacesFake::PlacesFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    // The server keeps the handlers, so a strong pointer in them would keep the state alive after
    // the fake is gone.
    std::weak_ptr<State> weak = m_state;
    const auto keyed = [](const HttpRequest& r) { return r.queryValue(QStringLiteral("key")) == QLatin1String(kKey); };
    server.onRequest("GET", QString::fromLatin1(kAutocompletePath), [weak, keyed](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        // Checked before next(), so a request with a wrong key does not use up a queued scenario.
        if (!keyed(r))
            return HttpAnswer::json(statusOnly("REQUEST_DENIED", "The provided API key is invalid."));
        const QString input = r.queryValue(QStringLiteral("input"));
        if (auto failed = state->failure(state->next(input), "predictions"))
            return *failed;
        Json predictions = Json::array();
        for (const Place* p : matching(input)) {
            // Split at the first comma: "bul. Vitosha 1, Sofia, Bulgaria" gives the main text
            // "bul. Vitosha 1" and the secondary text "Sofia, Bulgaria".
            const QString description = QString::fromUtf8(p->description);
            predictions.push_back(Json{
                {"place_id", p->placeId},
                {"description", p->description},
                {"structured_formatting",
                 Json{{"main_text", description.section(u',', 0, 0).toStdString()},
                      {"secondary_text", description.section(u',', 1).trimmed().toStdString()}}},
                {"types", typesOf(*p)},
                {"matched_substrings", Json::array({Json{{"offset", 0}, {"length", input.trimmed().size()}}})}});
        }
        return HttpAnswer::json(
            Json{{"predictions", predictions}, {"status", predictions.empty() ? "ZERO_RESULTS" : "OK"}});
    });
    server.onRequest("GET", QString::fromLatin1(kDetailsPath), [weak, keyed](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        if (!keyed(r))
            return HttpAnswer::json(statusOnly("REQUEST_DENIED", "The provided API key is invalid."));
        const QString placeId = r.queryValue(QStringLiteral("place_id"));
        // The markers work in the place id as well, so "!notfound" can be sent as an id.
        if (auto failed = state->failure(state->next(placeId), nullptr))
            return *failed;
        // The id must match exactly, unlike the word search of the other endpoints; an unknown or
        // empty one ends in NOT_FOUND.
        for (const Place& p : gazetteer()) {
            if (placeId == QLatin1String(p.placeId))
                return HttpAnswer::json(Json{{"result", result(p)}, {"status", "OK"}});
        }
        return HttpAnswer::json(statusOnly("NOT_FOUND"));
    });
    server.onRequest("GET", QString::fromLatin1(kGeocodePath), [weak, keyed](const HttpRequest& r) {
        auto state = weak.lock();
        if (!state)
            return HttpAnswer::empty(503);
        if (!keyed(r))
            return HttpAnswer::json(statusOnly("REQUEST_DENIED", "The provided API key is invalid."));
        const QString latlng = r.queryValue(QStringLiteral("latlng"));
        // Coordinates take precedence over an address. This branch returns before next() is
        // called, so reverse lookups neither use up queued scenarios nor react to markers.
        if (!latlng.isEmpty()) {
            // Text that is no number becomes 0, and 0,0 lies far from every place in the list, so
            // it normally ends in ZERO_RESULTS.
            const double lat = latlng.section(u',', 0, 0).toDouble();
            const double lng = latlng.section(u',', 1, 1).toDouble();
            const Place* nearest = nullptr;
            double best = 0;
            for (const Place& p : gazetteer()) {
                // The distance is in plain degrees, which is enough to rank the places. For
                // 42.70,23.33 it is about 0.0085 to "fake-sofia" and 0.0095 to "fake-vitosha-1",
                // so Sofia wins.
                const double d = std::hypot(p.lat - lat, p.lng - lng);
                // The strict comparison keeps the earlier entry on a tie.
                if (!nearest || d < best) {
                    nearest = &p;
                    best = d;
                }
            }
            Json results = Json::array();
            // Placed ahead of the nearest place's result, at the requested coordinates, so a
            // client that simply takes the first result gets the wrong country. It is added even
            // when no listed place is near.
            if (state->reverse == ReverseScenario::otherCountryFirst)
                results.push_back(Json{{"place_id", "fake-ro"},
                                       {"formatted_address", "Giurgiu 080000, Romania"},
                                       {"geometry", Json{{"location", Json{{"lat", lat}, {"lng", lng}}}}},
                                       {"types", Json::array({"postal_code"})},
                                       {"address_components",
                                        Json::array({component(u"080000"_qs, u"080000"_qs, {"postal_code"}),
                                                     component(u"Romania"_qs, u"RO"_qs, {"country", "political"})})}});
            // Only a place less than one degree away counts. Near Sofia the result is "1000 Sofia"
            // with the id "postal-1000", taken from reversePostal because the place's own postal
            // code is empty.
            if (nearest && state->reverse != ReverseScenario::none && best < 1.0)
                results.push_back(Json{
                    {"place_id", std::string("postal-") + nearest->reversePostal},
                    {"formatted_address", std::string(nearest->reversePostal) + " " + nearest->locality},
                    {"geometry", Json{{"location", Json{{"lat", nearest->lat}, {"lng", nearest->lng}}}}},
                    {"types", Json::array({"postal_code"})},
                    {"address_components",
                     Json::array({component(QString::fromUtf8(nearest->reversePostal),
                                            QString::fromUtf8(nearest->reversePostal), {"postal_code"}),
                                  component(QString::fromUtf8(nearest->countryName), QString::fromLatin1(nearest->country),
                                            {"country", "political"})})}});
            HttpAnswer answer = HttpAnswer::json(
                Json{{"results", results}, {"status", results.empty() ? "ZERO_RESULTS" : "OK"}});
            // The results stay complete and correct; only their arrival is put off by six seconds.
            if (state->reverse == ReverseScenario::slowerThanLimit)
                answer = answer.after(std::chrono::seconds(6));
            return answer;
        }
        const QString address = r.queryValue(QStringLiteral("address"));
        // Here the text searched for markers is the address, and a zero-results failure carries an
        // empty "results" list.
        if (auto failed = state->failure(state->next(address), "results"))
            return *failed;
        Json results = Json::array();
        for (const Place* p : matching(address))
            results.push_back(result(*p));
        return HttpAnswer::json(Json{{"results", results}, {"status", results.empty() ? "ZERO_RESULTS" : "OK"}});
    });
}

PlacesFake::~PlacesFake() = default;

void PlacesFake::queue(QList<Scenario> scenarios)
{
    // Added behind whatever is still waiting, so repeated calls extend the script instead of
    // replacing it.
    for (Scenario s : scenarios)
        m_state->queued.append(s);
}

void PlacesFake::setReverseScenario(ReverseScenario scenario)
{
    // Not used up by a request: it holds for every reverse lookup until set again.
    m_state->reverse = scenario;
}

void PlacesFake::setStallDelay(std::chrono::milliseconds delay)
{
    m_state->stall = delay;
}

std::chrono::milliseconds PlacesFake::stallDelay() const
{
    return m_state->stall;
}

} // namespace quorvane::testing
