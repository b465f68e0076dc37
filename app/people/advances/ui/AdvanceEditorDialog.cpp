/*
 * Runs the two dialogs that write advances: one creates an advance or reschedules what remains of
 * it, the other records a deduction against open instalments. Amounts live as text in the fields
 * and are parsed to whole cents whenever they are totalled, split or saved. Pickers and saves are
 * coroutines, so after a wait they check that the dialog still exists and that no save is running
 * before they change anything. A save validates, locks the dialog, writes through the repository,
 * and then either unlocks with an error or invalidates the workspace and accepts.
 */
#include "people/advances/ui/AdvanceEditorDialog.h"

#include "core/backend/BackendErrors.h"
#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/advances/ui/AdvanceDialogsParts.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Salary months are kept as their first day, so two dates in one month compare equal: 17 March
// 2025 becomes 1 March 2025. The duplicate check and the comparisons with the payout month depend
// on this.
QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QLineEdit* amountField(const QString& text, const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    // A hint for on-screen keyboards, not a check: other text can still be entered, and
    // parseEuroCents decides later what counts as an amount.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The footer of both dialogs: Cancel and Save, the latter named `saveName`.
std::pair<QPushButton*, QPushButton*> footerButtons(QDialog* dialog, QVBoxLayout* layout, const QString& prefix)
{
    const AppStrings& s = AppStrings::of(dialog->parentWidget());
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(s(commonTexts::cancel), dialog);
    // The prefix keeps the object names of the two dialogs apart: "deduction" gives
    // "deductionCancel" and "deductionSave".
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    cancel->setProperty("variant", "text");
    // reject is virtual, so this reaches the dialog's own override, which ignores the request
    // during a save.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Save is left unconnected here; each constructor attaches its own save coroutine to the
    // returned button.
    auto* save = new QPushButton(s(commonTexts::save), dialog);
    save->setObjectName(prefix + QStringLiteral("Save"));
    save->setProperty("variant", "filled");
    row->addWidget(cancel);
    row->addWidget(save);
    layout->addLayout(row);
    return {cancel, save};
}

// The dialog's title with its close button (tooltip "Close") beside it; the button, which the
// dialog disables while it saves.
QToolButton* addTitleRow(QDialog* dialog, QVBoxLayout* layout, const QString& closeName)
{
    const AppTheme& theme = themeOf(dialog->parentWidget());
    auto* row = new QHBoxLayout;
    // The label copies the window title, so setWindowTitle has to be called before this function.
    QLabel* title = plainTextLabel(dialog->windowTitle(), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    row->addWidget(title, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(closeName);
    close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
    close->setToolTip(AppStrings::of(dialog->parentWidget())(commonTexts::close));
    close->setAutoRaise(true);
    // Escape closes too: the first field, not the cross, takes the focus when the dialog opens.
    close->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(row);
    return close;
}

// An outlined button that starts `pick` unless the dialog is saving.
QPushButton* pickerButton(QDialog* dialog, QVBoxLayout* layout, const char* name, const bool* saving,
    std::function<QCoro::Task<void>()> pick)
{
    // Created without text. The caller keeps the button and writes the current value on it, as
    // showPaidOut, showFirstMonth and showDates do.
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", "outlined");
    // `saving` points at the dialog's own flag, so the click sees its present value and not the
    // one at construction. With the dialog as context, the connection ends before that pointer
    // could dangle. `name` is kept as a bare pointer too and must outlive the button, as a string
    // literal does.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, name, saving, pick] {
        if (!*saving)
            startOwnedTask(dialog, QString::fromLatin1(name), pick);
    });
    layout->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// The day picked in the date dialog over `dialog`; none when dismissed or when `dialog` went meanwhile.
QCoro::Task<std::optional<QDate>> pickDayIn(QWidget* dialog, const Clock& clock, TextPair title, QDate at, QDate first, QDate last)
{
    // `dialog` may be destroyed while the date dialog is open. Returning none in that case lets a
    // caller test the result first and leave its own members alone.
    QPointer<QWidget> alive(dialog);
    const QString shownTitle = AppStrings::of(dialog->parentWidget())(title);
    QCoro::Task<std::optional<QDate>> picking = showSingleDateDialog(dialog, at, shownTitle, clock, first, last);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!alive)
        co_return std::nullopt;
    co_return picked;
}

} // namespace

// Whether `advance` is given fixes the mode for the dialog's lifetime: without it a new advance is
// created, with it the remaining cents are rescheduled. The request id is made once here, so
// pressing Save again after a failure sends the same id.
AdvanceEditorDialog::AdvanceEditorDialog(ProviderContainer& account, QList<Worker> drivers, QDate today,
    std::optional<DriverAdvance> advance, qint64 remainingCents, QList<ScheduleEntry> remainingSchedule, QWidget* parent)
    : QDialog(parent), m_account(account), m_drivers(std::move(drivers)), m_today(today), m_advance(std::move(advance)),
      m_remaining(remainingCents), m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("advanceEditorDialog"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const bool reschedule = m_advance.has_value();
    m_paidOut = reschedule ? m_advance->issuedOn : m_today;
    // An existing schedule keeps its own first month; a new one starts in the month of the payout.
    m_firstMonth = remainingSchedule.isEmpty() ? firstOfMonth(m_paidOut) : remainingSchedule.first().salaryMonth;
    setWindowTitle(s(reschedule ? peopleSharedTexts::editRemainingSchedule : peopleSharedTexts::newAdvance));
    setMaximumWidth(600);
    // The fields and the schedule (up to 120 entries) scroll under the title; the error and the
    // buttons stay in view.
    resize(560, 720);
    auto* outer = new QVBoxLayout(this);
    m_close = addTitleRow(this, outer, QStringLiteral("advanceEditorClose"));
    // Widgets added to `layout` scroll, while those added to `outer` stay fixed around the
    // scrolling part.
    QVBoxLayout* layout = addScrollingDialogBody(outer, QStringLiteral("advanceEditorScroll")).column;
    // The driver button, the payout button and the note exist only for a new advance. Code that
    // also runs when rescheduling must not use those pointers.
    if (!reschedule) {
        m_driver = new QPushButton(s(commonTexts::driver), this);
        m_driver->setObjectName(QStringLiteral("advanceDriver"));
        m_driver->setProperty("variant", "outlined");
        connect(m_driver, &QPushButton::clicked, this, [this] {
            if (m_saving)
                return;
            // Filtered at the click, so an inactive worker is never offered although m_drivers may
            // contain some.
            QList<Worker> active;
            for (const Worker& worker : m_drivers)
                if (worker.isActive)
                    active << worker;
            startOwnedTask(this, QStringLiteral("advanceDriverPick"), [this, active]() -> QCoro::Task<void> {
                QPointer<AdvanceEditorDialog> self(this);
                QCoro::Task<std::optional<Worker>> picking = pickDriver(this, active);
                const std::optional<Worker> picked = co_await std::move(picking);
                // `self` is tested before any member is used, since the editor can disappear while
                // the picker is open. A dismissed picker keeps the driver chosen earlier.
                if (!self || !picked)
                    co_return;
                m_selectedDriver = picked;
                m_driver->setText(picked->name);
                m_error->hide();
            });
        });
        layout->addWidget(m_driver);
        m_paidOutButton = pickerButton(this, layout, "advancePaidOut", &m_saving, [this] { return pickPaidOut(); });
        showPaidOut();
        QLabel* past = plainTextLabel(s(advanceDialogsTexts::pastPayout), QStringLiteral("advancePastPayoutHint"), this);
        past->setWordWrap(true);
        layout->addWidget(past);
    } else {
        QLabel* only = plainTextLabel(s(advanceDialogsTexts::onlyRemaining), this);
        only->setWordWrap(true);
        layout->addWidget(only);
    }
    layout->addWidget(plainTextLabel(s(reschedule ? peopleSharedTexts::remaining : advanceDialogsTexts::amountEur), this));
    // When rescheduling, the field merely displays the remaining balance; targetCents then returns
    // m_remaining and does not parse this text.
    m_amount = amountField(reschedule ? formatCentsPlain(m_remaining) : QString(), QStringLiteral("advanceAmount"), this);
    m_amount->setReadOnly(reschedule);
    // textEdited fires for the user's typing and not for setText, so text set by code does not
    // start a rebuild.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { rebuildEvenly(); });
    layout->addWidget(m_amount);
    m_amountError = errorTextLabel(QStringLiteral("advanceAmountError"), this);
    layout->addWidget(m_amountError);
    m_firstMonthButton = pickerButton(this, layout, "advanceFirstMonthButton", &m_saving, [this] { return pickFirstMonth(); });
    m_firstMonthText = plainTextLabel(QString(), QStringLiteral("advanceFirstMonth"), this);
    m_firstMonthText->setWordWrap(true);
    layout->addWidget(m_firstMonthText);
    auto* monthsRow = new QHBoxLayout;
    auto* monthsColumn = new QVBoxLayout;
    monthsColumn->addWidget(plainTextLabel(s(advanceDialogsTexts::months), this));
    // The count starts equal to the number of rows shown, because save requires the two to agree.
    m_months = new QLineEdit(remainingSchedule.isEmpty() ? QStringLiteral("1") : QString::number(remainingSchedule.size()), this);
    m_months->setObjectName(QStringLiteral("advanceMonths"));
    TextInputFormatterValidator::installDigitsOnly(m_months);
    connect(m_months, &QLineEdit::textEdited, this, [this] { rebuildEvenly(); });
    monthsColumn->addWidget(m_months);
    monthsRow->addLayout(monthsColumn, 1);
    auto* split = new QPushButton(s(advanceDialogsTexts::splitEvenly), this);
    split->setObjectName(QStringLiteral("advanceSplitEvenly"));
    split->setProperty("variant", "outlined");
    connect(split, &QPushButton::clicked, this, [this] { rebuildEvenly(); });
    monthsRow->addWidget(split, 0, Qt::AlignBottom);
    layout->addLayout(monthsRow);
    QLabel* heading = plainTextLabel(s(peopleSharedTexts::repaymentSchedule), this);
    heading->setFont(theme.font(TextStyleRole::titleSmall));
    layout->addWidget(heading);
    m_schedule = new QWidget(this);
    m_schedule->setObjectName(QStringLiteral("advanceSchedule"));
    new QVBoxLayout(m_schedule);
    m_schedule->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_schedule);
    m_total = plainTextLabel(QString(), QStringLiteral("advanceScheduleTotal"), this);
    layout->addWidget(m_total);
    if (!reschedule) {
        layout->addWidget(plainTextLabel(s(commonTexts::note), this));
        m_note = new QPlainTextEdit(this);
        m_note->setObjectName(QStringLiteral("advanceNote"));
        // Room for three lines of text plus 12 pixels.
        m_note->setMaximumHeight(m_note->fontMetrics().lineSpacing() * 3 + 12);
        layout->addWidget(m_note);
    }
    QLabel* foot = plainTextLabel(s(peopleSharedTexts::footer), this);
    foot->setWordWrap(true);
    layout->addWidget(foot);
    layout->addStretch(1);
    m_error = errorTextLabel(QStringLiteral("advanceEditorError"), this);
    outer->addWidget(m_error);
    std::tie(m_cancel, m_save) = footerButtons(this, outer, QStringLiteral("advanceEditor"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            startOwnedTask(this, QStringLiteral("advanceEditorSave"), [this] { return save(); });
    });
    applyTheme(theme, this);
    // Comes last because it fills the schedule, the first-month texts and the total, which must
    // exist. For a new advance the list is empty: no rows and a hidden total until an amount is
    // typed.
    showSchedule(remainingSchedule);
}

// The sum the schedule has to reach. An unreadable amount counts as 0, which rebuildEvenly refuses
// to split.
qint64 AdvanceEditorDialog::targetCents() const
{
    if (m_advance)
        return m_remaining;
    return parseEuroCents(m_amount->text()).value_or(0);
}

// Replaces the rows with an even split from m_firstMonth, dropping months and amounts set by hand.
// Input that cannot be split leaves the existing rows in place.
void AdvanceEditorDialog::rebuildEvenly()
{
    if (m_saving)
        return;
    const AppStrings& s = AppStrings::of(parentWidget());
    const std::optional<qint64> amount = parseEuroCents(m_amount->text());
    // A reschedule never shows this error, as its amount cannot be typed.
    m_amountError->setVisible(!m_advance && (!amount || *amount <= 0));
    m_amountError->setText(s(advanceDialogsTexts::amountCheck));
    const qint64 target = targetCents();
    bool readable = false;
    const int n = m_months->text().toInt(&readable);
    // target >= n leaves at least one cent for each month: 5 cents can be spread over 5 months but
    // not over 10.
    if (target > 0 && readable && n >= 1 && n <= 120 && target >= n) {
        showSchedule(buildEvenInstallmentPlan(target, m_firstMonth, n));
        m_error->hide();
    } else {
        // The rows stay as they were, but the target beside their sum may have changed with the
        // typed amount.
        refreshTotal();
    }
}

// Rebuilds the rows from `schedule` and makes its first entry the first month. An empty list
// clears the rows and keeps m_firstMonth, which the pickers use just to refresh the texts.
void AdvanceEditorDialog::showSchedule(const QList<ScheduleEntry>& schedule)
{
    const AppStrings& s = AppStrings::of(parentWidget());
    QLayout* rows = m_schedule->layout();
    clearLayoutNow(rows);
    // The entries point at the amount fields of the rows being cleared, so they are dropped along
    // with them.
    m_entries.clear();
    int index = 0;
    for (const ScheduleEntry& entry : schedule) {
        auto* row = new QWidget(m_schedule);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // A copy for the handlers and object names of this row; `index` itself moves on when the
        // amount field is named.
        const int at = index;
        auto* month = new QPushButton(formatSalaryMonth(entry.salaryMonth, s.language()), row);
        month->setObjectName(QStringLiteral("advanceEntryMonth%1").arg(at));
        month->setProperty("variant", "text");
        // The handler passes the row's position, and pickEntryMonth checks after its wait that the
        // same row is still there.
        connect(month, &QPushButton::clicked, this, [this, at] {
            if (!m_saving)
                startOwnedTask(this, QStringLiteral("advanceEntryMonth"), [this, at] { return pickEntryMonth(at); });
        });
        line->addWidget(month);
        line->addWidget(plainTextLabel(s(peopleSharedTexts::paymentBy) + QStringLiteral(": ")
                + formatDateOrDash(salaryPaymentDeadline(entry.salaryMonth)), QStringLiteral("advanceEntryDeadline%1").arg(at), row), 1);
        QLineEdit* amount = amountField(formatCentsPlain(entry.amountCents), QStringLiteral("advanceInstallment%1").arg(index++), row);
        amount->setPlaceholderText(s(advanceDialogsTexts::amountEur));
        connect(amount, &QLineEdit::textEdited, this, [this] { refreshTotal(); });
        line->addWidget(amount);
        rows->addWidget(row);
        // Shown now, not on a later turn, so the body below the schedule makes room for it at once.
        row->show();
        // Row i, entry i and the number in the object names belong together; pickEntryMonth looks
        // widgets up by that number.
        m_entries.append({entry.salaryMonth, amount});
    }
    m_schedule->updateGeometry();
    if (!schedule.isEmpty())
        m_firstMonth = schedule.first().salaryMonth;
    showFirstMonth();
    refreshTotal();
}

// Writes the first month on its button and in the sentence below, which also gives the date that
// month's salary is due. Has to be called after each change of m_firstMonth.
void AdvanceEditorDialog::showFirstMonth()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    m_firstMonthButton->setText(s(advanceDialogsTexts::firstMonth) + QStringLiteral(": ") + formatSalaryMonth(m_firstMonth, s.language()));
    m_firstMonthText->setText(s(advanceDialogsTexts::salaryFor) + formatSalaryMonth(m_firstMonth, s.language()) + s(advanceDialogsTexts::paidBy)
        + formatDateOrDash(salaryPaymentDeadline(m_firstMonth)) + s(advanceDialogsTexts::startLater));
}

QCoro::Task<void> AdvanceEditorDialog::pickEntryMonth(int index)
{
    if (index < 0 || index >= m_entries.size())
        co_return;
    // Remembers the row by its field. Position alone would not do, since a rebuilt schedule can
    // have a different row at the same index.
    QPointer<QLineEdit> field = m_entries[index].second;
    // Months before the payout's month are disabled in the picker; save checks the same limit
    // again, because the payout date may change afterwards.
    QCoro::Task<std::optional<QDate>> picking = pickSalaryMonth(this, m_entries[index].first, firstOfMonth(m_paidOut));
    const std::optional<QDate> picked = co_await std::move(picking);
    // The schedule may have been rebuilt meanwhile: the entry must still be the one asked for.
    if (!picked || m_saving || !field || index >= m_entries.size() || m_entries[index].second != field)
        co_return;
    const AppStrings& s = AppStrings::of(parentWidget());
    m_entries[index].first = firstOfMonth(*picked);
    // From now on a new payout date no longer moves the schedule. The flag is not cleared again
    // while the dialog lives.
    m_monthsByHand = true;
    // Only the month and deadline texts are rewritten. Rebuilding the rows would lose amounts
    // typed by hand.
    if (auto* button = m_schedule->findChild<QPushButton*>(QStringLiteral("advanceEntryMonth%1").arg(index)))
        button->setText(formatSalaryMonth(m_entries[index].first, s.language()));
    if (auto* deadline = m_schedule->findChild<QLabel*>(QStringLiteral("advanceEntryDeadline%1").arg(index)))
        deadline->setText(s(peopleSharedTexts::paymentBy) + QStringLiteral(": ")
            + formatDateOrDash(salaryPaymentDeadline(m_entries[index].first)));
    // The first row also defines where an even split starts. The other rows do not shift with it,
    // so a month may now occur twice until the user changes it; save rejects duplicates.
    if (index == 0) {
        m_firstMonth = m_entries[0].first;
        showFirstMonth();
    }
}

// Shows the rows' sum beside the target, for example "€90.00 / €100.00" while 10 euros are still
// unassigned. An unreadable row counts as 0 here, whereas save refuses it.
void AdvanceEditorDialog::refreshTotal()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    qint64 sum = 0;
    for (const auto& [month, field] : m_entries)
        sum += parseEuroCents(field->text()).value_or(0);
    m_total->setVisible(!m_entries.isEmpty());
    m_total->setText(s(advanceDialogsTexts::scheduleTotal) + QStringLiteral(": ") + formatEuroCents(sum) + QStringLiteral(" / ")
        + formatEuroCents(targetCents()));
}

void AdvanceEditorDialog::showPaidOut()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    m_paidOutButton->setText(s(peopleSharedTexts::datePaidOut) + QStringLiteral(": ") + formatDateOrDash(m_paidOut));
}

QCoro::Task<void> AdvanceEditorDialog::pickPaidOut()
{
    // The payout may lie anywhere from 1 January 1900 to the day the dialog was given as today,
    // but not in the future.
    QCoro::Task<std::optional<QDate>> picking =
        pickDayIn(this, m_account.clock(), peopleSharedTexts::datePaidOut, m_paidOut, QDate(1900, 1, 1), m_today);
    const std::optional<QDate> picked = co_await std::move(picking);
    // `picked` is tested first on purpose: it is empty when the dialog is gone, and m_saving must
    // not be read then. The other pickers rely on the same order.
    if (!picked || m_saving)
        co_return;
    m_paidOut = *picked;
    showPaidOut();
    // Until a month was chosen by hand, the schedule starts in the payout's month.
    if (!m_monthsByHand) {
        m_firstMonth = firstOfMonth(m_paidOut);
        rebuildEvenly();
        // Without a usable amount rebuildEvenly adds no rows and leaves the first-month texts
        // alone, so they are refreshed through an empty schedule.
        if (m_entries.isEmpty())
            showSchedule({});
    }
}

// Moves the start of the schedule and splits the amount again from there, replacing the rows when
// the amount and count allow it.
QCoro::Task<void> AdvanceEditorDialog::pickFirstMonth()
{
    QCoro::Task<std::optional<QDate>> picking = pickSalaryMonth(this, m_firstMonth, firstOfMonth(m_paidOut));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!picked || m_saving)
        co_return;
    m_firstMonth = firstOfMonth(*picked);
    m_monthsByHand = true;
    rebuildEvenly();
    // With no rows to rebuild, this call is what puts the new month on the button and in the
    // sentence.
    if (m_entries.isEmpty())
        showSchedule({});
}

// Locks or unlocks the dialog around a write. The picker buttons stay enabled; their handlers
// check m_saving instead.
void AdvanceEditorDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_close->setEnabled(!saving);
    m_amount->setEnabled(!saving);
    m_months->setEnabled(!saving);
}

// Cancel, the cross, Escape and closing the window all arrive here, so this one test keeps the
// dialog open while a write is under way.
void AdvanceEditorDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

// Checks the amount, the month count, the driver and then the rows, and stops at the first problem
// with its message. Nothing is sent and the dialog is not locked until all of them pass.
QCoro::Task<void> AdvanceEditorDialog::save()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const std::optional<qint64> amount = parseEuroCents(m_amount->text());
    bool readable = false;
    const int n = m_months->text().toInt(&readable);
    if (!m_advance && (!amount || *amount <= 0)) {
        m_amountError->setText(s(advanceDialogsTexts::amountCheck));
        m_amountError->show();
        co_return;
    }
    const auto fail = [this, &s](const TextPair& text) {
        m_error->setText(s(text));
        m_error->show();
    };
    if (!readable || n < 1 || n > 120) {
        fail(advanceDialogsTexts::scheduleError);
        co_return;
    }
    std::optional<Worker> driver;
    if (!m_advance) {
        driver = m_selectedDriver;
        if (!driver) {
            fail(advanceDialogsTexts::selectDriver);
            co_return;
        }
    }
    // Gives a schedule that was never built one more chance to be split before it is judged.
    if (m_entries.isEmpty())
        rebuildEvenly();
    QList<ScheduleEntry> schedule;
    qint64 sum = 0;
    // The typed count and the rows can differ after a split was refused: with 0.05 entered, typing
    // 1 builds one row, and going on to 10 leaves that one row standing. Such a schedule is not
    // saved.
    bool valid = !m_entries.isEmpty() && m_entries.size() <= 120 && m_entries.size() == n;
    QSet<QDate> months;
    for (const auto& [month, field] : m_entries) {
        const std::optional<qint64> cents = parseEuroCents(field->text());
        // Each row needs at least one cent, a month not earlier than the payout's and not used by
        // a row above. Changing the payout date after months were set by hand can break the second
        // condition.
        if (!cents || *cents < 1 || month < firstOfMonth(m_paidOut) || months.contains(month)) {
            valid = false;
            break;
        }
        months.insert(month);
        sum += *cents;
        ScheduleEntry entry;
        entry.salaryMonth = month;
        entry.amountCents = *cents;
        schedule.append(entry);
    }
    // Compared in whole cents, with no tolerance: three rows of 33.33 make 9999 and do not match a
    // target of 10000.
    if (!valid || sum != targetCents()) {
        fail(advanceDialogsTexts::scheduleError);
        co_return;
    }
    // Months picked by hand can be out of order on screen. The list that is sent runs from the
    // earliest month to the latest.
    std::sort(schedule.begin(), schedule.end(), [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.salaryMonth < b.salaryMonth; });
    // Set before the first wait, so a second press of Save or a picker still open finds the flag
    // and does nothing.
    setSaving(true);
    m_error->hide();
    // The account may end (a sign-out) while the write waits: after it, the account is touched only
    // while both the dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    AdvancesRepository& repository = m_account.read(advancesRepositoryProvider);
    // The exception is stored and not handled in the catch block, because the check that the
    // dialog still lives has to come before its error label is touched.
    std::exception_ptr failure;
    try {
        if (m_advance) {
            QCoro::Task<void> writing = repository.rescheduleAdvance(*m_advance, m_requestId, schedule);
            co_await std::move(writing);
        } else {
            // `driver` is set whenever this branch runs: without m_advance an empty one has
            // already ended the save above.
            QCoro::Task<void> writing = repository.createAdvance(targetCents(), m_paidOut, m_note->toPlainText().trimmed(), m_requestId,
                schedule, driver->id);
            co_await std::move(writing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Past this point members are used again, so this has to be the first step after the write,
    // whether it succeeded or threw.
    if (!alive)
        co_return;
    // Unlocked before the outcome is looked at, so after a failure the user can correct the inputs
    // or retry with the same request id.
    setSaving(false);
    if (failure) {
        fail(advanceWriteFailure(failure));
        co_return;
    }
    // Invalidated only after a successful write, so that the workspace is read afresh with the new
    // schedule.
    m_account.invalidate(advanceWorkspaceProvider);
    accept();
}

// Starts with a deduction of everything that is open: the total holds the sum of the remaining
// amounts and each instalment its own remainder. The request id is made once per dialog, so a
// retry after a failure repeats it.
RecordDeductionDialog::RecordDeductionDialog(ProviderContainer& account, QString workerId, QString driverName,
    QList<DueInstallment> open, QDate salaryMonth, QDate today, QWidget* parent)
    : QDialog(parent), m_account(account), m_workerId(std::move(workerId)), m_open(std::move(open)), m_salaryMonth(salaryMonth),
      m_deductedOn(today), m_today(today), m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("recordDeductionDialog"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(s(peopleSharedTexts::recordDeduction));
    setMaximumWidth(600);
    // The fields and the installments (a year of them, and more) scroll under the title; the error
    // and the buttons stay in view.
    resize(560, 620);
    auto* outer = new QVBoxLayout(this);
    m_close = addTitleRow(this, outer, QStringLiteral("deductionClose"));
    QVBoxLayout* layout = addScrollingDialogBody(outer, QStringLiteral("deductionScroll")).column;
    layout->addWidget(plainTextLabel(driverName, QStringLiteral("deductionDriver"), this));
    qint64 available = 0;
    for (const DueInstallment& due : m_open)
        available += due.remainingCents;
    layout->addWidget(plainTextLabel(s(advanceDialogsTexts::amountToDeduct), this));
    m_amount = amountField(formatCentsPlain(available), QStringLiteral("deductionAmount"), this);
    // Typing a new total redistributes it over the instalments. Editing a single instalment does
    // not change the total; save compares the two.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { reallocate(); });
    layout->addWidget(m_amount);
    // The lower limit of both pickers: the oldest payout among the open instalments, and today
    // when there are none or none is older.
    m_earliestPayout = m_today;
    for (const DueInstallment& due : m_open)
        m_earliestPayout = std::min(m_earliestPayout, due.advance.issuedOn);
    m_dateButton = pickerButton(this, layout, "deductionDate", &m_saving, [this] { return pickDeductedOn(); });
    m_monthButton = pickerButton(this, layout, "deductionMonth", &m_saving, [this] { return pickMonth(); });
    showDates();
    QLabel* heading = plainTextLabel(s(peopleSharedTexts::deductFrom), this);
    heading->setFont(theme.font(TextStyleRole::titleSmall));
    layout->addWidget(heading);
    QLabel* hint = plainTextLabel(s(advanceDialogsTexts::oldestFirst), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // Each installment is a block of its own, its amount labelled.
    int index = 0;
    for (const DueInstallment& due : m_open) {
        auto* block = new QWidget(this);
        block->setObjectName(QStringLiteral("deductionRow"));
        auto* row = new QHBoxLayout(block);
        row->setContentsMargins(0, 4, 0, 4);
        auto* caption = new QVBoxLayout;
        caption->addWidget(plainTextLabel(advanceReference(due.advance) + QStringLiteral(" · ")
                + formatSalaryMonth(due.installment.salaryMonth, s.language()), block));
        caption->addWidget(plainTextLabel(s(peopleSharedTexts::remaining) + QStringLiteral(": ") + formatEuroCents(due.remainingCents), block));
        row->addLayout(caption, 1);
        auto* amount = new QVBoxLayout;
        QLabel* label = plainTextLabel(s(advanceDialogsTexts::amountEur), block);
        amount->addWidget(label);
        QLineEdit* field = amountField(formatCentsPlain(due.remainingCents), QStringLiteral("deductionAllocation%1").arg(index++), block);
        // Ties the visible label to its field, so that accessibility tools can name it.
        label->setBuddy(field);
        amount->addWidget(field);
        row->addLayout(amount);
        // m_allocations[i] is the field of m_open[i]. reallocate and save index both lists
        // together, so their order and length must stay the same.
        m_allocations.append(field);
        layout->addWidget(block);
    }
    QLabel* confirm = plainTextLabel(s(peopleSharedTexts::confirmHere), this);
    confirm->setWordWrap(true);
    layout->addWidget(confirm);
    layout->addStretch(1);
    m_error = errorTextLabel(QStringLiteral("deductionError"), this);
    outer->addWidget(m_error);
    std::tie(m_cancel, m_save) = footerButtons(this, outer, QStringLiteral("deduction"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            startOwnedTask(this, QStringLiteral("deductionSave"), [this] { return save(); });
    });
    applyTheme(theme, this);
}

// Spreads a valid total over the instalments and overwrites what their fields held. A total that
// is unreadable, below one cent or above the open sum leaves the fields untouched, so half-typed
// input does not wipe them.
void RecordDeductionDialog::reallocate()
{
    qint64 available = 0;
    for (const DueInstallment& due : m_open)
        available += due.remainingCents;
    const std::optional<qint64> amount = parseEuroCents(m_amount->text());
    if (!amount || *amount < 1 || *amount > available)
        return;
    const QList<std::pair<QString, qint64>> shares = allocateOldestFirst(m_open, *amount);
    for (int i = 0; i < m_open.size(); ++i) {
        // An instalment that gets no share is set to "0.00" and does not keep its earlier amount.
        qint64 share = 0;
        for (const auto& [id, cents] : shares)
            if (id == m_open[i].installment.id)
                share = cents;
        m_allocations[i]->setText(formatCentsPlain(share));
    }
    m_error->hide();
}

// Has to follow each change of either date, as the buttons are the only place where the values are
// displayed.
void RecordDeductionDialog::showDates()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    m_dateButton->setText(s(advanceDialogsTexts::dateDeducted) + QStringLiteral(": ") + formatDateOrDash(m_deductedOn));
    m_monthButton->setText(s(peopleSharedTexts::salaryMonth) + QStringLiteral(": ") + formatSalaryMonth(m_salaryMonth, s.language()));
}

QCoro::Task<void> RecordDeductionDialog::pickDeductedOn()
{
    // The day is limited to the span from the oldest payout to today. With several advances it can
    // still precede one of the payouts, which save checks per instalment.
    QCoro::Task<std::optional<QDate>> picking =
        pickDayIn(this, m_account.clock(), advanceDialogsTexts::dateDeducted, m_deductedOn, m_earliestPayout, m_today);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!picked || m_saving)
        co_return;
    m_deductedOn = *picked;
    showDates();
}

QCoro::Task<void> RecordDeductionDialog::pickMonth()
{
    // The earliest month offered is that of the oldest payout, and a later advance is again
    // checked per instalment in save.
    QCoro::Task<std::optional<QDate>> picking = pickSalaryMonth(this, m_salaryMonth, firstOfMonth(m_earliestPayout));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!picked || m_saving)
        co_return;
    m_salaryMonth = firstOfMonth(*picked);
    showDates();
}

// The same lock as in the editor: attempts to close are ignored until the write has finished.
void RecordDeductionDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

// Validates the total, then each instalment, then that both agree, and sends nothing if one check
// fails.
QCoro::Task<void> RecordDeductionDialog::save()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const auto fail = [this, &s](const TextPair& text) {
        m_error->setText(s(text));
        m_error->show();
    };
    qint64 available = 0;
    for (const DueInstallment& due : m_open)
        available += due.remainingCents;
    const std::optional<qint64> amount = parseEuroCents(m_amount->text());
    if (!amount || *amount <= 0 || *amount > available) {
        fail(advanceDialogsTexts::allocationError);
        co_return;
    }
    QList<std::pair<QString, qint64>> allocations;
    qint64 sum = 0;
    for (int i = 0; i < m_open.size(); ++i) {
        const DueInstallment& due = m_open[i];
        const std::optional<qint64> cents = parseEuroCents(m_allocations[i]->text());
        // The day is compared exactly, the salary month by its first day. For an advance paid out
        // on 10 March, a deduction on 5 March is too early; salary month March is accepted and
        // February is not.
        const bool beforePayout = m_deductedOn < due.advance.issuedOn || m_salaryMonth < firstOfMonth(due.advance.issuedOn);
        // The payout check applies to amounts above zero, so an advance paid out later does not
        // block the save as long as its field is zero.
        if (!cents || *cents > due.remainingCents || (*cents > 0 && beforePayout)) {
            fail(advanceDialogsTexts::allocationError);
            co_return;
        }
        // Zero amounts are left out of the request. As the sum must equal a positive total, the
        // list that is sent holds at least one entry.
        if (*cents > 0)
            allocations.append({due.installment.id, *cents});
        sum += *cents;
    }
    if (sum != *amount) {
        fail(advanceDialogsTexts::allocationError);
        co_return;
    }
    // The flag keeps the date and month pickers from changing their values while the write waits,
    // and makes reject do nothing.
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    m_close->setEnabled(false);
    m_error->hide();
    // Valid only while both the dialog and the account exist; either can end before the write
    // returns.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> writing = m_account.read(advancesRepositoryProvider)
                                        .recordDeduction(allocations, m_deductedOn, m_requestId, m_salaryMonth, m_workerId);
        co_await std::move(writing);
    } catch (...) {
        // Kept until the ticket has been checked, since showing the message needs the dialog.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Released on both outcomes. After a failure the amounts, dates and request id are still in
    // place for another attempt.
    m_saving = false;
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    m_close->setEnabled(true);
    if (failure) {
        fail(advanceWriteFailure(failure));
        co_return;
    }
    // Makes the workspace drop its old balances before the dialog closes; a failed write returns
    // above and leaves them as they are.
    m_account.invalidate(advanceWorkspaceProvider);
    accept();
}

} // namespace quorvane
