/*
 * Lays out the scrolling part of the finance tab: links to other pages, then the key figures, then
 * the grid of analysis cards. The constructor fixes the compact or wide-margin form once, while
 * resizing changes the column count of the links and key figures. A new view is stored in an
 * object shared with the grid's card builder and then handed to the key figures and the cards that
 * already exist. The widgets themselves stay, so a change of period does not rebuild the body.
 */
#include "insights/ui/finance/FinanceDashboardBody.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "insights/finance/FinanceDashboardLayout.h"
#include "insights/ui/FinanceDashboardCardGrid.h"
#include "insights/ui/finance/FinanceDashboardCards.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceKpiSection.h"
#include "insights/ui/finance/FinanceLinkCard.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QBoxLayout>
#include <QColor>
#include <QResizeEvent>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

namespace {

constexpr int kWideWindow = 900;

} // namespace

FinanceDashboardBody::FinanceDashboardBody(PageContext context, FinanceDashboardView view, bool compact, bool veryNarrow,
    QWidget* parent, std::function<void()> openReports)
    : QWidget(parent), m_context(std::move(context)), m_view(std::make_shared<FinanceDashboardView>(view)),
      m_compact(compact)
{
    setObjectName(QStringLiteral("financeDashboardBody"));
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    // A very narrow body gets its own spacing only when it is also compact: compact and very
    // narrow gives 12, compact alone 16, and anything else 24, even with veryNarrow set.
    const int gap = compact && veryNarrow ? 12 : compact ? 16 : 24;
    if (compact)
        column->setContentsMargins(16, veryNarrow ? 4 : 8, 16, 88);
    else
        column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(gap);
    // Makes a tap handler for a location. It copies the callback out of m_context, because the
    // context parameter has already been moved from, and a tap does nothing when no callback was
    // given.
    const auto push = [navigate = m_context.navigate](const QString& location) {
        return [navigate, location] {
            if (navigate)
                navigate(location, true);
        };
    };
    const QColor blue(0x21, 0x96, 0xF3);
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor purple(0x9C, 0x27, 0xB0);
    auto* invoicing = new FinanceLinkCard(u"financeLinkInvoicing"_qs, materialIcon::receipt, blue,
        strings(commonTexts::invoicing), compact ? QString() : strings(financeTexts::invoicingText),
        push(u"/finance/invoicing"_qs), this);
    auto* customers = new FinanceLinkCard(u"financeLinkCustomers"_qs, materialIcon::people, green,
        strings(commonTexts::customers), compact ? QString() : strings(financeTexts::customersText),
        push(u"/people/customers"_qs), this);
    // Unlike the two links above, this one keeps its description in the compact form and drops it
    // only when the body is also very narrow.
    auto* reports = new FinanceLinkCard(u"financeLinkReports"_qs, materialIcon::barChart, purple,
        strings(commonTexts::reports), compact && veryNarrow ? QString() : strings(financeTexts::reportsText),
        std::move(openReports), this);
    if (compact) {
        // Below 360 px two tiles side by side are wider than the window: they stand one above the other.
        auto* pair = new QBoxLayout(veryNarrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        pair->setSpacing(8);
        pair->addWidget(invoicing, 1);
        pair->addWidget(customers, 1);
        auto* tiles = new QVBoxLayout;
        tiles->setSpacing(8);
        tiles->addLayout(pair);
        tiles->addWidget(reports);
        column->addLayout(tiles);
    } else {
        // Set only in the form that is not compact; in the compact form m_links stays null, which
        // arrange() checks for.
        m_links = new EqualColumnsLayout(3, 12);
        for (QWidget* link : {static_cast<QWidget*>(invoicing), static_cast<QWidget*>(customers), static_cast<QWidget*>(reports)})
            m_links->addWidget(link);
        column->addLayout(m_links);
    }
    m_kpi = new FinanceKpiSection(m_context.account, view, this);
    column->addWidget(m_kpi);
    // Without an account there is no stored layout to read, and the grid is given null.
    FinanceDashboardLayoutStore* layout =
        m_context.account ? &m_context.account->read(financeDashboardLayoutProvider) : nullptr;
    // The builder holds the shared pointer and reads through it on each call, not a copy of the
    // view taken now.
    m_grid = new FinanceDashboardCardGrid(layout,
        [account = m_context.account, current = m_view](FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
            QWidget* parent) { return buildFinanceDashboardCard(id, variant, account, *current, parent); },
        this);
    column->addWidget(m_grid);
    column->addStretch(1);
}

// The new view is written into the shared object. Pointing m_view at a new object instead would
// leave the grid's builder with the old view.
void FinanceDashboardBody::setView(FinanceDashboardView view)
{
    *m_view = view;
    m_kpi->setView(view);
    // The search covers every depth below the grid, so cards nested in other widgets are reached,
    // but only those derived from FinanceFigureCard.
    for (FinanceFigureCard* card : m_grid->findChildren<FinanceFigureCard*>())
        card->setView(view);
}

void FinanceDashboardBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void FinanceDashboardBody::arrange()
{
    // Wide means the window, not the body: the side panel takes part of it.
    const QWidget* top = window();
    // The limit itself counts as narrow: a window of 900 px gets one column of links, one of 901
    // px gets three.
    const bool wide = (top ? top->width() : width()) > kWideWindow;
    if (m_links)
        m_links->setColumns(wide ? 3 : 1);
    // Runs on every resize, which is cheap because setWide returns early while the width stays on
    // the same side of the limit.
    m_kpi->setWide(wide);
}

} // namespace quorvane
