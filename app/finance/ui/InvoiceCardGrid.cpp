/*
 * Shows invoices as a scrolling column of cards and asks for further pages near the end.
 * InvoiceCardList rebuilds the whole column on each setInputs call, making a card for each row and
 * joining that row to the card's open and menu callbacks. A card itself keeps no invoice, only its
 * widgets and those callbacks. Paging state comes in with the inputs: hasMore and loadingMore
 * decide whether a scroll calls loadMore.
 */
#include "finance/ui/InvoiceCardGrid.h"

#include "core/util/SofiaTime.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceDisplayRows.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace gridTexts {
constexpr TextPair created{"Created: ", "Създадена: "};
} // namespace gridTexts


} // namespace

InvoiceGridCard::InvoiceGridCard(const Invoice& row, Instant now, QList<RowMenuEntry> menu, std::function<void()> onOpen,
    std::function<void(QString key)> onMenu, QWidget* parent)
    : QFrame(parent), m_onOpen(std::move(onOpen))
{
    setObjectName(u"invoiceGridCard"_s);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 8, 12);
    auto* text = new QVBoxLayout;
    QLabel* title = financeLabel(strings(financeSharedTexts::invoice) + row.invoiceNumber, this, "invoiceGridCardTitle");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    text->addWidget(title);
    text->addWidget(financeLabel(row.clientName, this, "invoiceGridCardClient"));
    // A row without a creation time shows its issue date under the same "Created" label.
    const Instant day = row.createdAt.value_or(row.issueDate);
    const QLocale locale(strings.language() == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    text->addWidget(financeLabel(strings(gridTexts::created) + locale.toString(sofiaCalendarDay(day), u"dd MMM yyyy"_s),
        this, "invoiceGridCardCreated"));
    layout->addLayout(text, 1);
    auto* right = new QVBoxLayout;
    QLabel* amount = financeLabel(formatInvoiceTableMoney(row.currency, invoiceGrossAmount(row)), this, "invoiceGridCardAmount");
    amount->setFont(bold);
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    // The chip's colour is worked out from the due date and the now passed in, so it stays as it
    // is until the card is rebuilt.
    right->addWidget(new InvoiceStatusChip(row.status, invoiceCardStatusColour(row.status, row.dueDate, now), this), 0,
        Qt::AlignRight);
    layout->addLayout(right);
    auto* more = new QToolButton(this);
    more->setObjectName(u"invoiceGridCardMenuButton"_s);
    more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurfaceVariant, 20));
    more->setPopupMode(QToolButton::InstantPopup);
    // The dots say that a menu opens; no arrow in the corner.
    more->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto* popup = new QMenu(more);
    popup->setObjectName(u"invoiceGridCardMenu"_s);
    for (const RowMenuEntry& entry : menu) {
        QAction* action = popup->addAction(entry.text);
        action->setObjectName(u"gridMenu_"_s + entry.key);
        if (entry.destructive)
            action->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
        // The key is copied because menu is gone after construction; the card reports only that
        // key and its list adds the invoice.
        connect(action, &QAction::triggered, this, [onMenu, key = entry.key] {
            if (onMenu)
                onMenu(key);
        });
    }
    more->setMenu(popup);
    layout->addWidget(more, 0, Qt::AlignTop);
}

void InvoiceGridCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only for the left button released inside the card, so other buttons or a press dragged
    // away open nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
    QFrame::mouseReleaseEvent(event);
}

InvoiceCardList::InvoiceCardList(Callbacks callbacks, QWidget* parent) : QScrollArea(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(u"invoiceCardGrid"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(this);
    m_column = new QVBoxLayout(body);
    setWidget(body);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
}

void InvoiceCardList::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    // Old cards, progress bar and stretch go first; cardCount() relies on the cards being gone,
    // not just out of the layout.
    clearLayoutNow(m_column);
    for (const Invoice& row : m_inputs.rows) {
        const QList<RowMenuEntry> entries = m_callbacks.menuEntries ? m_callbacks.menuEntries(row) : QList<RowMenuEntry>();
        // The callbacks and the row are captured by value, so a card does not point into m_inputs,
        // which the next call replaces.
        m_column->addWidget(new InvoiceGridCard(row, m_inputs.now, entries,
            [open = m_callbacks.open, row] {
                if (open)
                    open(row);
            },
            [menu = m_callbacks.menu, row](QString key) {
                if (menu)
                    menu(key, row);
            },
            widget()));
    }
    if (m_inputs.loadingMore) {
        auto* progress = new QProgressBar(widget());
        progress->setObjectName(u"invoiceCardGridLoadingMore"_s);
        // Equal bounds of 0 turn the bar into a moving busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(160);
        m_column->addWidget(progress, 0, Qt::AlignHCenter);
    }
    // Added last so that it takes the spare height and a few cards stay together at the top.
    m_column->addStretch(1);
}

int InvoiceCardList::cardCount() const
{
    // The cards are created as direct children of the body, so nested widgets need not be
    // searched.
    return int(widget()->findChildren<InvoiceGridCard*>(Qt::FindDirectChildrenOnly).size());
}

void InvoiceCardList::maybeLoadMore()
{
    // Only a scroll near the end asks, and only when a page is due and none is on its way.
    const QScrollBar* bar = verticalScrollBar();
    // Asks within 200 pixels of the end: with a maximum of 1000, from 800 on. The flags change
    // only in setInputs, so the owner must pass loadingMore there or each further scroll step asks
    // again.
    if (m_inputs.hasMore && !m_inputs.loadingMore && bar->value() >= bar->maximum() - 200 && m_callbacks.loadMore)
        m_callbacks.loadMore();
}

} // namespace quorvane
