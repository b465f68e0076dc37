/*
 * Builds the compact card of one invoice or note and the sheet of actions for such a row. The card
 * lays out its texts and status chip once from the row it is given and keeps no copy of that row,
 * so a changed document needs a new card. Its mouse handlers then turn one press and release into
 * a single outcome: the status callback, the actions callback or the open callback. The sheet
 * reports the chosen entry by its key and leaves carrying it out to whoever opened the sheet.
 */
#include "finance/ui/InvoiceListCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceListWidgetsParts.h"

#include <QContextMenuEvent>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using invoiceListWidgetsParts::plainLabel;
using invoiceListWidgetsParts::weighted;

} // namespace

InvoiceListCard::InvoiceListCard(const Invoice& row, std::optional<Instant> dueDate, bool showDueLabel, Instant now,
    std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), m_onOpen(std::move(onOpen))
{
    setObjectName(u"invoiceListCard"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // The rule is bound to the object name so that the border and background stay on the card and
    // do not cascade to the labels and chip inside it.
    setStyleSheet(u"#invoiceListCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* text = new QVBoxLayout;
    const bool note = isNoteRow(row);
    // The two branches join differently: a note gets " · " between its kind and number, while an
    // invoice's number follows the shared text directly, with no blank added here.
    QLabel* title = plainLabel(note ? documentKindLabel(row, strings.language()) + u" · "_s + row.invoiceNumber
                                    : strings(financeSharedTexts::invoice) + row.invoiceNumber,
        "invoiceCardTitle", this);
    title->setFont(weighted(title->font(), QFont::Bold));
    text->addWidget(title);
    text->addWidget(plainLabel(row.clientName, "invoiceCardClient", this));
    QString details = formatInvoiceTableMoney(row.currency, invoiceGrossAmount(row));
    // For a note this adds the number of the invoice it refers to, so the line reads amount, " ·
    // ", original number.
    if (const auto original = noteOriginalInvoiceNumber(row))
        details += u" · "_s + *original;
    // The due label needs the caller's permission, a due date and a label for this status. If one
    // of them is missing, the line simply ends after the amount or the original number.
    if (showDueLabel && dueDate)
        if (const auto due = invoiceDueLabel(row.status, *dueDate, now, strings.language()))
            details += u' ' + *due;
    QLabel* detailLabel = plainLabel(details, "invoiceCardDetails", this);
    text->addWidget(detailLabel);
    // The texts take the spare width through their stretch of 1, which leaves the chip at its own
    // size in the top right corner.
    layout->addLayout(text, 1);
    m_statusChip = new InvoiceStatusChip(row.status, dueAwareStatusColor(row.status, dueDate, now), this);
    layout->addWidget(m_statusChip, 0, Qt::AlignTop);
}

void InvoiceListCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed.start();
    QFrame::mousePressEvent(event);
}

// The decision falls on release, not while the button is down, so a long press shows the actions
// when the finger or button lifts. Letting go outside the card cancels the press altogether.
void InvoiceListCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the timer is invalidated below, and guarded by isValid because the elapsed time
    // of a timer that never started is undefined. A release after 499 ms is a tap, one after 500
    // ms is a hold.
    const bool held = m_pressed.isValid() && m_pressed.elapsed() >= 500;
    m_pressed.invalidate();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The chip is a direct child of the card, so its geometry and the event position share the
        // same coordinates. A hold on the chip skips this branch and goes to the actions. Where a
        // callback is not set the chain falls through, so a hold without an actions callback opens
        // the row.
        if (!held && m_onStatusTapped && m_statusChip && m_statusChip->geometry().contains(event->position().toPoint()))
            m_onStatusTapped(m_statusChip->mapTo(window(), m_statusChip->rect().bottomLeft()));
        else if (held && m_onShowActions)
            m_onShowActions();
        else if (m_onOpen)
            m_onOpen();
    }
    QFrame::mouseReleaseEvent(event);
}

void InvoiceListCard::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event stops it from reaching the parent widgets. Without a callback the base
    // class handles it.
    if (m_onShowActions) {
        m_onShowActions();
        event->accept();
        return;
    }
    QFrame::contextMenuEvent(event);
}

InvoiceActionsSheet::InvoiceActionsSheet(const Invoice& row, const QColor& statusColour, const QList<RowMenuEntry>& entries,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"invoiceActionsSheet"_s);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QFrame(this);
    header->setObjectName(u"invoiceActionsSheetHeader"_s);
    header->setFrameShape(QFrame::StyledPanel);
    auto* headerRow = new QHBoxLayout(header);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(row.clientName, "invoiceActionsSheetClient", header));
    QLabel* amount = plainLabel(formatInvoiceTableMoney(row.currency, invoiceGrossAmount(row)), "invoiceActionsSheetAmount", header);
    // Starting from the label's own palette changes the text colour alone and keeps its other
    // roles.
    QPalette primary = amount->palette();
    primary.setColor(QPalette::WindowText, theme.scheme.primary);
    amount->setPalette(primary);
    amount->setFont(weighted(amount->font(), QFont::DemiBold));
    texts->addWidget(amount);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(new InvoiceStatusChip(row.status, statusColour, header), 0, Qt::AlignTop);
    column->addWidget(header);
    for (const RowMenuEntry& entry : entries) {
        auto* tile = new QPushButton(entry.text, this);
        // The entry's key becomes part of the object name, so keys should be distinct within one
        // sheet for a tile to be found by name.
        tile->setObjectName(u"sheetAction_"_s + entry.key);
        tile->setFlat(true);
        tile->setMinimumHeight(44);
        tile->setStyleSheet(u"text-align: left; padding: 8px;"_s);
        if (entry.destructive) {
            QPalette red = tile->palette();
            red.setColor(QPalette::ButtonText, theme.scheme.error);
            tile->setPalette(red);
        }
        // The key is captured by value because the entries belong to the caller and may be gone by
        // the time a tile is clicked.
        connect(tile, &QPushButton::clicked, this, [this, key = entry.key] { finishEnclosingSheet(this, key); });
        column->addWidget(tile);
    }
}

} // namespace quorvane
