/*
 * Builds a popup menu of status chips and passes a changed choice to a callback. A released click
 * on a chip triggers that chip's action, which stores its status in a shared slot, and then closes
 * the menu. The hide handler compares the slot with the current status and queues the callback.
 * The trigger has to come before the close, because the slot is read while the menu hides.
 */
#include "finance/ui/InvoiceStatusMenu.h"

#include "finance/lists/InvoiceListDisplay.h"
#include "finance/ui/InvoiceListWidgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A chip item takes the click itself: the menu does not trigger actions drawn by widgets.
class StatusItem : public QWidget {
public:
    StatusItem(QAction* action, QMenu* menu) : QWidget(menu), m_action(action), m_menu(menu)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QWidget::mouseReleaseEvent(event);
        m_action->trigger();
        m_menu->close();
    }

private:
    QAction* m_action;
    QMenu* m_menu;
};

} // namespace

QPoint invoiceStatusMenuPosition(QPoint cellBottomLeft, int windowWidth)
{
    // In a window 1000 wide, a cell at x 800 keeps its place because 800 + 180 is 980; at 801 the
    // menu moves to 621.
    if (cellBottomLeft.x() + kInvoiceStatusMenuWidth <= windowWidth - 20)
        return cellBottomLeft;
    return {cellBottomLeft.x() - kInvoiceStatusMenuWidth, cellBottomLeft.y()};
}

InvoiceStatusCellMetrics invoiceStatusCellMetrics(double zoom)
{
    InvoiceStatusCellMetrics metrics;
    // Rounded to whole pixels: zoom 1.1 turns 12 into 13 (13.2) and 16 into 18 (17.6).
    metrics.dot = int(std::lround(12 * zoom));
    metrics.arrow = int(std::lround(16 * zoom));
    // The label keeps its size; the table's zoomed font scales the text.
    return metrics;
}

QPointer<QMenu> showInvoiceStatusMenu(QWidget* anchor, QPoint cellBottomLeft, InvoiceStatus current,
    std::function<void(InvoiceStatus)> chosen)
{
    QWidget* window = anchor->window();
    auto* menu = new QMenu(anchor);
    menu->setObjectName(u"invoiceStatusMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(kInvoiceStatusMenuWidth);
    // Told after the menu closed, so whatever the change opens is not opened from inside its popup.
    auto picked = std::make_shared<std::optional<InvoiceStatus>>();
    for (const InvoiceStatus status : enumValues<InvoiceStatus>()) {
        auto* action = new QWidgetAction(menu);
        action->setObjectName(u"statusMenu_"_s + enumName(status));
        auto* item = new StatusItem(action, menu);
        item->setFixedHeight(48);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(12, 0, 12, 0);
        row->addWidget(new InvoiceStatusChip(status, invoiceStatusColour(status), item));
        row->addStretch(1);
        action->setDefaultWidget(item);
        QObject::connect(action, &QAction::triggered, menu, [picked, status] { *picked = status; });
        menu->addAction(action);
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [picked, current, chosen = std::move(chosen), menu] {
        // Still empty when the menu was dismissed without a click on a chip.
        const std::optional<InvoiceStatus> status = *picked;
        if (!status || *status == current || !chosen)
            return;
        // Queued on the menu's parent, the anchor, because the menu deletes itself on closing; if
        // the anchor is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(menu->parent(), [chosen, status] { chosen(*status); }, Qt::QueuedConnection);
    });
    const QPoint topLeft = invoiceStatusMenuPosition(cellBottomLeft, window->width());
    menu->popup(window->mapToGlobal(topLeft));
    return menu;
}

} // namespace quorvane
