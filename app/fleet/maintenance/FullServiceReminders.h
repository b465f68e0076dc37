#pragma once

// A booked supplier invoice for a truck's full service starts that truck's full-service reminder
// again. Its Full Service lines are tied to exactly one fleet truck each, the odometer at the
// service is proposed, the user confirms vehicle by vehicle, and one full-service record per
// vehicle is written, linked to the invoice so that booking it again updates instead of adding.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QDate>
#include <QList>
#include <QString>

#include <coroutine>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace fullServiceTexts {
inline constexpr TextPair unmatched{
    " Full Service line(s) could not be matched to one fleet truck and did not reset a reminder.",
    " ред(а) за пълно обслужване не могат да се свържат еднозначно с камион и не променят напомняне."};
inline constexpr TextPair updated{"Full Service reminder updated for %1 vehicle(s).",
    "Напомнянето за пълно обслужване е обновено за %1 превозни средства."};
} // namespace fullServiceTexts

struct FullServiceInvoiceMatch {
    Invoice invoice;
    Truck truck;
    // The invoice's Full Service lines of that truck, in line order.
    QList<InvoiceLineItem> lines;
};

struct FullServiceMatchResult {
    QList<FullServiceInvoiceMatch> matches;
    int unmatched = 0;
};

struct FullServiceResetCandidate {
    Truck truck;
    Invoice invoice;
    QList<InvoiceLineItem> lines;
    // The record an earlier booking of this invoice wrote for the truck.
    std::optional<MaintenanceRecord> existing;
    std::optional<double> proposedOdometer;

    // The net amounts of the lines.
    double cost() const;
};

struct FullServiceResetChoice {
    FullServiceResetCandidate candidate;
    double odometer = 0;
};

// The item type, trimmed and in any letter case, is "full service".
bool isFullServiceLine(const InvoiceLineItem& line);
// A stored incoming invoice with at least one Full Service line.
bool hasFullServiceLine(const Invoice& invoice);
// Each line to the truck of its vehicle identity, else to the one truck of the one plate its
// description (or, without plates there, its vehicle text) names; trailers and anything else
// count as unmatched.
FullServiceMatchResult matchFullServiceLinesToTrucks(const QList<Invoice>& invoices, const QList<Truck>& trucks);

// The odometer at the end of a day: of the points whose local day is `day` and that carry an
// odometer, the latest one's (the earlier listed among equal times); none without such a point.
std::optional<double> lastOdometerAtDate(const QList<GpsHistoryPoint>& points, QDate day);

// Lets at most `max` tasks run at once; the others wait and start in the order they came, each as
// a running one ends (normally or with a failure, which goes on to its caller).
class ConcurrencyLimiter {
public:
    explicit ConcurrencyLimiter(int max) : m_max(max) {}
    ConcurrencyLimiter(const ConcurrencyLimiter&) = delete;
    ConcurrencyLimiter& operator=(const ConcurrencyLimiter&) = delete;

    template<typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> task)
    {
        co_await Turn{*this};
        const Release release{*this};
        co_return co_await task();
    }
    int running() const { return m_running; }
    qsizetype waiting() const { return m_waiters.size(); }

private:
    struct Turn {
        ConcurrencyLimiter& limiter;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting) { limiter.m_waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    struct Release {
        ConcurrencyLimiter& limiter;
        ~Release() { limiter.release(); }
    };
    void release();

    int m_max;
    int m_running = 0;
    QList<std::coroutine_handle<>> m_waiters;
};

// The GPS history reads of odometer lookups, at most three at once across the application.
ConcurrencyLimiter& gpsHistoryCallLimiter();

// The odometer the truck's GPS vehicle recorded at the end of a day, read from that day's history
// of its signed-in account through gpsHistoryCallLimiter; none without a GPS vehicle, a signed-in
// account or an odometer that day, and for any failure of the read. A day read is kept for five
// minutes.
using OdometerAtDate = std::function<QCoro::Task<std::optional<double>>(QString truckId, QDate day)>;
extern const Provider<OdometerAtDate> mileageAtDateProvider;

// The screen a run belongs to.
struct FullServiceResetSurface {
    Language language = Language::english;
    std::function<bool()> mounted = [] { return true; };
    std::function<void(const QString& text, bool success)> showMessage = [](const QString&, bool) {};
    // The confirmation of the candidates: the chosen ones with their odometers; none when skipped.
    std::function<QCoro::Task<std::optional<QList<FullServiceResetChoice>>>(QList<FullServiceResetCandidate>)> confirm;
};

// The whole run for invoices just stored; the number of vehicles whose reminder was reset.
// Backend failures reach the caller; records already written stay, and the maintenance views and
// the vehicle cost pages are refreshed before the failure goes on.
QCoro::Task<int> resetFullServiceRemindersFromInvoice(ProviderContainer& account, FullServiceResetSurface surface,
    QList<Invoice> invoices);

// "12,5" and "12.5" read alike; none for anything that is not a number of at least 0.
std::optional<double> parseOdometerText(const QString& text);

} // namespace quorvane
