#pragma once

// An invoice as a card of the list on narrow screens, and the sheet of its actions.

#ifndef Q_MOC_RUN
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/InvoiceListDisplay.h"
#endif

#include <QElapsedTimer>
#include <QFrame>
#include <QWidget>
#include <functional>

namespace quorvane {

// A card of the compact list: kind and number, client, amount with the due label, status chip.
class InvoiceListCard : public QFrame {
    Q_OBJECT
public:
    InvoiceListCard(const Invoice& row, std::optional<Instant> dueDate, bool showDueLabel, Instant now,
        std::function<void()> onOpen, QWidget* parent = nullptr);
    // A press held for half a second (or a context menu) opens the row's actions instead.
    void setOnShowActions(std::function<void()> onShowActions) { m_onShowActions = std::move(onShowActions); }
    // A tap on the status chip runs this with the chip's bottom-left corner in window coordinates
    // (the status menu opens there) instead of opening the row; none: the chip opens the row too.
    void setOnStatusTapped(std::function<void(QPoint)> onStatusTapped) { m_onStatusTapped = std::move(onStatusTapped); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> m_onOpen;
    std::function<void()> m_onShowActions;
    std::function<void(QPoint)> m_onStatusTapped;
    QWidget* m_statusChip = nullptr;
    QElapsedTimer m_pressed; // running while the left button is down
};

// The compact list's sheet of a row: a header card (client, amount, status) and one tile per
// entry; a tile ends the sheet with its key.
class InvoiceActionsSheet : public QWidget {
    Q_OBJECT
public:
    InvoiceActionsSheet(const Invoice& row, const QColor& statusColour, const QList<RowMenuEntry>& entries,
        QWidget* parent = nullptr);
};

} // namespace quorvane
