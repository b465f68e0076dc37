/*
 * Opens the maintenance alerts card in one of two frames: a dialog over the window, or a child
 * widget that covers the window. Both are a QDialog that deletes itself on closing; `compact`
 * decides the flags, size, header and the route a tapped truck leads to. The tap closes the frame
 * first and then navigates. The two button functions share only the badge's object name, by which
 * the badge is found again when its count changes.
 */
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/FleetMaintenanceAlertsCard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

void openFleetMaintenanceAlerts(QWidget* context, ProviderContainer& account, AppRouter* router, bool compact)
{
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(compact ? QStringLiteral("fleetAlertsPage") : QStringLiteral("fleetAlertsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(fleetSharedTexts::fleetMaintenanceAlerts));
    const QWidget* window = context->window();
    if (compact) {
        // Plain widget flags make the dialog a child drawn inside its parent window. Its geometry
        // is then in the parent's coordinates, hence rect(), which starts at 0,0.
        dialog->setWindowFlags(Qt::Widget);
        dialog->setProperty("inWindow", true);
        dialog->setGeometry(window->rect());
    } else {
        // A window 1000 px high gives 750; one of 300 px gives 240, as three quarters would be
        // only 225.
        dialog->resize(440, std::max(240, int(window->height() * 0.75)));
    }
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(compact ? 4 : 16, 4, 4, 0);
    auto* close = iconToolButton(QStringLiteral("fleetAlertsClose"), materialIcon::close, themeOf(context).scheme.onSurface,
        strings(TextPair{"Close", "Затвори"}), dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    // The page reads like a pushed page: close first, then its title. The dialog has only its
    // close button at the top right; the card below carries the title.
    if (compact) {
        auto* title = plainTextLabel(strings(fleetSharedTexts::fleetMaintenanceAlerts), dialog);
        title->setObjectName(QStringLiteral("fleetAlertsHeading"));
        title->setFont(themeOf(context).font(TextStyleRole::titleLarge));
        title->setWordWrap(true); // a narrow window wraps it rather than widening
        bar->addWidget(close);
        bar->addWidget(title, 1);
    } else {
        bar->addStretch(1);
        bar->addWidget(close);
    }
    layout->addLayout(bar);
    // The tap comes long after this function has returned, when the router or the dialog may be
    // gone. The guarded pointers turn null then, and a null router skips the navigation.
    QPointer<AppRouter> guard(router);
    QPointer<QDialog> host(dialog);
    auto* card = new FleetMaintenanceAlertsCard(account, [host, guard, compact](const Truck& truck) {
        // Closing deletes the dialog through the event loop, not inside this call, so the card and
        // the truck it passes stay valid for the line below.
        if (host)
            host->accept();
        // Truck id 7 gives "/transport/fleet/trucks/7" from the page and the same with
        // "?section=history" from the dialog.
        if (guard)
            guard->push(QStringLiteral("/transport/fleet/trucks/") + truck.id + (compact ? QString() : QStringLiteral("?section=history")));
    }, dialog);
    layout->addWidget(card, 1);
    if (compact) {
        // A child widget paints no background by itself, so the page beneath would show through;
        // raise() puts it above its siblings.
        dialog->setAutoFillBackground(true);
        dialog->show();
        dialog->raise();
    } else {
        // Modal to its window, but returns at once: the outcome arrives through the card's
        // callback.
        dialog->open();
    }
    refreshFromScope(dialog);
}

QToolButton* newFleetAlertsButton(QWidget* parent)
{
    auto* button = compactIconButton(parent, materialIcon::buildCircle, AppStrings::of(parent)(fleetSharedTexts::fleetMaintenanceAlerts), parent);
    button->setObjectName(QStringLiteral("fleetCompactAlerts"));
    // The badge is a child outside any layout, so setFleetAlertsBadge() has to place it by hand.
    auto* badge = plainTextLabel(button);
    badge->setObjectName(QStringLiteral("fleetCompactAlertsBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #F44336; color: white; border-radius: 8px; font-size: 10px; font-weight: 600;"
                                        "padding: 0 4px;"));
    badge->setMinimumSize(16, 16);
    badge->hide();
    return button;
}

// Expects a button from newFleetAlertsButton(); one without the badge is left as it is. The
// tooltip is set on each call too and so follows the language.
void setFleetAlertsBadge(QToolButton* button, int count)
{
    auto* badge = button->findChild<QLabel*>(QStringLiteral("fleetCompactAlertsBadge"));
    if (!badge)
        return;
    badge->setText(QString::number(count));
    badge->adjustSize();
    // The size must be adjusted first, since the position depends on it. A 40 px button with a 16
    // px badge puts it at x 22; a badge wider than the button starts at 0.
    badge->move(std::max(0, button->width() - badge->width() - 2), 2);
    badge->setVisible(count > 0);
    button->setToolTip(AppStrings::of(button)(fleetSharedTexts::fleetMaintenanceAlerts));
}

} // namespace quorvane
