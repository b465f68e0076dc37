#pragma once

// The Finance tab's grid of analysis cards as the user arranged them: one or two columns, each
// card in a frame that is dragged onto another to swap the two, with its view and hide menus; the
// banner over the grid while cards are hidden; and the layout dialog that shows, hides and
// switches every card.

#ifndef Q_MOC_RUN
#include "core/shell/AppStrings.h"
#include "insights/finance/FinanceDashboardLayout.h"
#endif

#include <QFrame>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QMimeData;

namespace quorvane {

// The card's content for a variant, or null for a card this tab cannot draw.
using FinanceCardBuilder = std::function<QWidget*(FinanceDashboardCardId, FinanceDashboardCardVariant, QWidget* parent)>;

// One card of the catalogue: its title in the language, its icon, whether it switches between a
// chart and a list.
struct FinanceDashboardCardEntry {
    FinanceDashboardCardId id;
    QString title;
    char16_t icon;
    bool hasViewModes;
};

// The eight cards in declaration order.
QList<FinanceDashboardCardEntry> financeDashboardCardCatalogue(const AppStrings& strings);
FinanceDashboardCardEntry financeDashboardCardEntry(FinanceDashboardCardId id, const AppStrings& strings);

// The card id a drag carries, and back (none for anything else).
QMimeData* financeCardMimeData(FinanceDashboardCardId id);
std::optional<FinanceDashboardCardId> financeCardOfMimeData(const QMimeData* data);

// The grip drawn in every card's drag handle: two short bars on a rounded ground.
class CardDragGrip : public QWidget {
    Q_OBJECT
public:
    explicit CardDragGrip(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A card in the grid: its content, the drag handle near the top-left corner, the view and option
// menus near the top-right one; dropping another card here swaps the two.
class FinanceDashboardCardFrame : public QFrame {
    Q_OBJECT
public:
    FinanceDashboardCardFrame(FinanceDashboardCardEntry entry, FinanceDashboardLayoutStore* store, QWidget* content,
        QWidget* parent = nullptr);

    // Its property "dropHighlighted" is true while a card that may be dropped here hovers over it.

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHighlighted(bool on);
    void paintBorder(double strength);
    void startDrag();
    void placeOverlays();

    FinanceDashboardCardEntry m_entry;
    QPointer<FinanceDashboardLayoutStore> m_store;
    QWidget* m_content;
    CardDragGrip* m_grip;
    QWidget* m_menus;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_highlighted = false;
    QVariantAnimation m_border;
};

} // namespace quorvane
