#pragma once

#include "testing/FakeHttpServer.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// The truck traffic-ban source under /traffic-ban/:
//
//   GET /traffic-ban/calendar.json                      the calendar: {"days": [{"date", "weekday", "url",
//                                                        "restrictions": [{"country", "countryCode", "flagUrl",
//                                                        "detailUrl", "periods"}]}]}
//   GET /traffic-ban/                                   a small site page
//   GET /traffic-ban/<name>.traffic_ban.details         a country's detail page
//
// The sample calendar covers the 14 days from its start day (today unless set): Sundays ban
// Germany and Austria by day, every day bans Austria at night, the first Saturday bans Italy, and
// the second day lists a country outside the European table. Scenarios replace the calendar's
// answer: a malformed body, an oversized body, HTTP 503 or a stall. Thread-safe, so that a test
// may run it on a thread of its own.
class TrafficBanFake {
public:
    static constexpr char kPrefix[] = "/traffic-ban/";
    static constexpr char kCalendarPath[] = "/traffic-ban/calendar.json";

    enum class Scenario { calendar, malformed, oversized, serverError, stall, notAnObject };

    explicit TrafficBanFake(FakeHttpServer& server);
    ~TrafficBanFake();
    TrafficBanFake(const TrafficBanFake&) = delete;
    TrafficBanFake& operator=(const TrafficBanFake&) = delete;

    // The calendar's address on `server` (http://127.0.0.1:<port>/traffic-ban/calendar.json).
    static QUrl calendarUrl(const FakeHttpServer& server);

    void setScenario(Scenario scenario);
    void setStartDay(QDate day);
    // Replaces the sample calendar (Scenario::calendar).
    void setCalendar(const Json& calendar);
    void setStallDelay(std::chrono::milliseconds delay);
    int calendarRequests() const;

    // The sample calendar of 14 days from `start`, links under `base`.
    static Json sampleCalendar(QDate start, const QString& base);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
