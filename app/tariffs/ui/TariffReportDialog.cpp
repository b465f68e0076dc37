/*
 * Lays out a report dialog from its profile, runs the report as a background task and redraws the
 * whole state from the fields in present(). run() hands the period and user to the derived class's
 * build(), and whatever that keeps comes back through shownReport(). Each change of state first
 * updates the fields and then calls present(). While a run is going, the dialog can be neither
 * closed nor started again. Whether a late result still counts is decided by m_generation or, for
 * a locking profile, by visibility and m_accountChanged.
 */
#include "tariffs/ui/TariffReportDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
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

#include <tuple>

using namespace Qt::StringLiterals;

namespace quorvane {

// Doesn't call present(), because that needs shownReport(), which is still pure virtual while this
// constructor runs. The derived constructor has to call it, or the labels and buttons stay without
// text.
TariffReportDialog::TariffReportDialog(ProviderContainer& account, WorkbookDestination destination,
    TariffReportProfile profile, QWidget* parent)
    : QDialog(parent), m_account(account), m_destination(std::move(destination)), m_profile(std::move(profile)),
      m_screenUser(tariffScreenUser(account))
{
    setObjectName(m_profile.objectName);
    setModal(true);
    std::tie(m_first, m_last) = currentTariffMonth(account.clock());
    // Just one of the two layouts is built. m_savedLabel exists only in the scrolling one, so it
    // stays null for the plain column and present() tests it.
    if (m_profile.scrollingBody)
        layOutScrolling();
    else
        layOutColumn();
    // The watch gets its own copy of the user, so it goes on comparing with the one who opened the
    // dialog even after anotherSignIn() has reset m_screenUser.
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { anotherSignIn(); });
}

// Defined here because the header only declares ProviderSubscription, and the unique_ptr needs the
// complete type to delete it.
TariffReportDialog::~TariffReportDialog() = default;

void TariffReportDialog::layOutColumn()
{
    const QString& prefix = m_profile.prefix;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    auto* body = new QWidget(this);
    // The fixed width settles where the wrapped labels break, so longer texts add height and not
    // width.
    body->setFixedWidth(560);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);
    m_intro = plainTextLabel(QString(), prefix + u'-' + m_profile.introName, body);
    m_intro->setWordWrap(true);
    lines->addWidget(m_intro);
    m_period = new QPushButton(body);
    m_period->setObjectName(prefix + u"-period"_s);
    connect(m_period, &QPushButton::clicked, this, &TariffReportDialog::pickPeriod);
    lines->addWidget(m_period, 0, Qt::AlignLeft);
    m_progress = busyBar(prefix + u"-progress"_s, body);
    // Lifts any maximum width the bar came with, so that it can fill the body.
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    lines->addWidget(m_progress);
    m_errorLabel = tariffErrorLabel(prefix + u"-error"_s, body);
    lines->addWidget(m_errorLabel);
    m_summary = plainTextLabel(QString(), prefix + u"-summary"_s, body);
    lines->addWidget(m_summary);
    m_warningsText = plainTextLabel(QString(), prefix + u'-' + m_profile.warningsName, body);
    m_warningsText->setWordWrap(true);
    lines->addWidget(m_warningsText);
    m_warnings = new QWidget(body);
    m_warningLines = new QVBoxLayout(m_warnings);
    m_warningLines->setContentsMargins(0, 0, 0, 0);
    m_warningLines->setSpacing(2);
    lines->addWidget(m_warnings);
    column->addWidget(body);
    column->addStretch(1);
    column->addSpacing(16);
    addActions(column);
}

void TariffReportDialog::layOutScrolling()
{
    const QString& prefix = m_profile.prefix;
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
    m_intro = plainTextLabel(QString(), prefix + u'-' + m_profile.introName, body);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);
    column->addSpacing(16);
    m_period = new QPushButton(body);
    m_period->setObjectName(prefix + u"-period"_s);
    connect(m_period, &QPushButton::clicked, this, &TariffReportDialog::pickPeriod);
    column->addWidget(m_period, 0, Qt::AlignLeft);
    m_progress = busyBar(prefix + u"-progress"_s, body);
    m_progress->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addSpacing(16);
    column->addWidget(m_progress);
    m_errorLabel = tariffErrorLabel(prefix + u"-error"_s, body);
    column->addSpacing(16);
    column->addWidget(m_errorLabel);
    m_summary = plainTextLabel(QString(), prefix + u"-summary"_s, body);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_savedLabel = plainTextLabel(QString(), prefix + u"-saved"_s, body);
    column->addWidget(m_savedLabel);
    m_warningsText = plainTextLabel(QString(), prefix + u'-' + m_profile.warningsName, body);
    QFont bold = m_warningsText->font();
    bold.setBold(true);
    m_warningsText->setFont(bold);
    column->addSpacing(8);
    column->addWidget(m_warningsText);
    m_warnings = new QWidget(body);
    m_warningLines = new QVBoxLayout(m_warnings);
    m_warningLines->setContentsMargins(0, 4, 0, 0);
    m_warningLines->setSpacing(4);
    column->addWidget(m_warnings);
    column->addStretch(1);
    scroll->setWidget(body);
    // 20 pixels more than the 560 of the body leave room for a vertical scroll bar. The horizontal
    // one is switched off, so a narrower view would cut the lines with no way to reach their ends.
    scroll->setMinimumWidth(580);
    outer->addWidget(scroll, 1);
    addActions(outer);
    resize(640, 420);
}

// Both layouts call this last, which makes m_run the last widget created; changeEvent() relies on
// that. The run button is not flat and so becomes the default button that Enter presses.
void TariffReportDialog::addActions(QVBoxLayout* layout)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_close = tariffActionButton(m_profile.prefix + u"-close"_s, true, this);
    connect(m_close, &QPushButton::clicked, this, &TariffReportDialog::reject);
    actions->addWidget(m_close);
    m_run = tariffActionButton(m_profile.prefix + u'-' + m_profile.runName, false, this);
    connect(m_run, &QPushButton::clicked, this, &TariffReportDialog::run);
    actions->addWidget(m_run);
    layout->addLayout(actions);
}

// Escape, the Close button and the window's own close box all arrive here, so this one test covers
// them.
void TariffReportDialog::reject()
{
    // A report being made keeps the dialog open until it ends.
    if (!m_running)
        QDialog::reject();
}

void TariffReportDialog::setPeriod(QDate first, QDate last)
{
    if (locked())
        return;
    // Overtakes a run still going under a profile that does not lock: if run() took generation 2,
    // this makes it 3, and the run's `current` answers false from then on.
    ++m_generation;
    m_first = first;
    m_last = last;
    forgetReport();
    m_error.clear();
    m_saved = false;
    present();
}

void TariffReportDialog::anotherSignIn()
{
    // Nothing of the account that opened it stays; a run still going shows nothing when it ends.
    ++m_generation;
    // Never set back, so run() stays refused even if the first user signs in again.
    m_accountChanged = true;
    // Without locking, the missing user is what disables the buttons through canRun() and makes a
    // period picked later be ignored.
    if (!m_profile.locksOnAnotherSignIn)
        m_screenUser.reset();
    forgetReport();
    m_saved = false;
    m_error = AppStrings::of(this)(kAccountChangedText);
    present();
}

// Also governs the period button, so the period can't be changed from the dialog while a report is
// being made.
bool TariffReportDialog::canRun() const
{
    return !m_running && (m_profile.locksOnAnotherSignIn ? !m_accountChanged : m_screenUser.has_value());
}

void TariffReportDialog::pickPeriod()
{
    if (m_running || locked())
        return;
    startOwnedTask(this, m_profile.taskName + u"Period"_s, [self = QPointer<TariffReportDialog>(this)]() -> QCoro::Task<void> {
        auto picking = pickTariffPeriod(self, self->m_account.clock(), {self->m_first, self->m_last});
        const std::optional<TariffPeriod> picked = co_await std::move(picking);
        // The dialog may have been destroyed, closed or taken over by another sign-in while the
        // picker was open, so its state is tested again after the wait. A cancelled picker gives
        // no period and changes nothing.
        if (self && picked && (self->m_profile.locksOnAnotherSignIn ? self->isVisible() : self->m_screenUser.has_value()))
            self->setPeriod(picked->first, picked->second);
    });
}

void TariffReportDialog::run()
{
    if (m_running || m_accountChanged || !m_screenUser)
        return;
    // The number is taken before the task starts and copied into it, so that any later increase
    // shows this run to be overtaken.
    const int generation = ++m_generation;
    m_running = true;
    m_error.clear();
    forgetReport();
    m_saved = false;
    present();
    // Period, user and texts are copied, so the report is built for what was chosen at the start,
    // and a failure can still be logged after the dialog has gone.
    startOwnedTask(this, m_profile.taskName,
        [self = QPointer<TariffReportDialog>(this), generation, user = *m_screenUser, first = m_first, last = m_last,
            locks = m_profile.locksOnAnotherSignIn, failure = m_profile.failure,
            failureLog = m_profile.failureLog]() -> QCoro::Task<void> {
            // Tells build() whether its result may still be kept and shown; it has to be asked
            // again after each wait, since the answer can change meanwhile. It refers to this
            // task's own captures, so build() must not keep it beyond its end.
            const auto current = [&] {
                if (!self)
                    return false;
                return locks ? self->isVisible() && !self->m_accountChanged : self->m_generation == generation;
            };
            try {
                auto building = self->build(first, last, user, current);
                co_await std::move(building);
            } catch (const std::exception& error) {
                // The failure is logged in any case, but shown only while the run is current, so
                // that it can't replace the message of another sign-in.
                qDebug().noquote() << failureLog + QString::fromUtf8(error.what());
                if (current())
                    self->m_error = AppStrings::of(self.data())(failure);
            }
            // Done for an overtaken or failed run too. If m_running stayed true, reject() would
            // keep the dialog open and run() would refuse for good.
            if (self) {
                self->m_running = false;
                self->present();
            }
        });
}

void TariffReportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // These events can arrive before the layout is finished; a set m_run means that every widget
    // present() uses exists.
    if (m_run && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

bool TariffReportDialog::event(QEvent* event)
{
    // The base class handles the request first, so the height is measured after the layout has
    // taken in the changed lines.
    const bool handled = QDialog::event(event);
    // The column would squeeze the period button once a report's lines are shown; the scrolling
    // body scrolls them.
    if (event->type() == QEvent::LayoutRequest && !m_profile.scrollingBody)
        growToWrappedLines(this);
    return handled;
}

void TariffReportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    const std::optional<ShownReport> report = shownReport(s);
    setWindowTitle(s(m_profile.title));
    m_intro->setText(s(m_profile.intro));
    m_period->setText(tariffPeriodText({m_first, m_last}));
    m_period->setIcon(materialIconOf(materialIcon::dateRange, scheme.primary, 18));
    m_period->setEnabled(canRun());
    m_progress->setVisible(m_running);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // The colour is written into a style sheet and does not follow the theme by itself, so it is
    // set again on each call.
    paintAsError(m_errorLabel);
    m_summary->setVisible(report.has_value());
    if (m_savedLabel)
        m_savedLabel->setVisible(report && m_saved);
    m_warningsText->setVisible(report && !report->warnings.isEmpty());
    // The old lines have to leave before the report's are added again; otherwise two warnings
    // would stand there as four after a change of language.
    clearLayoutLater(m_warningLines);
    if (report) {
        m_summary->setText(report->summary);
        if (m_savedLabel)
            m_savedLabel->setText(s(m_profile.saved));
        m_warningsText->setText(s(m_profile.warnings));
        for (const QString& warning : report->warnings) {
            QLabel* line = plainTextLabel(warning, m_profile.prefix + u"-warning"_s, m_warnings);
            if (m_profile.scrollingBody)
                line->setWordWrap(true);
            m_warningLines->addWidget(line);
        }
    }
    m_close->setText(s(commonTexts::close));
    m_close->setEnabled(!m_running);
    m_run->setText(s(m_profile.run));
    m_run->setIcon(materialIconOf(materialIcon::fileDownload, m_running || locked() ? scheme.onSurfaceVariant : scheme.primary, 18));
    m_run->setEnabled(canRun());
}

} // namespace quorvane
