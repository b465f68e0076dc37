/*
 * Registers one GET prefix handler that plays a truck-ban web site: a landing page, country detail
 * pages and a JSON calendar. The handler and the public setters share one State behind a mutex, so
 * a test can change the scenario while the server answers on another thread. A calendar request is
 * counted first, then the current scenario picks a broken, delayed or normal answer. The normal
 * answer is the calendar a test supplied, or else a 14-day sample built afresh for that request.
 */
#include "testing/fakes/TrafficBanFake.h"

#include <QDate>

#include <mutex>

namespace quorvane::testing {

// Owned jointly by the fake and the route's lambda, so the route still has valid state after the
// fake is destroyed.
struct TrafficBanFake::State {
    mutable std::mutex mutex;
    Scenario scenario = Scenario::calendar;
    // Invalid until setStartDay(); the handler then uses the current date of each request, so the
    // sample moves on at midnight.
    QDate startDay;
    // Once set, it takes precedence over startDay and the sample.
    std::optional<Json> calendar;
    std::chrono::milliseconds stallDelay{60000};
    int calendarRequests = 0;
    QString base;
};

namespace {

// Builds one restriction entry. The code is lower-cased for the flag, so "DE" under base gives
// base + "/traffic-ban/flags/de.svg"; base must have no trailing slash, since kPrefix begins with
// one.
Json country(const QString& base, const char* name, const char* code, const char* slug, Json periods)
{
    const std::string root = base.toStdString() + TrafficBanFake::kPrefix;
    return Json{{"country", name}, {"countryCode", code}, {"flagUrl", root + "flags/" + QString::fromLatin1(code).toLower().toStdString() + ".svg"},
        {"detailUrl", root + slug + ".traffic_ban.details"}, {"periods", std::move(periods)}};
}

// Title and text are escaped here, so callers pass plain text; a detail page's title comes
// straight from the request path.
QByteArray page(const QString& title, const QString& text)
{
    return ("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped() + "</title></head><body><h1>" +
            title.toHtmlEscaped() + "</h1><p>" + text.toHtmlEscaped() + "</p></body></html>")
        .toUtf8();
}

} // namespace

// Needs a valid start, as addDays() on an invalid QDate stays invalid. Any 14 consecutive days
// hold two Sundays and two Saturdays, so the Sunday bans appear twice while Italy appears once.
Json TrafficBanFake::sampleCalendar(QDate start, const QString& base)
{
    Json days = Json::array();
    bool saturdaySeen = false;
    for (int i = 0; i < 14; ++i) {
        const QDate day = start.addDays(i);
        Json restrictions = Json::array();
        if (day.dayOfWeek() == Qt::Sunday) {
            restrictions.push_back(country(base, "Germany", "DE", "germany", Json::array({"00:00 - 22:00"})));
            restrictions.push_back(country(base, "Austria", "AT", "austria", Json::array({"00:00 - 22:00"})));
        }
        if (day.dayOfWeek() == Qt::Saturday && !saturdaySeen) {
            saturdaySeen = true;
            restrictions.push_back(country(base, "Italy", "IT", "italy", Json::array({"08:00 - 16:00"})));
        }
        // Added on every day, so a Sunday carries two separate Austria entries, one for the day
        // and one for the night.
        restrictions.push_back(country(base, "Austria", "AT", "austria", Json::array({"Night driving 22:00 - 05:00"})));
        if (i == 1)
            restrictions.push_back(country(base, "Atlantis", "XA", "atlantis", Json::array({"all day"})));
        days.push_back(Json{{"date", day.toString(Qt::ISODate).toStdString()},
            {"weekday", QLocale(QLocale::English).dayName(day.dayOfWeek()).toStdString()},
            {"url", (base + QString::fromLatin1(kPrefix) + day.toString(Qt::ISODate)).toStdString()},
            {"restrictions", std::move(restrictions)}});
    }
    return Json{{"days", std::move(days)}};
}

TrafficBanFake::TrafficBanFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    // Read once, here: the server must already have its final base URL, because the sample's links
    // are built from this copy.
    m_state->base = server.baseUrl().toString();
    server.onPrefix("GET", QString::fromLatin1(kPrefix), [state = m_state](const HttpRequest& request) {
        std::lock_guard lock(state->mutex);
        // sizeof counts the terminating zero, hence the minus one: 14 - 1 = 13 characters are cut,
        // and "/traffic-ban/calendar.json" leaves "calendar.json".
        const QString tail = request.path.mid(qsizetype(sizeof(kPrefix) - 1));
        if (tail.isEmpty())
            return HttpAnswer::text(page(u"Traffic Ban"_qs, u"Truck traffic restrictions by country and day."_qs), 200,
                "text/html; charset=utf-8");
        if (tail.endsWith(u".traffic_ban.details"_qs)) {
            // "czech_republic.traffic_ban.details" gives the title "czech republic"; any name is
            // accepted, whether or not the calendar lists it.
            const QString name = tail.chopped(qsizetype(sizeof(".traffic_ban.details") - 1)).replace(u'_', u' ');
            return HttpAnswer::text(page(name, u"Heavy goods vehicles over 7.5 t may not drive on the listed days."_qs), 200,
                "text/html; charset=utf-8");
        }
        if (request.path != QLatin1String(kCalendarPath))
            return HttpAnswer::text("not found", 404);
        // Counted before the scenario is applied, so failed and stalled answers count too, while
        // site pages and 404s do not.
        ++state->calendarRequests;
        switch (state->scenario) {
        case Scenario::malformed:
            return HttpAnswer::text(R"({"days": [{"date": "2026-12-20", "restrictions": [)", 200, "application/json");
        case Scenario::oversized: {
            // Valid JSON, only too big: the size cap must refuse it, not the parser.
            QByteArray body = R"({"days": [], "padding": ")";
            // 3 * 1024 * 1024 is 3,145,728 bytes of padding, so only a client whose cap lies below
            // that refuses the body.
            body += QByteArray(3 * 1024 * 1024, 'x');
            body += "\"}";
            return HttpAnswer::text(body, 200, "application/json");
        }
        case Scenario::serverError:
            return HttpAnswer::text("temporarily unavailable", 503);
        // The delay is attached to the answer instead of slept here, where the mutex is held. A
        // client that waits long enough gets a valid but empty calendar.
        case Scenario::stall:
            return HttpAnswer::json(Json{{"days", Json::array()}}).after(state->stallDelay);
        // Parses without error and has status 200, but the top level is an array, so only a check
        // of the shape can reject it.
        case Scenario::notAnObject:
            return HttpAnswer::json(Json::array({Json{{"date", "2026-12-20"}}}));
        case Scenario::calendar:
            break;
        }
        return HttpAnswer::json(state->calendar ? *state->calendar
                                                : sampleCalendar(state->startDay.isValid() ? state->startDay : QDate::currentDate(),
                                                      state->base));
    });
}

TrafficBanFake::~TrafficBanFake() = default;

QUrl TrafficBanFake::calendarUrl(const FakeHttpServer& server)
{
    return server.url(QString::fromLatin1(kCalendarPath));
}

void TrafficBanFake::setScenario(Scenario scenario)
{
    std::lock_guard lock(m_state->mutex);
    m_state->scenario = scenario;
}

void TrafficBanFake::setStartDay(QDate day)
{
    std::lock_guard lock(m_state->mutex);
    m_state->startDay = day;
}

// Also switches back to Scenario::calendar, undoing an earlier setScenario(); to combine the two,
// call setScenario() afterwards.
void TrafficBanFake::setCalendar(const Json& calendar)
{
    std::lock_guard lock(m_state->mutex);
    m_state->calendar = calendar;
    m_state->scenario = Scenario::calendar;
}

void TrafficBanFake::setStallDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_state->mutex);
    m_state->stallDelay = delay;
}

int TrafficBanFake::calendarRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->calendarRequests;
}

} // namespace quorvane::testing
