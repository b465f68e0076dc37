// The monthly deductions tab: a salary month chosen by its arrows, and for each driver searched for
// what is still to deduct in it, carried into it or out of it, deducted and owed, with the
// instalments it comes from and "Record deduction".
#include "people/advances/ui/AdvancesScreen.h"
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/advances/AdvanceLedger.h"
#include "core/runtime/BackgroundTask.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/advances/ui/AdvanceDialogsParts.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

// The tab is put together from `workspace` in three passes: gather amounts per driver for the
// shown month, order the drivers by name, then lay out one block for each. `visible` decides which
// advances and drivers may appear, while the balances owed are taken from the whole workspace. The
// month is a value fixed for this build, so choosing another one stores it in `m_month` and asks
// for a new build instead of changing labels in place. All amounts are whole cents until they are
// formatted.
QWidget* AdvancesScreen::monthlyTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    auto* tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("advancesMonthly"));
    auto* column = new QVBoxLayout(tab);
    // Until a month has been chosen the tab follows the open salary month, so it moves on by
    // itself when the workspace's day enters a new one.
    const QDate month = m_month.value_or(advancesScreenParts::openSalaryMonth(workspace));
    auto* chooser = new QHBoxLayout;
    const auto step = [&](char16_t icon, const TextPair& tip, int by, const char* name) {
        auto* button = new QToolButton(tab);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIconOf(icon, themeOf(this).scheme.onSurface, 20));
        button->setToolTip(s(tip));
        // The month and the step are captured by value because the click comes long after this
        // function has returned. Stepping starts from the month shown and crosses years: one step
        // on from December 2024 gives January 2025.
        connect(button, &QToolButton::clicked, this, [this, month, by] {
            m_month = month.addMonths(by);
            scheduleBuild();
        });
        chooser->addWidget(button);
    };
    step(materialIcon::navigateBefore, advanceDialogsTexts::previousMonth, -1, "advancesMonthPrevious");
    // The month itself opens the month picker, from its year and without a limit.
    auto* shownMonth = new QPushButton(s(peopleSharedTexts::salaryMonth) + QStringLiteral(": ") + formatSalaryMonth(month, s.language()), tab);
    shownMonth->setObjectName(QStringLiteral("advancesMonth"));
    shownMonth->setProperty("variant", "outlined");
    connect(shownMonth, &QPushButton::clicked, this, [this, month] {
        startOwnedTask(this, QStringLiteral("advancesMonthPick"), [this, month]() -> QCoro::Task<void> {
            // The screen can be destroyed while the picker is open, so a guarded pointer is taken
            // before the wait and tested before any member is touched. Closing the picker without
            // a choice leaves the month as it was.
            QPointer<AdvancesScreen> self(this);
            QCoro::Task<std::optional<QDate>> picking = pickSalaryMonth(this, month);
            const std::optional<QDate> picked = co_await std::move(picking);
            if (!self || !picked)
                co_return;
            m_month = *picked;
            scheduleBuild();
        });
    });
    chooser->addWidget(shownMonth);
    step(materialIcon::navigateNext, advanceDialogsTexts::nextMonth, 1, "advancesMonthNext");
    chooser->addStretch(1);
    column->addLayout(chooser);
    column->addWidget(plainTextLabel(s(peopleSharedTexts::paymentBy) + QStringLiteral(": ") + formatDateOrDash(salaryPaymentDeadline(month)),
        QStringLiteral("advancesPaymentBy"), tab));
    column->addWidget(advancesScreenParts::mutedLabel(s(peopleSharedTexts::footer), QStringLiteral("advancesSalaryNote"), tab));

    const QDate current = advancesScreenParts::openSalaryMonth(workspace);
    // Two filters with different reach: due instalments are matched by advance, but carried-out
    // amounts and deductions by driver. One visible advance is therefore enough to count a
    // driver's deductions from hidden advances too.
    QSet<QString> shownAdvances;
    QSet<QString> visibleDrivers;
    for (const DriverAdvance& advance : visible) {
        shownAdvances.insert(advance.id);
        visibleDrivers.insert(advance.workerId);
    }
    // Filled by all three passes below, so a driver is listed for a due instalment, an amount
    // carried out or a deduction alone, and once even when several apply.
    QSet<QString> drivers;
    QHash<QString, QList<DueInstallment>> due;
    for (const DueInstallment& each : dueInstallments(workspace, month)) {
        if (!shownAdvances.contains(each.advance.id))
            continue;
        drivers.insert(each.advance.workerId);
        due[each.advance.workerId] << each;
    }
    // Instalments of this month still unpaid and now due in the open month.
    QHash<QString, qint64> carriedOut;
    // The ledger is asked a second time, for the open month, because only that answer tells what
    // has been carried into it. When the open month is the one shown, those amounts are already
    // among the due rows as carried in.
    if (month != current)
        for (const DueInstallment& each : dueInstallments(workspace, current))
            if (each.carriedForward() && each.installment.salaryMonth == month && visibleDrivers.contains(each.advance.workerId)) {
                drivers.insert(each.advance.workerId);
                carriedOut[each.advance.workerId] += each.remainingCents;
            }
    QHash<QString, qint64> deductedInMonth;
    // A voided deduction no longer counts, so it neither adds to the total nor brings its driver
    // into the list.
    for (const AdvanceDeduction& deduction : workspace.deductions)
        if (!deduction.voidedAt && deduction.salaryMonth == month && visibleDrivers.contains(deduction.workerId)) {
            drivers.insert(deduction.workerId);
            deductedInMonth[deduction.workerId] += deduction.amountCents;
        }
    const QHash<QString, qint64> balances = advanceBalancesCents(workspace);
    QHash<QString, qint64> owed;
    // Every advance counts here, also those left out of `visible`, so the remaining tile shows the
    // driver's whole debt whatever the filter. An advance without an entry in `balances` adds 0.
    for (const DriverAdvance& advance : workspace.advances)
        owed[advance.workerId] += balances.value(advance.id);
    // A set has no dependable order, so the ids are copied to a list and sorted by shown name.
    // Drivers with equal names are ordered by id, which keeps their blocks from changing places
    // between builds; a driver without a known name is shown and sorted by id.
    QList<QString> ordered(drivers.begin(), drivers.end());
    const auto label = [this](const QString& workerId) { return m_names.value(workerId, workerId); };
    std::sort(ordered.begin(), ordered.end(), [&](const QString& a, const QString& b) {
        const QString la = label(a);
        const QString lb = label(b);
        return la != lb ? la < lb : a < b;
    });

    if (ordered.isEmpty())
        column->addWidget(plainTextLabel(s(advancesScreenTexts::nothingDue), QStringLiteral("advancesNothingDue"), tab));
    for (const QString& workerId : ordered) {
        auto* block = new QFrame(tab);
        block->setObjectName(QStringLiteral("advancesDueDriver"));
        // The blocks share one object name, so the driver's id is kept as a property to tell them
        // apart.
        block->setProperty("workerId", workerId);
        block->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(block);
        QLabel* name = plainTextLabel(label(workerId), QStringLiteral("advancesDueDriverName"), block);
        name->setFont(themeOf(this).font(TextStyleRole::titleSmall));
        lines->addWidget(name);
        const QList<DueInstallment> rows = due.value(workerId);
        // The carried part is included in what is still to deduct, so the two tiles must not be
        // added together. With 5000 cents due from this month and 2000 carried in, `still` is 7000
        // and `carriedIn` 2000.
        qint64 still = 0;
        qint64 carriedIn = 0;
        for (const DueInstallment& each : rows) {
            still += each.remainingCents;
            if (each.carriedForward())
                carriedIn += each.remainingCents;
        }
        auto* tiles = new QHBoxLayout;
        advancesScreenParts::amountTile(advancesScreenTexts::stillToDeduct, still, "advancesStillToDeduct", block, tiles);
        advancesScreenParts::amountTile(advancesScreenTexts::carried, carriedIn, "advancesCarriedIn", block, tiles);
        advancesScreenParts::amountTile(advancesScreenTexts::deducted, deductedInMonth.value(workerId), "advancesDeductedInMonth", block, tiles);
        advancesScreenParts::amountTile(peopleSharedTexts::remaining, owed.value(workerId), "advancesDriverRemaining", block, tiles);
        lines->addLayout(tiles);
        // A driver with nothing carried out reads as 0 and gets no line. The month named is the
        // open one, where the amount is now due, not the month shown.
        if (carriedOut.value(workerId) > 0)
            lines->addWidget(plainTextLabel(s(advancesScreenTexts::carriedOut) + u' ' + formatSalaryMonth(current, s.language())
                    + QStringLiteral(": ") + formatEuroCents(carriedOut.value(workerId)),
                QStringLiteral("advancesCarriedOut"), block));
        if (!rows.isEmpty()) {
            QVBoxLayout* from = advancesScreenParts::collapsibleSection(s(peopleSharedTexts::deductFrom), QStringLiteral("advancesDeductFrom"), block, lines);
            for (const DueInstallment& each : rows) {
                // The month on the line is the instalment's own, so a carried one shows the
                // earlier month it was planned for.
                QString text = advanceReference(each.advance) + QStringLiteral(" · ") + formatSalaryMonth(each.installment.salaryMonth, s.language())
                    + QStringLiteral(" · ") + formatEuroCents(each.remainingCents);
                if (each.carriedForward())
                    text += QStringLiteral(" · ") + s(advancesScreenTexts::carried);
                from->addWidget(plainTextLabel(text, QStringLiteral("advancesDueLine"), block));
            }
        }
        // A driver listed only for a past deduction or an amount carried out has nothing due here,
        // so no button is offered.
        if (still > 0) {
            auto* record = new QPushButton(s(peopleSharedTexts::recordDeduction), block);
            record->setObjectName(QStringLiteral("advancesRecordDeduction"));
            record->setProperty("variant", "filled");
            record->setEnabled(!m_busy);
            // The id is copied into the handler, since the loop's reference points into a list
            // that ends with this function.
            connect(record, &QPushButton::clicked, this, [this, workerId] { openDeduction(workerId); });
            lines->addWidget(record, 0, Qt::AlignRight);
        }
        column->addWidget(block);
    }
    column->addWidget(advancesScreenParts::mutedLabel(s(peopleSharedTexts::confirmHere), QStringLiteral("advancesConfirmNote"), tab));
    column->addStretch(1);
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("advancesMonthlyScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes over the tab from `parent` here, after its layout is complete, so the
    // caller has only the scroll area to place.
    scroll->setWidget(tab);
    return scroll;
}

} // namespace quorvane
