/*
 * Shows the options of a finance report and keeps the user's choices in one request. The
 * constructor builds the controls from the initial request, each control writes its change
 * straight back into m_request, and request() returns a copy of it. The report type is fixed for
 * the dialog's life and decides which controls exist and whether the period is a range or a single
 * day. follow() must run after each change of the period, as the button's text is not bound to it.
 */
#include "finance/ui/FinanceReportFilterDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "finance/ui/AwaitAccepted.h"
#include "core/ui/ThemeAccess.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
namespace reportTexts {
constexpr TextPair asOf{"As of", "Към"};
constexpr TextPair allocation{"Truck allocation filter", "Филтър по разпределение към камион"};
constexpr TextPair allDocuments{"All financial documents", "Всички финансови документи"};
} // namespace reportTexts
} // namespace

FinanceReportFilterDialog::FinanceReportFilterDialog(FinanceReportRequest initial, QList<TruckAllocationOption> options,
    FinanceReportPickers pickers, QWidget* parent)
    : QDialog(parent), m_request(std::move(initial)), m_options(std::move(options)), m_pickers(std::move(pickers))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    const QString title = enumLabel(m_request.type, strings.language());
    setObjectName(u"financeReportFilterDialog"_s);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QLabel* heading = financeLabel(title, this, "financeReportTitle");
    QFont font = heading->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    top->addWidget(heading, 1);
    column->addLayout(top);
    auto* bannerRow = new QHBoxLayout;
    auto* receipt = new MaterialIconLabel(materialIcon::receipt, 20, this);
    receipt->setColor(theme.scheme.primary);
    bannerRow->addWidget(receipt);
    bannerRow->addWidget(financeLabel(strings(commonTexts::banner), this, "financeReportBanner"), 1);
    column->addLayout(bannerRow);
    // Created without text; follow() at the end of the constructor fills it in.
    m_period = new QPushButton(materialIconOf(materialIcon::dateRange, theme.scheme.primary, 18), QString(), this);
    m_period->setObjectName(u"financeReportPeriod"_s);
    connect(m_period, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"financeReportPeriod"_s, [this] { return pickPeriod(); });
    });
    column->addWidget(m_period);
    // For other report types m_allocation stays null and the request's truck filter is left as it
    // came.
    if (m_request.type == FinanceReportType::financialDocumentRegister) {
        column->addWidget(financeLabel(strings(reportTexts::allocation), this));
        m_allocation = new QComboBox(this);
        m_allocation->setObjectName(u"financeReportAllocation"_s);
        m_allocation->addItem(strings(reportTexts::allDocuments));
        for (const TruckAllocationOption& option : m_options)
            m_allocation->addItem(option.label, option.id);
        // The combo's first entry is "all documents", so option i sits at index i + 1. With two
        // trucks there are three entries, and choosing index 2 stores the id of m_options[1];
        // index 0 clears the filter.
        for (int i = 0; i < m_options.size(); ++i) {
            if (m_request.truckAllocation == m_options[i].id)
                m_allocation->setCurrentIndex(i + 1);
        }
        // activated fires for the user's choice only, so the preselection by setCurrentIndex does
        // not write to the request.
        connect(m_allocation, &QComboBox::activated, this, [this](int index) {
            m_request.truckAllocation = index <= 0 ? std::nullopt : std::optional<QString>(m_options[index - 1].id);
        });
        column->addWidget(m_allocation);
    }
    column->addWidget(financeLabel(strings(commonTexts::reportLanguage), this));
    auto* languages = new QHBoxLayout;
    m_english = new QRadioButton(strings(commonTexts::english), this);
    m_english->setObjectName(u"financeReportEnglish"_s);
    m_bulgarian = new QRadioButton(strings(commonTexts::bulgarian), this);
    m_bulgarian->setObjectName(u"financeReportBulgarian"_s);
    auto* group = new QButtonGroup(this);
    group->addButton(m_english);
    group->addButton(m_bulgarian);
    (m_request.language == ReportLanguage::bulgarian ? m_bulgarian : m_english)->setChecked(true);
    // Connected after the initial setChecked, so building the dialog changes nothing. A switch
    // makes both buttons emit toggled, one off and one on; only the one turned on writes the
    // language.
    connect(m_english, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_request.language = ReportLanguage::english;
    });
    connect(m_bulgarian, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_request.language = ReportLanguage::bulgarian;
    });
    languages->addWidget(m_english);
    languages->addWidget(m_bulgarian);
    languages->addStretch(1);
    column->addLayout(languages);
    column->addStretch(1);
    addDialogFooter(this, column, u"financeReportCancel"_s, strings(commonTexts::cancel), u"financeReportGenerate"_s,
        strings(commonTexts::generatePdf));
    // The footer creates this button, so the lookup must come after it and use the same object
    // name; the result is used without a null test.
    findChild<QPushButton*>(u"financeReportGenerate"_s)->setIcon(materialIconOf(materialIcon::pictureAsPdf, theme.scheme.onPrimary, 18));
    fullScreenReportDialog(this, top, u"financeReportClose"_s, 520);
    follow();
}

QCoro::Task<void> FinanceReportFilterDialog::pickPeriod()
{
    // The dialog can be destroyed while a calendar is open. After each wait, `alive` is tested
    // before a member is touched.
    const QPointer<FinanceReportFilterDialog> alive(this);
    // The calendar bounds count from the company's today; without it there is nothing to offer.
    if (!m_pickers.today)
        co_return;
    const QDate today = m_pickers.today();
    const QDate first(2000, 1, 1);
    // The range runs from the start of 2000 to the end of the fifth year ahead: with today in
    // March 2024, the last day is 31 December 2029.
    const QDate last(today.year() + 5, 12, 31);
    // The aging report is drawn up as of one day, so only the period's end is asked for and
    // changed; its start keeps the initial value.
    if (m_request.type == FinanceReportType::receivablesPayablesAging) {
        if (!m_pickers.day)
            co_return;
        QCoro::Task<std::optional<QDate>> asking = m_pickers.day(this, m_request.period.end, first, last);
        const std::optional<QDate> day = co_await asking;
        if (alive && day)
            m_request.period.end = *day;
    } else {
        if (!m_pickers.range)
            co_return;
        // A cancelled calendar returns no value and leaves the period as it was.
        QCoro::Task<std::optional<ReportPeriod>> asking = m_pickers.range(this, m_request.period, first, last);
        const std::optional<ReportPeriod> range = co_await asking;
        if (alive && range)
            m_request.period = *range;
    }
    if (alive)
        follow();
}

// Writes the period on its button: the end date alone after "As of" for the aging report, both
// dates for the others.
void FinanceReportFilterDialog::follow()
{
    const AppStrings& strings = AppStrings::of(this);
    if (m_request.type == FinanceReportType::receivablesPayablesAging)
        m_period->setText(strings(reportTexts::asOf) + u": "_s + formatDateOrDash(m_request.period.end));
    else
        m_period->setText(formatDateOrDash(m_request.period.start) + u" - "_s + formatDateOrDash(m_request.period.end));
}

QCoro::Task<std::optional<FinanceReportRequest>> showFinanceReportFilterDialog(QWidget* context,
    FinanceReportRequest initial, QList<TruckAllocationOption> options, FinanceReportPickers pickers)
{
    // The dialog is held weakly across the wait, since its parent may destroy it first. The result
    // is read through request(), so it carries the choices as the user left them and not the
    // initial ones.
    QPointer<FinanceReportFilterDialog> dialog =
        new FinanceReportFilterDialog(std::move(initial), std::move(options), std::move(pickers), context);
    QCoro::Task<std::optional<FinanceReportRequest>> waiting = awaitAccepted(dialog, &FinanceReportFilterDialog::request);
    co_return co_await waiting;
}

} // namespace quorvane
