#pragma once

#include "testing/FakeHttpServer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// The hosted place-search service: GET /maps/api/place/autocomplete/json, .../place/details/json
// and /maps/api/geocode/json (by address, or by latlng with result_type=postal_code), over a
// small gazetteer of Bulgarian and German places. The key must be kKey (else REQUEST_DENIED).
//
// A text containing one of these words asks for a failure (autocomplete, geocoding, details by
// place id): "!zero" ZERO_RESULTS, "!notfound" NOT_FOUND, "!limit" OVER_QUERY_LIMIT, "!denied"
// REQUEST_DENIED, "!invalid" INVALID_REQUEST, "!403" and "!500" HTTP errors, "!nonjson" an HTML
// body, "!stall" an answer after stallDelay(), "!close" a connection closed without an answer.
// Tests script more with queue() and the reverse lookup with setReverseScenario().
class PlacesFake {
public:
    static constexpr char kKey[] = "fake-places-key";
    static constexpr char kAutocompletePath[] = "/maps/api/place/autocomplete/json";
    static constexpr char kDetailsPath[] = "/maps/api/place/details/json";
    static constexpr char kGeocodePath[] = "/maps/api/geocode/json";

    enum class Scenario { normal, zeroResults, notFound, overQueryLimit, requestDenied, invalidRequest, http403,
                          http500, nonJson, stalled, closed };
    enum class ReverseScenario { normal, slowerThanLimit, otherCountryFirst, none };

    explicit PlacesFake(FakeHttpServer& server);
    ~PlacesFake();
    PlacesFake(const PlacesFake&) = delete;
    PlacesFake& operator=(const PlacesFake&) = delete;

    // The next requests (of any of the three paths) get these, in order; then the words apply.
    void queue(QList<Scenario> scenarios);
    void setReverseScenario(ReverseScenario scenario);
    void setStallDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds stallDelay() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
