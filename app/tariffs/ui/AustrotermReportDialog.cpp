/*
 * Reads the saved Austroterm work orders between two days, keeps them as a report and writes them
 * to a workbook. The base dialog gets its names and texts from the profile built here. build()
 * then works in a fixed order: read, check that the account is still the same, store, present,
 * export. shownReport() turns the stored report into the summary and warnings to display.
 */
#include "tariffs/ui/AustrotermReportDialog.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kAustrotermReportExplanation{"Export saved Austroterm work orders for an inclusive loading-date period. Prices come from "
                                "the saved work orders, including uninvoiced orders.",
    "Експорт на записаните заявки за Аустротерм за включителен период по дата на товарене. Цените са от записаните заявки, "
    "включително нефактурираните."};
constexpr TextPair kAustrotermReportNoWorkOrders{"No Austroterm work orders in this period.", "Няма заявки за Аустротерм в този период."};
constexpr TextPair kAustrotermReportWarning{"Missing or invalid work-order data is blank and highlighted in the workbook. Non-EUR prices are "
                            "not converted.",
    "Липсващите или невалидни данни са празни и оцветени в Excel. Цените в друга валута не се преобразуват."};

TariffReportProfile austrotermReportProfile()
{
    return {.objectName = u"austrotermReportDialog"_s,
        .prefix = u"austroterm-report"_s,
        .introName = u"explanation"_s,
        .runName = u"export"_s,
        .warningsName = u"warning-text"_s,
        .title = tariffsSharedTexts::austrotermExcel,
        .intro = kAustrotermReportExplanation,
        .run = commonTexts::exportExcel,
        .warnings = kAustrotermReportWarning,
        .failure = kAustrotermFailure,
        .taskName = u"austrotermReport"_s,
        .failureLog = u"Austroterm export failed: "_s,
        .scrollingBody = false,
        .saved = {},
        .locksOnAnotherSignIn = true};
}
} // namespace

AustrotermReportDialog::AustrotermReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent)
    : TariffReportDialog(account, std::move(destination), austrotermReportProfile(), parent)
{
    // Virtual calls made while the base constructor runs do not reach the overrides of this class,
    // so the first present() is made here.
    present();
}

AustrotermReportDialog::~AustrotermReportDialog() = default;

QCoro::Task<void> AustrotermReportDialog::build(QDate first, QDate last, QString user, std::function<bool()> current)
{
    AustrotermReportService& service = account().read(austrotermReportServiceProvider);
    auto building = service.buildReport(first, last);
    AustrotermReport report = co_await std::move(building);
    // A report of another user (the account changed while it was read) is never shown.
    if (!current() || report.userId != user)
        co_return;
    // Copied, not moved, since the rows are still tested and handed to the export below. Storing
    // and presenting come first, so the summary does not wait for the workbook.
    m_report = report;
    present();
    // A period without orders writes no workbook; the summary then says that there are none.
    if (!report.rows.isEmpty()) {
        auto writing = service.exportWorkbook(std::move(report), destination());
        co_await std::move(writing);
    }
}

std::optional<TariffReportDialog::ShownReport> AustrotermReportDialog::shownReport(const AppStrings& s) const
{
    // Before the first build, and after forgetReport(), there is nothing to show. With 12 rows the
    // summary is "12" followed by the word for items.
    if (!m_report)
        return std::nullopt;
    return ShownReport{.summary = m_report->rows.isEmpty() ? s(kAustrotermReportNoWorkOrders)
                                                           : QString::number(m_report->rows.size()) + u' ' + s(commonTexts::items),
        .warnings = m_report->warnings};
}

} // namespace quorvane
