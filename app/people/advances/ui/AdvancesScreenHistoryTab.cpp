// The history tab: every payout, deduction and correction of the advances searched for, struck
// where voided or reversed, in a table from 600 px and as cards below, with the reversal of a
// deduction and its question.
#include "people/advances/ui/AdvancesScreen.h"
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/AdvanceLedger.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

// Shows the ledger's rows for the advances in view and lets a deduction that still stands be
// reversed. One method builds the tab: it filters the rows, then fills either cards or a table,
// and both use the same small functions to decide what is a correction, what is struck and what
// can be reversed. The other method words the question, following the deduction's allocations to
// their installments and from there to the advances. A click passes that question and the write to
// the screen's confirmation, after which the workspace is read again. Width and busy state are
// read while building, so a change in either shows only in a newly built tab.
QString AdvancesScreen::reversalQuestion(const AdvanceWorkspace& workspace, const AdvanceDeduction& deduction) const
{
    const AppStrings& s = AppStrings::of(this);
    // A set, because one deduction can cover several installments of the same advance, and that
    // advance should be named once.
    QSet<QString> touched;
    QHash<QString, QString> advanceOfInstallment;
    // Retired installments are included here, so an allocation to an installment that has since
    // been replaced still leads to its advance.
    for (const AdvanceInstallment& installment : workspace.installments)
        advanceOfInstallment.insert(installment.id, installment.advanceId);
    for (const DeductionAllocation& allocation : workspace.allocations)
        if (allocation.deductionId == deduction.id)
            touched.insert(advanceOfInstallment.value(allocation.installmentId));
    QStringList references;
    // Going through the workspace's advances instead of the set gives the references a fixed
    // order, as a hash set has none of its own.
    for (const DriverAdvance& advance : workspace.advances)
        if (touched.contains(advance.id))
            references << advanceReference(advance);
    // The amount is that of the whole deduction. If 30000 cents were split into 20000 for one
    // advance and 10000 for another, the question shows 300.00 and both references.
    return s(advancesScreenTexts::reverseAsk) + u'\n' + formatEuroCents(deduction.amountCents) + QStringLiteral(" · ")
        + references.join(QStringLiteral(", "));
}

QWidget* AdvancesScreen::historyTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QSet<QString> shownAdvances;
    for (const DriverAdvance& advance : visible)
        shownAdvances.insert(advance.id);
    QList<AdvanceHistoryRow> rows;
    // The history is built over the whole workspace and filtered afterwards, so the search only
    // hides rows and has no influence on the balance after each of them.
    for (const AdvanceHistoryRow& row : buildAdvanceHistory(workspace))
        if (shownAdvances.contains(row.advance.id))
            rows << row;
    if (rows.isEmpty()) {
        QLabel* none = plainTextLabel(s(advancesScreenTexts::noTransactions), QStringLiteral("advancesHistoryEmpty"), parent);
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    const QString dash = QStringLiteral("—");
    // These two kinds undo an earlier entry. They are marked as corrections and can't be reversed
    // themselves.
    const auto correction = [](const AdvanceHistoryRow& row) {
        return row.kind == AdvanceHistoryKind::deductionReversal || row.kind == AdvanceHistoryKind::advanceVoid;
    };
    const auto status = [&](const AdvanceHistoryRow& row) {
        // A correction is tested first, so it gets that label whatever the struck check would say;
        // a row that is neither shows a dash.
        if (correction(row))
            return s(advancesScreenTexts::correction);
        return isStruckHistoryRow(row) ? s(advancesScreenTexts::voidedStatus) : dash;
    };
    // Payouts fail the first test because they have no deduction, reversals the second, and
    // deductions already reversed the third.
    const auto reversible = [&](const AdvanceHistoryRow& row) { return row.deduction && !correction(row) && !isStruckHistoryRow(row); };
    // Makes the click handler for one deduction. The question is worded now, while the workspace
    // reference is valid; the handler returned keeps only the text, the id and the screen, as it
    // runs long after this method has ended.
    const auto reverseOf = [this, &workspace](const AdvanceDeduction& deduction) {
        const QString question = reversalQuestion(workspace, deduction);
        return [this, question, id = deduction.id] {
            AdvancesRepository& repository = m_context.account->read(advancesRepositoryProvider);
            confirmAndRun(question, [&repository, id] { return repository.reverseDeduction(id); });
        };
    };

    if (m_narrow) {
        auto* scroll = new QScrollArea(parent);
        scroll->setObjectName(QStringLiteral("advancesHistoryCards"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        auto* cards = new QVBoxLayout(list);
        for (const AdvanceHistoryRow& row : rows) {
            const bool struck = isStruckHistoryRow(row);
            auto* card = new QFrame(list);
            card->setObjectName(QStringLiteral("advancesHistoryCard"));
            card->setFrameShape(QFrame::StyledPanel);
            auto* lines = new QVBoxLayout(card);
            QLabel* name = plainTextLabel(driverLabel(row.advance), card);
            name->setFont(theme.font(TextStyleRole::titleSmall));
            lines->addWidget(name);
            lines->addWidget(plainTextLabel(formatDateOrDash(row.date) + QStringLiteral(" · ") + advanceReference(row.advance), card));
            if (struck)
                lines->addWidget(plainTextLabel(s(advancesScreenTexts::voidedStatus), card));
            if (correction(row))
                lines->addWidget(plainTextLabel(s(advancesScreenTexts::correction), card));
            // A card shows one amount only: the deducted one where the row has a deduction,
            // otherwise the amount paid out, which also covers the voiding of an advance.
            if (row.deduction) {
                lines->addWidget(advancesScreenParts::struckLabel(s(advancesScreenTexts::deducted) + QStringLiteral(": ") + formatEuroCents(row.deductedCents), struck,
                    QStringLiteral("advancesHistoryAmount"), card));
                lines->addWidget(plainTextLabel(s(advancesScreenTexts::deductedFor) + QStringLiteral(": ")
                        + formatSalaryMonth(row.deduction->salaryMonth, s.language()),
                    card));
            } else {
                lines->addWidget(advancesScreenParts::struckLabel(s(peopleSharedTexts::advancePaidOut) + QStringLiteral(": ") + formatEuroCents(row.paidOutCents), struck,
                    QStringLiteral("advancesHistoryAmount"), card));
            }
            // This is the balance right after the row's entry, not the present one, so it differs
            // from card to card for the same advance.
            lines->addWidget(plainTextLabel(s(peopleSharedTexts::remaining) + QStringLiteral(": ") + formatEuroCents(row.balanceAfterCents), card));
            if (reversible(row)) {
                auto* reverse = new QPushButton(s(advancesScreenTexts::reverse), card);
                reverse->setObjectName(QStringLiteral("advancesReverseDeduction"));
                reverse->setProperty("variant", "text");
                // The buttons of all rows share one object name; the id kept here tells them
                // apart.
                reverse->setProperty("deductionId", row.deduction->id);
                reverse->setEnabled(!m_busy);
                connect(reverse, &QPushButton::clicked, this, reverseOf(*row.deduction));
                lines->addWidget(reverse, 0, Qt::AlignRight);
            }
            cards->addWidget(card);
        }
        cards->addStretch(1);
        scroll->setWidget(list);
        return scroll;
    }

    // The nine columns are the eight texts filled below and a last one, without a heading, for the
    // reversal button. The labels, the cells and the column numbers used below must change
    // together.
    auto* table = new QTableWidget(int(rows.size()), 9, parent);
    table->setObjectName(QStringLiteral("advancesHistory"));
    table->setHorizontalHeaderLabels({s(advancesScreenTexts::transactionDate), s(commonTexts::driver), s(peopleSharedTexts::advancePaidOut),
        s(advancesScreenTexts::deducted), s(peopleSharedTexts::salaryMonth), s(advancesScreenTexts::advance), s(peopleSharedTexts::remaining),
        s(commonTexts::status), QString()});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows.size(); ++r) {
        const AdvanceHistoryRow& row = rows[r];
        const bool struck = isStruckHistoryRow(row);
        // A zero amount becomes a dash, so a payout of 50000 cents shows 500.00 under paid out and
        // a dash under deducted.
        const QStringList cells{formatDateOrDash(row.date), driverLabel(row.advance), row.paidOutCents ? formatEuroCents(row.paidOutCents) : dash,
            row.deductedCents ? formatEuroCents(row.deductedCents) : dash,
            row.deduction ? formatSalaryMonth(row.deduction->salaryMonth, s.language()) : dash, advanceReference(row.advance),
            formatEuroCents(row.balanceAfterCents), status(row)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2 || c == 3 || c == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the two amount columns are struck. The balance in column 6 is aligned like them
            // but stays plain.
            if (c == 2 || c == 3) {
                QFont font = item->font();
                font.setStrikeOut(struck);
                item->setFont(font);
            }
            table->setItem(r, c, item);
        }
        if (reversible(row)) {
            auto* reverse = new QToolButton(table);
            reverse->setObjectName(QStringLiteral("advancesReverseDeduction"));
            reverse->setIcon(materialIconOf(materialIcon::undo, theme.scheme.onSurface, 20));
            reverse->setToolTip(s(advancesScreenTexts::reverse));
            reverse->setAutoRaise(true);
            reverse->setProperty("deductionId", row.deduction->id);
            reverse->setEnabled(!m_busy);
            connect(reverse, &QToolButton::clicked, this, reverseOf(*row.deduction));
            // The table takes ownership of the button. Rows that can't be reversed leave this cell
            // empty.
            table->setCellWidget(r, 8, reverse);
        }
    }
    // The widths are measured after all the cells are filled, since they follow from the contents;
    // the last column then takes the space left over.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace quorvane
