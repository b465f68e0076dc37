/*
 * Leads from the request for a transport report to its PDF. HubTransportReports starts
 * openTransportReports(), which asks for the kind, then for the options, and passes the answers to
 * generateTransportReport(); that one supplies the steps that gather the data and render it, and
 * runReportFlow() runs them under its progress dialog. The options step reads the fleet, and for
 * some kinds the work orders, to offer choices. Since the account or the screen can go during a
 * wait, the functions check them again before going on.
 */
#include "insights/ui/TransportReportFlow.h"

#include "core/pdf/PdfProviders.h"
#include "core/runtime/AwaitedGone.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "finance/api/FinanceReportEntry.h"
#include "gps/api/ReportDieselPrices.h"
#include "insights/reports/AccountTransportReportSources.h"
#include "insights/reports/FinanceReportLines.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/reports/TransportReport.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair kTransportPickerTitle{"Transport reports", "Транспортни отчети"};
constexpr TextPair kTransportGenerating{"Generating transport report...", "Генериране на транспортен отчет..."};
constexpr TextPair kTransportReady{"Transport report is ready.", "Транспортният отчет е готов."};
constexpr TextPair kTransportFailed{"Failed to generate transport report: ", "Транспортният отчет не може да бъде генериран: "};

// The drivers and customers are those of the work orders within a year before the period.
constexpr int kOptionLookBackDays = 365;

struct TransportKindEntry {
    TransportReportType type;
    char16_t icon;
};

// The order here is the order in the picker, and a report type missing from this list cannot be
// picked there.
constexpr std::array<TransportKindEntry, 5> kTransportKinds{{
    {TransportReportType::truckWorkOrderLedger, materialIcon::localShipping},
    {TransportReportType::fleetDistanceActivity, materialIcon::route},
    {TransportReportType::driverWorkOrderActivity, materialIcon::badge},
    {TransportReportType::workOrderProfitability, materialIcon::trendingUp},
    {TransportReportType::workOrderRegister, materialIcon::list},
}};


Instant dayStart(QDate day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(0, 0)));
}

// The last whole second of the day and not the next midnight, so that the end still falls on `day`
// in local time.
Instant dayEnd(QDate day)
{
    return Instant::fromDateTime(QDateTime(day, QTime(23, 59, 59)));
}

// Absent and blank text come out alike, which lets callers test isEmpty() alone.
QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

// Collects the distinct names of the trips, ignoring case, with an id where one is known. The
// member pointers let the same code serve drivers and customers. For "Alpha" without an id,
// "ALPHA" with id 7 and "alpha" with id 9, the second replaces the first and the third is ignored,
// leaving one option "ALPHA" with id 7.
QList<TransportReportOption> optionsOf(const QList<Trip>& trips, std::optional<QString> Trip::*name,
    std::optional<QString> Trip::*id)
{
    QList<TransportReportOption> options;
    // Maps the lower-case name to its position in `options`. Positions stay right while the list
    // grows, but not once it is sorted, so sorting comes last.
    QHash<QString, qsizetype> byName;
    for (const Trip& trip : trips) {
        const QString label = trimmedOrEmpty(trip.*name);
        if (label.isEmpty())
            continue;
        const QString key = label.toLower();
        const QString found = trimmedOrEmpty(trip.*id);
        // A blank id counts as none; otherwise it would keep a later trip's real id from being
        // taken.
        const std::optional<QString> optionId = found.isEmpty() ? std::nullopt : std::optional<QString>(found);
        const auto known = byName.constFind(key);
        if (known == byName.cend()) {
            byName.insert(key, options.size());
            options.append({optionId, label});
        } else if (!options[*known].id && optionId) {
            options[*known] = {optionId, label};
        }
    }
    // Compares character codes, not the rules of a language: upper case comes before lower case,
    // so "Zeta" precedes "alpha".
    std::stable_sort(options.begin(), options.end(),
        [](const TransportReportOption& a, const TransportReportOption& b) { return a.label < b.label; });
    return options;
}

// None once the account ended while its fleet was reloaded: the notifier went with it, and the
// callers' own checks end their flow.
QCoro::Task<QList<Truck>> fleetOf(ProviderContainer& account)
{
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    // An empty list is taken as not loaded yet, so an account without vehicles reloads on each
    // call. A filled list is used as it stands, without a refresh.
    if (trucks.trucks().isEmpty()) {
        const AsyncGuard::Ticket lifetime = account.lifetimeTicket();
        auto reloading = trucks.reload();
        co_await std::move(reloading);
        if (!lifetime.isValid())
            co_return {};
    }
    co_return trucks.trucks();
}

} // namespace

QList<PickerOption> transportReportKindOptions(Language language)
{
    const ReportLanguage titles = language == Language::bulgarian ? ReportLanguage::bulgarian : ReportLanguage::english;
    QList<PickerOption> options;
    for (const TransportKindEntry& kind : kTransportKinds) {
        // The type travels as an int, which pickReportKindAs() casts back after the choice.
        options.append(PickerOption{QVariant(int(kind.type)), transportReportTitle(kind.type, false, titles),
            transportReportDescription(kind.type, language), kind.icon});
    }
    return options;
}

QCoro::Task<std::optional<TransportReportType>> pickTransportReportKind(QWidget* context)
{
    // Returns the picker's task as it is, without being a coroutine itself; the caller's co_await
    // waits for the dialog.
    return pickReportKindAs<TransportReportType>(context, kTransportPickerTitle, insightsSharedTexts::transportPickerNotice, materialIcon::route, transportReportKindOptions(reportFlowLanguage(context)));
}

QCoro::Task<std::optional<ReportPeriod>> pickTransportReportRange(QWidget* context, const Clock& clock, ReportPeriod current)
{
    // The selectable range depends on today's date in Sofia, taken when the dialog opens.
    const auto [first, last] = transportReportRangeBounds(sofiaCalendarDay(clock.now()));
    CustomDateRangeOptions options;
    options.firstDate = first;
    options.lastDate = last;
    auto asking = showCustomDateRangeDialog(context, DateTimeRange{dayStart(current.start), dayEnd(current.end)}, clock,
        options);
    const std::optional<DateTimeRange> picked = co_await std::move(asking);
    if (!picked)
        co_return std::nullopt;
    // The dialog works with instants and the report with whole days, so the times of day are
    // dropped here.
    co_return ReportPeriod{sofiaCalendarDay(picked->start), sofiaCalendarDay(picked->end)};
}

QList<TransportReportOption> transportReportDriverOptions(const QList<Trip>& trips)
{
    return optionsOf(trips, &Trip::driverName, &Trip::driverId);
}

QList<TransportReportOption> transportReportCustomerOptions(const QList<Trip>& trips)
{
    return optionsOf(trips, &Trip::customerName, &Trip::customerId);
}

// Leaves out the vehicles that isTruck() rejects and sorts the rest by plate. Both the dialog's
// choices and the fleet list of the report request come from here, so a change affects both.
QList<TransportReportTruck> transportReportTrucks(const QList<Truck>& fleet)
{
    QList<TransportReportTruck> trucks;
    for (const Truck& vehicle : fleet) {
        if (isTruck(vehicle))
            trucks.append({vehicle.id, vehicle.plateNumber});
    }
    std::stable_sort(trucks.begin(), trucks.end(),
        [](const TransportReportTruck& a, const TransportReportTruck& b) { return a.plate < b.plate; });
    return trucks;
}

QCoro::Task<std::optional<TransportReportOptions>> openTransportReportOptions(QWidget* context, ReportFlowContext flow,
    const FinanceReportEntry& finance, ReportPeriod period, TransportReportType kind)
{
    const std::optional<ReportFlowStart> start = startReportFlow(context, flow);
    if (!start)
        co_return std::nullopt;
    ProviderContainer* account = start->account;
    TransportReportDialogInputs inputs;
    inputs.kind = kind;
    inputs.initialPeriod = period;
    inputs.language = reportFlowLanguage(context) == Language::bulgarian ? ReportLanguage::bulgarian : ReportLanguage::english;
    auto fleetRead = fleetOf(*account);
    inputs.trucks = transportReportTrucks(co_await std::move(fleetRead));
    // Only the account matters at this point, because the next step reads from it; the screen is
    // checked before the dialog needs it.
    if (!isSameReportAccount(flow, account, start->lifetime))
        co_return std::nullopt;
    const TransportReportScopes scopes = transportReportScopesOf(kind);
    // Either scope fills both lists, as one read of the work orders serves the two. The read
    // covers the look-back and the period itself: for a period of 30 days, 395 days of orders.
    if (scopes.driver || scopes.customer) {
        const ReportPeriod around{period.start.addDays(-kOptionLookBackDays), period.end};
        // Only names and ids are taken from these orders, so the fixed currency has no effect on
        // the choices.
        const std::unique_ptr<TransportReportSources> sources =
            makeAccountTransportReportSources(*account, finance, around, u"EUR"_s);
        auto ordersRead = sources->workOrders();
        const QList<Trip> orders = co_await std::move(ordersRead);
        inputs.drivers = transportReportDriverOptions(orders);
        inputs.customers = transportReportCustomerOptions(orders);
    }
    // Covers the wait for the work orders too: since then only local lists were built, without
    // touching the account.
    if (!start->holds(flow))
        co_return std::nullopt;
    const Clock* clock = &account->clock();
    inputs.pickRange = [clock](QWidget* over, ReportPeriod current) { return pickTransportReportRange(over, *clock, current); };
    // Takes the screen from the guarded pointer, since `context` may have been left dangling by
    // the waits above.
    auto asking = showTransportReportOptionsDialog(start->screen.data(), std::move(inputs));
    co_return co_await std::move(asking);
}

QCoro::Task<void> openTransportReports(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& finance,
    ReportPeriod period)
{
    const std::optional<ReportFlowStart> start = startReportFlow(context, flow);
    if (!start)
        co_return;
    auto picking = pickTransportReportKind(context);
    const std::optional<TransportReportType> kind = co_await std::move(picking);
    // No kind means the picker was cancelled, which ends the flow quietly, as does a screen or
    // account that has gone.
    if (!kind || !start->holds(flow))
        co_return;
    std::optional<TransportReportOptions> options;
    std::exception_ptr failure;
    try {
        // `flow` is copied here because the checks and the later steps still need it; the move
        // comes at its last use.
        auto asking = openTransportReportOptions(start->screen.data(), flow, finance, period, *kind);
        options = co_await std::move(asking);
    } catch (const AwaitedGone&) {
        // The options dialog went with its window: nothing is left to report into.
        throw;
    } catch (...) {
        // Stored because co_await is not allowed in a catch block, and showing the failure has to
        // be awaited.
        failure = std::current_exception();
    }
    if (failure && !isSameReportAccount(flow, start->account, start->lifetime)) {
        // The reads failed because their account ended: the one open now hears nothing of it.
        co_return;
    }
    if (failure) {
        // The trucks or work orders of the choices could not be read: said and reported as a report that failed.
        auto failing = runReportFlow(start->screen.data(), flow,
            ReportFlowTexts{kTransportGenerating, kTransportReady, kTransportFailed, u"transport_reports"_s, u"open_transport_report_options"_s,
                u"open_transport_report"_s},
            [failure](ProviderContainer&) -> QCoro::Task<MadeReport> {
                std::rethrow_exception(failure);
                // Never reached, but it makes the lambda a coroutine, so the rethrown error comes
                // out where runReportFlow() awaits the task and takes the path of a failed report.
                co_return MadeReport{};
            });
        co_await std::move(failing);
        co_return;
    }
    if (!options || !start->holds(flow))
        co_return;
    auto generating = generateTransportReport(start->screen.data(), std::move(flow), finance, *options);
    co_await std::move(generating);
}

QCoro::Task<void> generateTransportReport(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& finance,
    TransportReportOptions options)
{
    const ReportFlowTexts texts{kTransportGenerating, kTransportReady, kTransportFailed, u"transport_reports"_s, u"generate_transport_report"_s,
        u"open_transport_report"_s};
    // The lambda keeps this pointer through its waits, so `finance` must outlive the whole flow.
    const FinanceReportEntry* entry = &finance;
    // Read before `flow` is moved away below. Without an app there are no prices and the sources
    // get null.
    std::shared_ptr<ReportDieselPrices> dieselPrices = flow.page.app ? flow.page.app->read(reportDieselPricesPoint) : nullptr;
    // A coroutine lambda reads its captures from the lambda object and not from its own frame.
    // runReportFlow() holds that object as its `make` parameter until it ends, which keeps
    // `options` and the prices valid across the waits.
    auto running = runReportFlow(context, std::move(flow), texts,
        [entry, options, dieselPrices](ProviderContainer& account) -> QCoro::Task<MadeReport> {
            const AsyncGuard::Ticket lifetime = account.lifetimeTicket();
            auto currencyRead = entry->reportingCurrency(account);
            const QString currency = co_await std::move(currencyRead);
            // `account` is a plain reference, so this check has to follow a wait before the
            // account is used again. The wait for the PDF needs none here: nothing reads the
            // account after it, and runReportFlow() does its own check.
            ensureReportAccountOpen(lifetime);
            TransportReportRequest request;
            request.period = options.period;
            if (options.truck) {
                request.truckId = options.truck->id;
                request.truckLabel = options.truck->plate;
            }
            if (options.driver) {
                request.driverId = options.driver->id;
                request.driverName = options.driver->label;
            }
            if (options.customer) {
                request.customerId = options.customer->id;
                request.customerName = options.customer->label;
            }
            // The whole fleet goes into the request even when one truck was chosen, since that
            // choice is carried by `truckId`.
            auto fleetRead = fleetOf(account);
            for (const TransportReportTruck& truck : transportReportTrucks(co_await std::move(fleetRead)))
                request.fleetTrucks.append({truck.id, truck.plate});
            ensureReportAccountOpen(lifetime);
            // Unlike the sources for the dialog's choices, these cover exactly the chosen period
            // and use the account's reporting currency.
            const std::unique_ptr<TransportReportSources> sources =
                makeAccountTransportReportSources(account, *entry, options.period, currency, dieselPrices);
            auto assembling = assembleTransportReport(*sources, request, options.kind, currency);
            TransportReportDataset dataset = co_await std::move(assembling);
            ensureReportAccountOpen(lifetime);
            auto profileRead = entry->companyProfile(account);
            const CompanyProfile profile = co_await std::move(profileRead);
            ensureReportAccountOpen(lifetime);
            TransportReportInput input;
            input.company = ReportCompany{profile.companyName, profile.logoUrl.value_or(QString())};
            input.kind = options.kind;
            input.period = options.period;
            input.dataset = std::move(dataset);
            input.language = options.language;
            // Taken from the request, so the document names the same truck, driver and customer
            // its data was assembled for.
            input.truckLabel = request.truckLabel;
            input.driverName = request.driverName;
            input.customerName = request.customerName;
            const ReportDocument document = buildTransportReportDocument(input);
            // Today's date goes to the rendering only; the file name is made from the document's
            // key and the period.
            const QDate today = sofiaCalendarDay(account.clock().now());
            auto rendering = buildReportPdf(document, account.read(pdfResourcesProvider), today);
            QByteArray bytes = co_await std::move(rendering);
            co_return MadeReport{reportFileName(document.key, options.period), std::move(bytes)};
        });
    co_await std::move(running);
}

namespace {

class HubTransportReports final : public TransportReports {
public:
    void open(QWidget* screen, const PageContext& page, QDate first, QDate last) const override
    {
        // Without a screen, an account or an app nothing is opened and nothing is said; the last
        // two are dereferenced or needed further on.
        if (!screen || !page.account || !page.app)
            return;
        const FinanceReportEntry* finance = &page.app->read(financeReportEntryPoint);
        const ReportFlowContext flow{page, QDir::tempPath()};
        const ReportPeriod period{first, last};
        // The lambda only calls the coroutine and hands back its task. That coroutine holds its
        // own copies of `flow` and `period`, while `finance` stays a reference to the app's entry.
        startOwnedTask(screen, u"transportReports"_s, [screen, flow, finance, period] {
            return openTransportReports(screen, flow, *finance, period);
        });
    }
};

} // namespace

std::unique_ptr<TransportReports> makeTransportReports()
{
    return std::make_unique<HubTransportReports>();
}

} // namespace quorvane
