/*
 * Fetches the invoiced loads of a chosen period and shows their count and warnings, then has them
 * written out as a workbook. The base dialog is set up by the profile built here and draws what
 * shownReport() returns. build() stores its result in m_report and calls present(), so the summary
 * is on screen before the export begins. After each wait build() asks current() whether its run
 * still counts.
 */
#include "tariffs/ui/BaumitReportDialog.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kBaumitReportIntro{"Invoiced Baumit loads by loading date, using the saved work-order prices and 20% VAT.",
    "Фактурирани превози за Баумит по дата на товарене със запазените цени от заявките и 20% ДДС."};
// Starts with a space because shownReport() puts the number directly before it: 12 rows read "12
// invoiced loads".
constexpr TextPair kBaumitReportInvoicedLoads{" invoiced loads", " фактурирани превоза"};
constexpr TextPair kBaumitReportNoLoads{"No invoiced Baumit loads for the selected loading dates.",
    "Няма фактурирани превози за Баумит за избраните дати на товарене."};
constexpr TextPair kBaumitReportSaved{"Excel file saved.", "Excel файлът е запазен."};
constexpr TextPair kBaumitReportWarningsHeading{"Missing information and warnings", "Липсваща информация и предупреждения"};
constexpr TextPair kBaumitReportGenerate{"Generate Excel", "Генерирай Excel"};
constexpr TextPair kBaumitReportFailed{"The Baumit report could not be generated. Try again.",
    "Описът за Баумит не може да бъде генериран. Опитайте отново."};

// In the order of BaumitReportWarningKind.
constexpr std::array<TextPair, 7> kBaumitReportWarningTexts{{
    {"The work order has no valid Baumit billing price; the amount is left blank.",
        "В заявката няма валидна цена за Баумит; сумата е оставена празна."},
    {"The work-order price is not in EUR; the amount is left blank.", "Цената в заявката не е в EUR; сумата е оставена празна."},
    {"The loading address does not identify Yambol or Elin Pelin.",
        "Адресът на товарене не определя еднозначно Ямбол или Елин Пелин."},
    {"Several invoices link to this load; it is counted once.",
        "Превозът е свързан с няколко фактури и е включен само веднъж."},
    {"No loading date; excluded from the dated report.", "Няма дата на товарене; превозът не е включен в описа за периода."},
    {"The load has no reference.", "Превозът няма референция."},
    {"The toll and additional-address amounts cannot be confirmed against the saved price; these columns are left blank.",
        "ТОЛ таксите и доплащането за адрес не могат да се потвърдят спрямо запазената цена; тези колони са оставени празни."},
}};
// Only the number of texts is checked here. A kind moved within the enum still compiles but shows
// another kind's text, so both lists must be reordered together.
static_assert(kBaumitReportWarningTexts.size() == enumCount<BaumitReportWarningKind>());

TariffReportProfile baumitReportProfile()
{
    return {.objectName = u"baumitReportDialog"_s,
        .prefix = u"baumit-report"_s,
        .introName = u"intro"_s,
        .runName = u"generate"_s,
        .warningsName = u"warnings-heading"_s,
        .title = tariffsSharedTexts::baumitExcel,
        .intro = kBaumitReportIntro,
        .run = kBaumitReportGenerate,
        .warnings = kBaumitReportWarningsHeading,
        .failure = kBaumitReportFailed,
        .taskName = u"baumitReport"_s,
        .failureLog = u"Baumit report failed: "_s,
        .scrollingBody = true,
        .saved = kBaumitReportSaved,
        .locksOnAnotherSignIn = false};
}

} // namespace

BaumitReportDialog::BaumitReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent)
    : TariffReportDialog(account, std::move(destination), baumitReportProfile(), parent)
{
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's shownReport().
    present();
}

BaumitReportDialog::~BaumitReportDialog() = default;

// A result that arrives when current() is false is dropped without touching m_report. With no rows
// the run ends after the summary: no workbook is written and markSaved() is not called.
QCoro::Task<void> BaumitReportDialog::build(QDate first, QDate last, QString, std::function<bool()> current)
{
    BaumitReportService& service = account().read(baumitReportServiceProvider);
    auto building = service.buildReport(last, first);
    BaumitReport report = co_await std::move(building);
    if (!current())
        co_return;
    // m_report gets its own copy because `report` itself is moved into the export below, while
    // shownReport() still needs the rows and warnings whenever the texts are drawn again.
    m_report = report;
    present();
    if (!report.rows.isEmpty()) {
        auto writing = service.exportWorkbook(std::move(report), destination());
        co_await std::move(writing);
        if (current())
            markSaved();
    }
}

std::optional<TariffReportDialog::ShownReport> BaumitReportDialog::shownReport(const AppStrings& s) const
{
    // Empty before the first finished run and after forgetReport(), in which case there is no
    // summary to draw.
    if (!m_report)
        return std::nullopt;
    ShownReport shown{.summary = m_report->rows.isEmpty() ? s(kBaumitReportNoLoads)
                                                          : QString::number(m_report->rows.size()) + s(kBaumitReportInvoicedLoads),
        .warnings = {}};
    // The text is looked up by the kind's position in the enum and follows the work order's
    // number, so each warning can be traced to its order.
    for (const BaumitReportWarning& warning : m_report->warnings)
        shown.warnings.append(warning.workOrderNumber + u": "_s + s(kBaumitReportWarningTexts[enumIndex(warning.kind)]));
    return shown;
}

} // namespace quorvane
