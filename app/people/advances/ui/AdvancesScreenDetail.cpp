// The detail of one advance: its payout, deducted and remaining amounts, note, schedule,
// deductions and schedule changes, with editing the remaining schedule, an early repayment and
// voiding where they apply.
#include "people/advances/ui/AdvancesScreen.h"
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/AdvanceLedger.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/advances/ui/AdvanceEditorDialog.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Builds a window-modal dialog about one advance from data that is already loaded, and hands every
// change on to another dialog or to a confirmed write. The opening method reads the workspace and
// the drivers, works out the amounts, and lets three helpers append their parts to one scrolling
// column through a small shared struct. Which buttons appear depends on whether the advance is
// voided, what is left of it and what was deducted. Each action button first closes this dialog
// and then goes on through a guarded pointer to the screen. The dialog shows the state at opening
// and does not follow later changes.
QString struckSuffix(bool struck, const AppStrings& s)
{
    return struck ? QStringLiteral(" · ") + s(advancesScreenTexts::voidedStatus) : QString();
}

// The detail's parts are made with the screen's texts and theme, and put into `body` of `middle`.
struct AdvanceDetailBody {
    // The references and pointers are borrowed: the struct lives on the stack of the method that
    // builds the dialog and must not be kept by a handler that runs later.
    const AppStrings& s;
    const AppTheme& theme;
    QWidget* middle;
    QVBoxLayout* body;
};

// Picks the text in the screen's language when it is called and adds the label to the column
// itself, so the order of calls is the order on the page.
void detailHeading(const AdvanceDetailBody& detail, const TextPair& text)
{
    QLabel* label = plainTextLabel(detail.s(text), detail.middle);
    label->setFont(detail.theme.font(TextStyleRole::titleSmall));
    detail.body->addWidget(label);
}

// Only makes the label and leaves placing it to the caller, because some of these go into the
// column and others into the folded section of schedule changes.
QLabel* detailSmall(const AdvanceDetailBody& detail, const QString& text, const QString& name)
{
    QLabel* label = advancesScreenParts::mutedLabel(text, name, detail.middle);
    label->setFont(detail.theme.font(TextStyleRole::bodySmall));
    return label;
}

// Each installment of the schedule with its payment day, what was deducted and what is left.
void addAdvanceSchedule(const AdvanceDetailBody& detail, const AdvanceWorkspace& workspace, const DriverAdvance& advance)
{
    const AppStrings& s = detail.s;
    QWidget* middle = detail.middle;
    QVBoxLayout* body = detail.body;
    detailHeading(detail, peopleSharedTexts::repaymentSchedule);
    QList<AdvanceInstallment> schedule;
    // Retired installments are left out, so after a change of the schedule only the installments
    // still in force are listed.
    for (const AdvanceInstallment& installment : workspace.installments)
        if (installment.advanceId == advance.id && !installment.isRetired)
            schedule << installment;
    // The stable sort puts the earliest salary month first and keeps the workspace's order for
    // installments of the same month.
    std::stable_sort(schedule.begin(), schedule.end(),
        [](const AdvanceInstallment& a, const AdvanceInstallment& b) { return a.salaryMonth < b.salaryMonth; });
    for (const AdvanceInstallment& installment : schedule) {
        // The sum is taken per installment, not per advance. An installment of 20000 cents with
        // 5000 taken shows 50.00 deducted and 20000 - 5000 = 15000 cents, or 150.00, remaining.
        const qint64 taken = installmentDeductedCents(workspace, installment.id);
        body->addWidget(plainTextLabel(formatSalaryMonth(installment.salaryMonth, s.language()) + QStringLiteral(" · ")
                + formatEuroCents(installment.amountCents),
            QStringLiteral("advanceDetailInstallment"), middle));
        body->addWidget(detailSmall(detail, s(peopleSharedTexts::paymentBy) + QStringLiteral(": ") + formatDateOrDash(salaryPaymentDeadline(installment.salaryMonth)),
            QStringLiteral("advanceDetailPaymentBy")));
        body->addWidget(detailSmall(detail, s(advancesScreenTexts::deducted) + QStringLiteral(": ") + formatEuroCents(taken) + QStringLiteral(" · ")
                + s(peopleSharedTexts::remaining) + QStringLiteral(": ") + formatEuroCents(installment.amountCents - taken),
            QStringLiteral("advanceDetailInstallmentLeft")));
    }
}

// The deductions made from the advance, struck where they were reversed.
void addAdvanceTransactions(const AdvanceDetailBody& detail, const AdvanceWorkspace& workspace, const DriverAdvance& advance)
{
    const AppStrings& s = detail.s;
    QWidget* middle = detail.middle;
    QVBoxLayout* body = detail.body;
    detailHeading(detail, commonTexts::history);
    QList<AdvanceHistoryRow> transactions;
    // The history is built for the driver and then narrowed to this advance. Rows without a
    // deduction, such as the payout, are dropped, and the loop below relies on that when it reads
    // the salary month through row.deduction.
    for (const AdvanceHistoryRow& row : buildAdvanceHistory(workspace, advance.workerId))
        if (row.advance.id == advance.id && row.deduction)
            transactions << row;
    if (transactions.isEmpty())
        body->addWidget(plainTextLabel(s(advancesScreenTexts::noTransactions), QStringLiteral("advanceDetailNoTransactions"), middle));
    for (const AdvanceHistoryRow& row : transactions) {
        // Checking the kind as well means that only the deduction's own row can be struck; another
        // row that carries a deduction, such as its reversal, stays plain.
        const bool struck = row.kind == AdvanceHistoryKind::deduction && isStruckHistoryRow(row);
        body->addWidget(advancesScreenParts::struckLabel(formatDateOrDash(row.date) + QStringLiteral(" · ") + formatEuroCents(row.deductedCents) + u'\n'
                + s(advancesScreenTexts::deductedFor) + QStringLiteral(": ") + formatSalaryMonth(row.deduction->salaryMonth, s.language())
                + struckSuffix(struck, s),
            struck, QStringLiteral("advanceDetailTransaction"), middle));
    }
}

// The changes of the schedule, each with the schedule before and after it, folded away.
void addAdvanceScheduleHistory(const AdvanceDetailBody& detail, const AdvanceWorkspace& workspace,
    const DriverAdvance& advance)
{
    const AppStrings& s = detail.s;
    QWidget* middle = detail.middle;
    QVBoxLayout* body = detail.body;
    QList<AdvanceScheduleEvent> events;
    for (const AdvanceScheduleEvent& event : workspace.events)
        if (event.advanceId == advance.id)
            events << event;
    // With no events the section is left out altogether, heading included.
    if (!events.isEmpty()) {
        QVBoxLayout* changes = advancesScreenParts::collapsibleSection(s(advancesScreenTexts::scheduleHistory), QStringLiteral("advanceDetailScheduleHistory"), middle, body);
        // Adds a label and its entries to the folded section, or nothing when the schedule is
        // empty. An event without a previous schedule therefore shows only the new one, with no
        // bare label above a gap.
        const auto entries = [&](const TextPair& label, const QList<ScheduleEntry>& entries) {
            if (entries.isEmpty())
                return;
            changes->addWidget(detailSmall(detail, s(label), QStringLiteral("advanceDetailScheduleLabel")));
            for (const ScheduleEntry& entry : entries)
                changes->addWidget(plainTextLabel(formatSalaryMonth(entry.salaryMonth, s.language()) + QStringLiteral(": ") + formatEuroCents(entry.amountCents),
                    QStringLiteral("advanceDetailScheduleEntry"), middle));
        };
        for (const AdvanceScheduleEvent& event : events) {
            // The voided label is the starting value and stays for every kind not compared below,
            // so a further kind of event needs its own branch to get its own label.
            TextPair kind = advancesScreenTexts::voidedStatus;
            if (event.kind == QLatin1StringView("created"))
                kind = peopleSharedTexts::newAdvance;
            else if (event.kind == QLatin1StringView("rescheduled"))
                kind = advancesScreenTexts::scheduleChanged;
            else if (event.kind == QLatin1StringView("deduction_reversed"))
                kind = advancesScreenTexts::reverse;
            // The moment of the change is turned into a Sofia calendar day before it is formatted:
            // 22:30 UTC on 31 January is already 1 February there.
            changes->addWidget(plainTextLabel(formatDateOrDash(sofiaCalendarDay(event.createdAt)) + QStringLiteral(" · ") + s(kind),
                QStringLiteral("advanceDetailScheduleEvent"), middle));
            entries(advancesScreenTexts::previousSchedule, event.beforeSchedule);
            entries(advancesScreenTexts::newSchedule, event.afterSchedule);
        }
    }
}

} // namespace

// The advance comes from the caller as it was when its row or card was built, while balance,
// deductions and schedule are worked out from the workspace read here.
void AdvancesScreen::openAdvanceDetail(const DriverAdvance& advance)
{
    ProviderContainer& account = *m_context.account;
    const AsyncValue<AdvanceWorkspace>& loaded = account.read(advanceWorkspaceProvider);
    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    // Without both values nothing opens and no message is shown. The check has to come before the
    // calls of value() below.
    if (!loaded.hasValue() || !workers.hasValue())
        return;
    const AdvanceWorkspace& workspace = loaded.value();
    const AppStrings& s = AppStrings::of(this);
    const qint64 balance = advanceBalanceCents(workspace, advance);
    // The open entries are not shown in this dialog; they are kept for the editor, which starts
    // from them together with the balance.
    const QList<ScheduleEntry> open = remainingSchedule(workspace, advance);
    const AppTheme& theme = themeOf(this);
    const qint64 deducted = advanceDeductedCents(workspace, advance.id);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("advanceDetailDialog"));
    // A new dialog is made at each opening with the screen as its parent, so without this
    // attribute closed dialogs would pile up until the screen is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(driverLabel(advance));
    dialog->setMaximumWidth(620);
    auto* layout = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    QLabel* title = plainTextLabel(driverLabel(advance) + QStringLiteral(" · ") + advanceReference(advance), QStringLiteral("advanceDetailTitle"), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    header->addWidget(title, 1);
    auto* closeButton = new QToolButton(dialog);
    closeButton->setObjectName(QStringLiteral("advanceDetailClose"));
    closeButton->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
    closeButton->setToolTip(s(commonTexts::close));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(closeButton);
    layout->addLayout(header);

    // Only the middle part scrolls. The title and the buttons are outside it, so they stay in view
    // however long the schedule and the history get.
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* middle = new QWidget(scroll);
    auto* body = new QVBoxLayout(middle);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(plainTextLabel(s(peopleSharedTexts::datePaidOut) + QStringLiteral(": ") + formatDateOrDash(advance.issuedOn),
        QStringLiteral("advanceDetailIssued"), middle));
    if (advance.voidedAt)
        body->addWidget(plainTextLabel(s(advancesScreenTexts::voidedStatus), QStringLiteral("advanceDetailVoided"), middle));
    auto* tiles = new QHBoxLayout;
    advancesScreenParts::amountTile(peopleSharedTexts::advancePaidOut, advance.amountCents, "advanceDetailPaidOut", middle, tiles);
    advancesScreenParts::amountTile(advancesScreenTexts::deducted, deducted, "advanceDetailDeducted", middle, tiles);
    advancesScreenParts::amountTile(peopleSharedTexts::remaining, balance, "advanceDetailRemaining", middle, tiles);
    body->addLayout(tiles);
    // The note is optional, and an empty one counts as none, so no blank line is left under the
    // tiles.
    if (advance.note && !advance.note->isEmpty()) {
        QLabel* note = plainTextLabel(*advance.note, QStringLiteral("advanceDetailNote"), middle);
        note->setWordWrap(true);
        body->addWidget(note);
    }
    const AdvanceDetailBody detail{s, theme, middle, body};
    addAdvanceSchedule(detail, workspace, advance);
    addAdvanceTransactions(detail, workspace, advance);
    addAdvanceScheduleHistory(detail, workspace, advance);
    // The stretch takes the spare height, which keeps a short detail together at the top.
    body->addStretch(1);
    scroll->setWidget(middle);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const bool live = !advance.voidedAt;
    // The handlers run in later turns of the event loop, so they hold the screen through a pointer
    // that turns null when it is destroyed, and check it after closing the dialog.
    QPointer<AdvancesScreen> self(this);
    // The drivers and the day are copied because the handler runs later, when the workspace and
    // the list behind the references above may have been replaced.
    const QList<Worker> drivers = workers.value();
    const QDate today = workspace.today;
    // Editing and early repayment need something left to repay. An advance of 60000 cents with
    // 60000 deducted has a balance of 0 and gets neither button, nor does a voided one.
    if (live && balance > 0) {
        auto* editButton = new QPushButton(s(peopleSharedTexts::editRemainingSchedule), dialog);
        editButton->setObjectName(QStringLiteral("advanceDetailEdit"));
        connect(editButton, &QPushButton::clicked, dialog, [self, dialog, advance, balance, open, drivers, today] {
            // Closing comes first so that the two dialogs do not stack. The dialog is deleted only
            // when control is back in the event loop, so the values captured by this handler still
            // exist in the lines below.
            dialog->accept();
            if (!self)
                return;
            // The editor's parent is the screen and not this dialog, which is about to be deleted
            // and would take a child with it.
            auto* editor = new AdvanceEditorDialog(*self->m_context.account, drivers, today, advance, balance, open, self);
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->open();
        });
        editButton->setProperty("variant", "filled");
        auto* repay = new QPushButton(s(advancesScreenTexts::earlyRepayment), dialog);
        repay->setObjectName(QStringLiteral("advanceDetailRepay"));
        // The busy flag is read once, while the dialog is built; the button does not change if a
        // write starts or ends while it is open.
        repay->setEnabled(!m_busy);
        connect(repay, &QPushButton::clicked, dialog, [self, dialog, advance] {
            dialog->accept();
            if (self)
                self->openEarlyRepayment(advance);
        });
        repay->setProperty("variant", "outlined");
        buttons->addWidget(repay);
        buttons->addWidget(editButton);
    }
    // Voiding is offered only while nothing is deducted. An untouched advance of 50000 cents gets
    // all three buttons; once 10000 are deducted, 40000 are left and only editing and repaying
    // remain.
    if (live && deducted == 0) {
        auto* voidButton = new QPushButton(s(advancesScreenTexts::voidAdvance), dialog);
        voidButton->setObjectName(QStringLiteral("advanceDetailVoid"));
        voidButton->setEnabled(!m_busy);
        connect(voidButton, &QPushButton::clicked, dialog, [self, dialog, id = advance.id] {
            dialog->accept();
            if (!self)
                return;
            AdvancesRepository& repository = self->m_context.account->read(advancesRepositoryProvider);
            // The action runs after the question is answered, when this handler has returned. It
            // therefore holds its own copy of the id and refers to the repository itself, not to a
            // local variable.
            self->confirmAndRun(AppStrings::of(self)(advancesScreenTexts::voidAsk), [&repository, id] { return repository.voidAdvance(id); });
        });
        voidButton->setProperty("variant", "text");
        // Position 0 is the stretch, so position 1 puts this button to the left of the other two
        // when they are there, although it is made after them.
        buttons->insertWidget(1, voidButton);
    }
    layout->addLayout(buttons);
    // The theme is applied once all the widgets exist and have their variant property, so a single
    // call covers the whole dialog.
    applyTheme(themeOf(this), dialog);
    // open() returns at once and does not wait for an answer, which is why everything that follows
    // a click is in the handlers.
    dialog->open();
}

} // namespace quorvane
