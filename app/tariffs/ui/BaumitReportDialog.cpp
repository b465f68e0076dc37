#include "tariffs/ui/BaumitReportDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/TariffScreenParts.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <tuple>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kBaumitReportTitle{"Baumit Excel", "Баумит Excel"};
constexpr TextPair kBaumitReportIntro{"Invoiced Baumit loads by loading date, using the saved work-order prices and 20% VAT.",
    "Фактурирани превози за Баумит по дата на товарене със запазените цени от заявките и 20% ДДС."};
constexpr TextPair kBaumitReportInvoicedLoads{" invoiced loads", " фактурирани превоза"};
constexpr TextPair kBaumitReportNoLoads{"No invoiced Baumit loads for the selected loading dates.",
    "Няма фактурирани превози за Баумит за избраните дати на товарене."};
constexpr TextPair kBaumitReportSaved{"Excel file saved.", "Excel файлът е запазен."};
constexpr TextPair kBaumitReportWarningsHeading{"Missing information and warnings", "Липсваща информация и предупреждения"};
constexpr TextPair kBaumitReportGenerate{"Generate Excel", "Генерирай Excel"};
constexpr TextPair kBaumitReportFailed{"The Baumit report could not be generated. Try again.",
    "Описът за Баумит не може да бъде генериран. Опитайте отново."};
constexpr char16_t kBaumitReportDownloadGlyph = 0xe2c4;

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
static_assert(kBaumitReportWarningTexts.size() == enumCount<BaumitReportWarningKind>());

} // namespace

BaumitReportDialog::BaumitReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent)
    : QDialog(parent), m_account(account), m_destination(std::move(destination)), m_screenUser(tariffScreenUser(account))
{
    setObjectName(u"baumitReportDialog"_s);
    setModal(true);
    std::tie(m_first, m_last) = currentTariffMonth(account.clock());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setFixedWidth(560);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_intro = plainTextLabel(QString(), u"baumit-report-intro"_s, body);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    column->addSpacing(16);
    m_period = new QPushButton(body);
    m_period->setObjectName(u"baumit-report-period"_s);
    connect(m_period, &QPushButton::clicked, this, &BaumitReportDialog::pickPeriod);
    column->addWidget(m_period, 0, Qt::AlignLeft);
    m_progress = busyBar(u"baumit-report-progress"_s, body);
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addSpacing(16);
    column->addWidget(m_progress);
    m_errorLabel = tariffErrorLabel(u"baumit-report-error"_s, body);
    column->addSpacing(16);
    column->addWidget(m_errorLabel);
    m_summary = plainTextLabel(QString(), u"baumit-report-summary"_s, body);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_savedLabel = plainTextLabel(QString(), u"baumit-report-saved"_s, body);
    column->addWidget(m_savedLabel);
    m_warningsHeading = plainTextLabel(QString(), u"baumit-report-warnings-heading"_s, body);
    QFont bold = m_warningsHeading->font();
    bold.setBold(true);
    m_warningsHeading->setFont(bold);
    column->addSpacing(8);
    column->addWidget(m_warningsHeading);
    m_warnings = new QWidget(body);
    m_warningLines = new QVBoxLayout(m_warnings);
    m_warningLines->setContentsMargins(0, 4, 0, 0);
    m_warningLines->setSpacing(4);
    column->addWidget(m_warnings);
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumWidth(580);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_close = tariffActionButton(u"baumit-report-close"_s, true, this);
    connect(m_close, &QPushButton::clicked, this, &BaumitReportDialog::reject);
    actions->addWidget(m_close);
    m_generate = tariffActionButton(u"baumit-report-generate"_s, false, this);
    connect(m_generate, &QPushButton::clicked, this, &BaumitReportDialog::generate);
    actions->addWidget(m_generate);
    outer->addLayout(actions);
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { accountChanged(); });
    resize(640, 420);
    present();
}

BaumitReportDialog::~BaumitReportDialog() = default;

void BaumitReportDialog::reject()
{
    // A report being made keeps the dialog open until it ends.
    if (!m_busy)
        QDialog::reject();
}

void BaumitReportDialog::setPeriod(QDate first, QDate last)
{
    ++m_generation;
    m_first = first;
    m_last = last;
    m_report.reset();
    m_error.clear();
    m_saved = false;
    present();
}

void BaumitReportDialog::accountChanged()
{
    // Nothing of the account that opened it stays; a run still going shows nothing when it ends.
    ++m_generation;
    m_screenUser.reset();
    m_report.reset();
    m_saved = false;
    m_error = AppStrings::of(this)(kAccountChangedText);
    present();
}

void BaumitReportDialog::pickPeriod()
{
    if (m_busy)
        return;
    startOwnedTask(this, u"baumitReportPeriod"_s, [self = QPointer<BaumitReportDialog>(this)]() -> QCoro::Task<void> {
        auto picking = pickTariffPeriod(self, self->m_account.clock(), {self->m_first, self->m_last});
        const std::optional<TariffPeriod> picked = co_await std::move(picking);
        if (self && picked && self->m_screenUser)
            self->setPeriod(picked->first, picked->second);
    });
}

void BaumitReportDialog::generate()
{
    if (m_busy || !m_screenUser)
        return;
    const int generation = ++m_generation;
    m_busy = true;
    m_error.clear();
    m_report.reset();
    m_saved = false;
    present();
    startOwnedTask(this, u"baumitReport"_s,
        [self = QPointer<BaumitReportDialog>(this), generation, first = m_first, last = m_last]() -> QCoro::Task<void> {
            const auto current = [&] { return self && self->m_generation == generation; };
            BaumitReportService& service = self->m_account.read(baumitReportServiceProvider);
            try {
                auto building = service.buildReport(last, first);
                BaumitReport report = co_await std::move(building);
                if (current()) {
                    self->m_report = report;
                    self->present();
                    if (!report.rows.isEmpty()) {
                        auto writing = service.exportWorkbook(std::move(report), self->m_destination);
                        co_await std::move(writing);
                        if (current())
                            self->m_saved = true;
                    }
                }
            } catch (const std::exception& error) {
                qDebug().noquote() << "Baumit report failed: " + QString::fromUtf8(error.what());
                if (current())
                    self->m_error = AppStrings::of(self.data())(kBaumitReportFailed);
            }
            if (self) {
                self->m_busy = false;
                self->present();
            }
        });
}

void BaumitReportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_generate && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

void BaumitReportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    setWindowTitle(s(kBaumitReportTitle));
    m_intro->setText(s(kBaumitReportIntro));
    m_period->setText(tariffPeriodText({m_first, m_last}));
    m_period->setIcon(materialIconOf(materialIcon::dateRange, scheme.primary, 18));
    m_period->setEnabled(!m_busy && m_screenUser.has_value());
    m_progress->setVisible(m_busy);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    paintAsError(m_errorLabel);
    m_summary->setVisible(m_report.has_value());
    m_savedLabel->setVisible(m_report && m_saved);
    m_warningsHeading->setVisible(m_report && !m_report->warnings.isEmpty());
    clearTariffLines(m_warningLines);
    if (m_report) {
        m_summary->setText(m_report->rows.isEmpty() ? s(kBaumitReportNoLoads) : QString::number(m_report->rows.size()) + s(kBaumitReportInvoicedLoads));
        m_savedLabel->setText(s(kBaumitReportSaved));
        m_warningsHeading->setText(s(kBaumitReportWarningsHeading));
        for (const BaumitReportWarning& warning : m_report->warnings) {
            QLabel* line = plainTextLabel(warning.workOrderNumber + u": "_s + s(kBaumitReportWarningTexts[enumIndex(warning.kind)]),
                u"baumit-report-warning"_s, m_warnings);
            line->setWordWrap(true);
            m_warningLines->addWidget(line);
        }
    }
    m_close->setText(s(kTariffClose));
    m_close->setEnabled(!m_busy);
    m_generate->setText(s(kBaumitReportGenerate));
    m_generate->setIcon(materialIconOf(kBaumitReportDownloadGlyph, m_busy ? scheme.onSurfaceVariant : scheme.primary, 18));
    m_generate->setEnabled(!m_busy && m_screenUser.has_value());
}

} // namespace quorvane
