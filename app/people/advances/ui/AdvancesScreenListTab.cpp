// The advances tab: the advances of the drivers searched for (repaid and voided ones on request),
// in a table from 600 px and as cards below, or the empty view with its "New advance".
#include "people/advances/ui/AdvancesScreen.h"
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/advances/AdvanceLedger.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvane {

// Narrows the advances already matched by the search to those still open, unless all are asked
// for, and shows them as a table, as cards or as an empty view. Balances are worked out once and
// serve both the filter and the display. The checkbox changes the screen's own flag and schedules
// a new build instead of altering the widgets in place, so the choice outlives this tab. A click
// on a row or card opens the detail with a copy of its advance.
QWidget* AdvancesScreen::advancesTab(const AdvanceWorkspace& workspace, const QList<DriverAdvance>& visible, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("advancesTab"));
    auto* column = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    auto* include = new QCheckBox(s(advancesScreenTexts::includeAll), tab);
    include->setObjectName(QStringLiteral("advancesIncludeAll"));
    // The state is set before the signal is connected. The other way round, a checked box would
    // emit toggled during each build and schedule the next one, without end.
    include->setChecked(m_includeAll);
    connect(include, &QCheckBox::toggled, this, [this](bool on) {
        m_includeAll = on;
        scheduleBuild();
    });
    auto* includeBox = new QVBoxLayout;
    includeBox->addWidget(include);
    includeBox->addWidget(plainTextLabel(s(advancesScreenTexts::includeHint), tab));
    top->addLayout(includeBox, 1);
    // In the narrow layout this row has no button for a new advance; the one in the empty view
    // further down is made at either width.
    if (!m_narrow) {
        auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), s(peopleSharedTexts::newAdvance), tab);
        add->setObjectName(QStringLiteral("advancesNewButton"));
        add->setProperty("variant", "filled");
        connect(add, &QPushButton::clicked, this, [this] { openNewAdvance(); });
        top->addWidget(add);
    }
    column->addLayout(top);
    const QHash<QString, qint64> balances = advanceBalancesCents(workspace);
    QList<DriverAdvance> listed;
    // Without the checkbox an advance must be unvoided and have at least one cent left: 50000 paid
    // out and 49999 deducted leaves 1 and is listed, while a balance of 0 is not. An id missing
    // from the balances counts as 0 too.
    for (const DriverAdvance& advance : visible)
        if (m_includeAll || (!advance.voidedAt && balances.value(advance.id) >= 1))
            listed << advance;
    if (listed.isEmpty()) {
        auto* empty = new QWidget(tab);
        empty->setObjectName(QStringLiteral("advancesEmpty"));
        auto* e = new QVBoxLayout(empty);
        auto* mark = new MaterialIconLabel(materialIcon::payments, 48, empty);
        mark->setColor(theme.scheme.onSurfaceVariant);
        e->addWidget(mark, 0, Qt::AlignHCenter);
        // This looks at the whole workspace, not at the filtered list, to tell a search or filter
        // without results from a company that has no advances yet. Only the second case gets the
        // hint.
        const bool any = !workspace.advances.isEmpty();
        QLabel* heading = plainTextLabel(s(any ? advancesScreenTexts::noMatching : advancesScreenTexts::noneYet),
            QStringLiteral("advancesEmptyTitle"), empty);
        heading->setAlignment(Qt::AlignCenter);
        e->addWidget(heading);
        if (!any) {
            QLabel* hint = plainTextLabel(s(advancesScreenTexts::noneYetHint), empty);
            hint->setAlignment(Qt::AlignCenter);
            e->addWidget(hint);
        }
        auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), s(peopleSharedTexts::newAdvance), empty);
        add->setObjectName(QStringLiteral("advancesEmptyNew"));
        add->setProperty("variant", "filled");
        connect(add, &QPushButton::clicked, this, [this] { openNewAdvance(); });
        e->addWidget(add, 0, Qt::AlignHCenter);
        column->addWidget(empty);
        column->addStretch(1);
        return tab;
    }
    // The planned length comes from the first event of the advance, in the workspace's order, that
    // has a schedule after it. Events with an empty one are passed over, and with none at all the
    // number stays 0. Only 1 takes the singular text.
    const auto duration = [&](const DriverAdvance& advance) {
        int n = 0;
        for (const AdvanceScheduleEvent& event : workspace.events)
            if (event.advanceId == advance.id && !event.afterSchedule.isEmpty()) {
                n = plannedDurationMonths(event.afterSchedule);
                break;
            }
        return QString::number(n) + s(n == 1 ? advancesScreenTexts::month : advancesScreenTexts::months);
    };
    if (m_narrow) {
        auto* scroll = new QScrollArea(tab);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        list->setObjectName(QStringLiteral("advancesCards"));
        auto* rows = new QVBoxLayout(list);
        for (const DriverAdvance& advance : listed) {
            // The whole card is a button, so it can be clicked anywhere and also reached from the
            // keyboard. Its content is therefore one text with line breaks instead of separate
            // labels.
            auto* card = new QPushButton(list);
            card->setObjectName(QStringLiteral("advanceCard"));
            card->setProperty("advanceId", advance.id);
            card->setText(driverLabel(advance) + u'\n' + advanceReference(advance) + QStringLiteral(" · ") + formatDateOrDash(advance.issuedOn)
                + u'\n' + s(peopleSharedTexts::advancePaidOut) + QStringLiteral(": ") + formatEuroCents(advance.amountCents) + QStringLiteral(" · ")
                + s(peopleSharedTexts::remaining) + QStringLiteral(": ") + formatEuroCents(balances.value(advance.id)) + u'\n'
                + s(advanceStatusLabel(workspace, advance)));
            // Button text is centred by default, which would make the lines of a card hard to
            // scan.
            card->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
            // The advance is captured by value because the list it comes from is local and gone by
            // the time of the click.
            connect(card, &QPushButton::clicked, this, [this, advance] { openAdvanceDetail(advance); });
            rows->addWidget(card);
        }
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        return tab;
    }
    auto* table = new QTableWidget(int(listed.size()), 8, tab);
    table->setObjectName(QStringLiteral("advancesTable"));
    table->setHorizontalHeaderLabels({s(commonTexts::driver), s(advancesScreenTexts::advance), s(peopleSharedTexts::datePaidOut),
        s(peopleSharedTexts::advancePaidOut), s(advancesScreenTexts::deducted), s(peopleSharedTexts::remaining), s(advancesScreenTexts::planned),
        s(commonTexts::status)});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < listed.size(); ++row) {
        const DriverAdvance& advance = listed[row];
        // The order of the cells must match the header labels above, and the three amounts have to
        // stay in columns 3 to 5, which are aligned right below.
        const QStringList cells{driverLabel(advance), advanceReference(advance), formatDateOrDash(advance.issuedOn),
            formatEuroCents(advance.amountCents), formatEuroCents(advanceDeductedCents(workspace, advance.id)),
            formatEuroCents(balances.value(advance.id)), duration(advance), s(advanceStatusLabel(workspace, advance))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell carries the advance's id, so it can be found from whichever column is at
            // hand.
            item->setData(Qt::UserRole, advance.id);
            if (c >= 3 && c <= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // The handler keeps its own copy of the list and uses the row number as its index. That holds
    // because the table's sorting is not switched on; with sorting, the row would have to be
    // matched by the id in its cells.
    connect(table, &QTableWidget::cellClicked, this, [this, listed](int row, int) {
        if (row >= 0 && row < listed.size())
            openAdvanceDetail(listed[row]);
    });
    column->addWidget(table, 1);
    return tab;
}

} // namespace quorvane
