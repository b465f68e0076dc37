/*
 * Leads the user from a choice of report kind, through that kind's options, to a finished PDF.
 * openFinanceReports() asks both questions and hands the answers to generateFinanceReport(), which
 * can also be called alone with a ready request. After each question the flow is checked again,
 * because the screen or the account may have gone while the user was deciding. The reading,
 * assembling and rendering happen in a callback given to runReportFlow(), together with the texts
 * for progress, success and failure.
 */
#include "insights/ui/FinanceReportFlow.h"

#include "core/auth/AuthProviders.h"
#include "core/enums/StartupEnums.h"
#include "core/pdf/PdfProviders.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceReportEntry.h"
#include "insights/reports/FinanceReport.h"
#include "insights/reports/FinanceReportLines.h"


#include <array>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair kPickerTitle{"Finance reports", "Финансови отчети"};
constexpr TextPair kGenerating{"Generating financial report...", "Генериране на финансов отчет..."};
constexpr TextPair kReady{"Financial report is ready", "Финансовият отчет е готов"};
constexpr TextPair kFailed{"Failed to generate financial report: ", "Неуспешно генериране на финансов отчет: "};


struct KindEntry {
    FinanceReportType type;
    char16_t icon;
};

// The order here is the order in the picker, and a kind left out cannot be picked. The size must
// change with the entries: a size too large would compile and leave an empty entry at the end.
constexpr std::array<KindEntry, 5> kKinds{{
    {FinanceReportType::revenueExpenseStatement, materialIcon::assessment},
    {FinanceReportType::financialDocumentRegister, materialIcon::receiptLong},
    {FinanceReportType::receivablesPayablesAging, materialIcon::hourglassEmpty},
    {FinanceReportType::invoiceVatSummary, materialIcon::percent},
    {FinanceReportType::customerVendorTurnover, materialIcon::swapHoriz},
}};

} // namespace

QList<PickerOption> financeReportKindOptions(Language language)
{
    // Titles come in Bulgarian or English, with English for any language but Bulgarian; the
    // descriptions below take the language itself.
    const ReportLanguage titles = language == Language::bulgarian ? ReportLanguage::bulgarian : ReportLanguage::english;
    QList<PickerOption> options;
    for (const KindEntry& kind : kKinds) {
        // The option carries the kind as an int, which has to be turned back into the enum once
        // the user has chosen.
        options.append(PickerOption{QVariant(int(kind.type)), financeReportTitle(kind.type, titles),
            financeReportDescription(kind.type, language), kind.icon});
    }
    return options;
}

QCoro::Task<std::optional<FinanceReportType>> pickFinanceReportKind(QWidget* context)
{
    return pickReportKindAs<FinanceReportType>(context, kPickerTitle, commonTexts::banner, materialIcon::receiptLong, financeReportKindOptions(reportFlowLanguage(context)));
}

QCoro::Task<void> openFinanceReports(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& entry,
    ReportPeriod period)
{
    // Nothing is asked when the flow cannot start. `flow` is a copy held by the coroutine, but
    // `entry` is a reference and must live until the report is done.
    const std::optional<ReportFlowStart> start = startReportFlow(context, flow);
    if (!start)
        co_return;
    auto picking = pickFinanceReportKind(context);
    const std::optional<FinanceReportType> kind = co_await std::move(picking);
    // A cancelled picker gives no kind. The start is compared with the flow again because time has
    // passed since it was made.
    if (!kind || !start->holds(flow))
        co_return;
    // The screen and account come from `start`, which was checked just above; the bare `context`
    // may have been deleted during the wait.
    auto asking = entry.askOptions(start->screen.data(), *start->account, period, *kind);
    const std::optional<FinanceReportRequest> request = co_await std::move(asking);
    if (!request || !start->holds(flow))
        co_return;
    // The flow is moved away here, so no check can use it after this line.
    auto generating = generateFinanceReport(start->screen.data(), std::move(flow), entry, *request);
    co_await std::move(generating);
}

QCoro::Task<void> generateFinanceReport(QWidget* context, ReportFlowContext flow, const FinanceReportEntry& entry,
    FinanceReportRequest request)
{
    const ReportFlowTexts texts{kGenerating, kReady, kFailed, u"finance_reports"_s, u"generate_finance_report"_s,
        u"open_finance_report"_s};
    // The callback below captures this pointer, so the entry must outlive the whole run; the
    // request is copied into it.
    const FinanceReportEntry* finance = &entry;
    auto running = runReportFlow(context, std::move(flow), texts,
        [finance, request](ProviderContainer& account) -> QCoro::Task<MadeReport> {
            // Taken before the first read, so that the checks after each of the two reads measure
            // against the account as it was at the start.
            const AsyncGuard::Ticket lifetime = account.lifetimeTicket();
            auto reading = finance->read(account, request);
            FinanceReportData data = co_await std::move(reading);
            ensureReportAccountOpen(lifetime);
            const QList<FinanceAnalyticsDocument> excluded = financeReportExcludedDocuments(data.documents, data.invoices);
            QList<VehicleReportRow> scopedExcluded;
            // Only a report with truck allocation needs this second read; otherwise the list stays
            // empty.
            if (request.truckAllocation) {
                auto scoping = finance->scopeToTruck(account, request, data.truckPlate, data.reportingCurrency, excluded);
                scopedExcluded = co_await std::move(scoping);
                ensureReportAccountOpen(lifetime);
            }
            FinanceReportReads reads{ReportCompany{data.companyName, data.logoUrl}, data.documents, data.invoices,
                data.reportingCurrency, data.scopedDocuments, scopedExcluded};
            // From here on the figures come only from what has been read; the account gives just
            // the clock and the PDF resources.
            const FinanceReportInput input = assembleFinanceReportInput(request, data.truckPlate, std::move(reads));
            const ReportDocument document = buildFinanceReportDocument(input);
            // The day in Sofia by the account's clock, not the machine's date: 22:30 UTC on 31
            // January is already 1 February there.
            const QDate today = sofiaCalendarDay(account.clock().now());
            auto rendering = buildReportPdf(document, account.read(pdfResourcesProvider), today);
            QByteArray bytes = co_await std::move(rendering);
            co_return MadeReport{reportFileName(document.key, request.period), std::move(bytes)};
        });
    co_await std::move(running);
}

} // namespace quorvane
