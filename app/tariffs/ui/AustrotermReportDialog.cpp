#include "tariffs/ui/AustrotermReportDialog.h"

#include "core/runtime/BackgroundTask.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kAustrotermReportTitle{"Austroterm Excel", "Аустротерм Excel"};
constexpr TextPair kAustrotermReportExplanation{"Export saved Austroterm work orders for an inclusive loading-date period. Prices come from "
                                "the saved work orders, including uninvoiced orders.",
    "Експорт на записаните заявки за Аустротерм за включителен период по дата на товарене. Цените са от записаните заявки, "
    "включително нефактурираните."};
constexpr TextPair kAustrotermReportExport{"Export Excel", "Експорт в Excel"};
constexpr TextPair kAustrotermReportItems{"Items", "Артикули"};
constexpr TextPair kAustrotermReportNoWorkOrders{"No Austroterm work orders in this period.", "Няма заявки за Аустротерм в този период."};
constexpr TextPair kAustrotermReportWarning{"Missing or invalid work-order data is blank and highlighted in the workbook. Non-EUR prices are "
                            "not converted.",
    "Липсващите или невалидни данни са празни и оцветени в Excel. Цените в друга валута не се преобразуват."};
constexpr char16_t kAustrotermReportDownloadGlyph = 0xe2c4;
} // namespace

AustrotermReportDialog::AustrotermReportDialog(ProviderContainer& account, WorkbookDestination destination, QWidget* parent)
    : QDialog(parent), m_account(account), m_destination(std::move(destination)), m_screenUser(tariffScreenUser(account))
{
    setObjectName(u"austrotermReportDialog"_s);
    setModal(true);
    std::tie(m_first, m_last) = currentTariffMonth(account.clock());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    auto* body = new QWidget(this);
    body->setFixedWidth(560);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    m_explanation = plainTextLabel(QString(), u"austroterm-report-explanation"_s, body);
    m_explanation->setWordWrap(true);
    lines->addWidget(m_explanation);
    m_period = new QPushButton(body);
    m_period->setObjectName(u"austroterm-report-period"_s);
    connect(m_period, &QPushButton::clicked, this, &AustrotermReportDialog::pickPeriod);
    lines->addWidget(m_period, 0, Qt::AlignLeft);
    m_progress = busyBar(u"austroterm-report-progress"_s, body);
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    lines->addWidget(m_progress);
    m_errorLabel = tariffErrorLabel(u"austroterm-report-error"_s, body);
    lines->addWidget(m_errorLabel);
    m_summary = plainTextLabel(QString(), u"austroterm-report-summary"_s, body);
    lines->addWidget(m_summary);
    m_warningText = plainTextLabel(QString(), u"austroterm-report-warning-text"_s, body);
    m_warningText->setWordWrap(true);
    lines->addWidget(m_warningText);
    m_warnings = new QWidget(body);
    m_warningLines = new QVBoxLayout(m_warnings);
    m_warningLines->setContentsMargins(0, 0, 0, 0);
    m_warningLines->setSpacing(2);
    lines->addWidget(m_warnings);
    column->addWidget(body);
    column->addStretch(1);
    column->addSpacing(16);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_close = tariffActionButton(u"austroterm-report-close"_s, true, this);
    connect(m_close, &QPushButton::clicked, this, &AustrotermReportDialog::reject);
    actions->addWidget(m_close);
    m_export = tariffActionButton(u"austroterm-report-export"_s, false, this);
    connect(m_export, &QPushButton::clicked, this, &AustrotermReportDialog::exportReport);
    actions->addWidget(m_export);
    column->addLayout(actions);
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { lock(); });
    present();
}

AustrotermReportDialog::~AustrotermReportDialog() = default;

void AustrotermReportDialog::reject()
{
    // Escape does not close it while an export runs.
    if (!m_exporting)
        QDialog::reject();
}

void AustrotermReportDialog::setPeriod(QDate first, QDate last)
{
    if (m_accountChanged)
        return;
    m_first = first;
    m_last = last;
    m_report.reset();
    m_error.clear();
    present();
}

void AustrotermReportDialog::lock()
{
    m_accountChanged = true;
    m_report.reset();
    m_error = AppStrings::of(this)(kAccountChangedText);
    present();
}

void AustrotermReportDialog::pickPeriod()
{
    if (m_exporting || m_accountChanged)
        return;
    startOwnedTask(this, u"austrotermReportPeriod"_s, [self = QPointer<AustrotermReportDialog>(this)]() -> QCoro::Task<void> {
        auto picking = pickTariffPeriod(self, self->m_account.clock(), {self->m_first, self->m_last});
        const std::optional<TariffPeriod> picked = co_await std::move(picking);
        if (self && picked && self->isVisible())
            self->setPeriod(picked->first, picked->second);
    });
}

void AustrotermReportDialog::exportReport()
{
    if (m_exporting || m_accountChanged || !m_screenUser)
        return;
    m_exporting = true;
    m_error.clear();
    m_report.reset();
    present();
    startOwnedTask(this, u"austrotermReport"_s,
        [self = QPointer<AustrotermReportDialog>(this), user = *m_screenUser, first = m_first, last = m_last]()
            -> QCoro::Task<void> {
            const auto current = [&] { return self && self->isVisible() && !self->m_accountChanged; };
            AustrotermReportService& service = self->m_account.read(austrotermReportServiceProvider);
            try {
                auto building = service.buildReport(first, last);
                AustrotermReport report = co_await std::move(building);
                if (current() && report.userId == user) {
                    self->m_report = report;
                    self->present();
                    if (!report.rows.isEmpty()) {
                        auto writing = service.exportWorkbook(std::move(report), self->m_destination);
                        co_await std::move(writing);
                    }
                }
            } catch (const std::exception& error) {
                qDebug().noquote() << "Austroterm export failed: " + QString::fromUtf8(error.what());
                if (current())
                    self->m_error = AppStrings::of(self.data())(kAustrotermFailure);
            }
            if (self) {
                self->m_exporting = false;
                self->present();
            }
        });
}

void AustrotermReportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_export && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

void AustrotermReportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    setWindowTitle(s(kAustrotermReportTitle));
    m_explanation->setText(s(kAustrotermReportExplanation));
    m_period->setText(tariffPeriodText({m_first, m_last}));
    m_period->setIcon(materialIconOf(materialIcon::dateRange, scheme.primary, 18));
    m_period->setEnabled(!m_exporting && !m_accountChanged);
    m_progress->setVisible(m_exporting);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    paintAsError(m_errorLabel);
    m_summary->setVisible(m_report.has_value());
    m_warningText->setVisible(m_report && !m_report->warnings.isEmpty());
    clearTariffLines(m_warningLines);
    if (m_report) {
        m_summary->setText(m_report->rows.isEmpty() ? s(kAustrotermReportNoWorkOrders)
                                                    : QString::number(m_report->rows.size()) + u' ' + s(kAustrotermReportItems));
        m_warningText->setText(s(kAustrotermReportWarning));
        for (const QString& number : m_report->warnings)
            m_warningLines->addWidget(plainTextLabel(number, u"austroterm-report-warning"_s, m_warnings));
    }
    m_close->setText(s(kTariffClose));
    m_close->setEnabled(!m_exporting);
    m_export->setText(s(kAustrotermReportExport));
    m_export->setIcon(materialIconOf(kAustrotermReportDownloadGlyph, m_exporting || m_accountChanged ? scheme.onSurfaceVariant : scheme.primary, 18));
    m_export->setEnabled(!m_exporting && !m_accountChanged);
}

} // namespace quorvane
