/*
 * Builds two small display widgets wholly in their constructors, using the panel's shared label,
 * button and outline helpers. Both take finished texts and keep no pointer to their children, so a
 * new language or new data means building a new widget. The error box decides nothing itself: its
 * two buttons only raise retryRequested and openRequested, and the owner connects to those.
 */
#include "routing/ui/TrafficBanPanelStates.h"

#include "core/shell/AppPalette.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "routing/traffic_bans/TrafficBanViews.h"
#include "routing/ui/TrafficBanPanelPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

TrafficBanStatusLine::TrafficBanStatusLine(const QString& updatedText, const std::optional<QString>& cachedLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanStatusLine"));
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIconLabel(materialIcon::cloudDone, 18, this);
    icon->setColor(AppPalette::of(this).success);
    flow->addWidget(icon);
    flow->addWidget(trafficBanLabel(updatedText, QStringLiteral("trafficBanUpdated"), this));
    // No label means no badge at all, leaving just the icon and the update text.
    if (cachedLabel) {
        auto* badge = trafficBanLabel(*cachedLabel, QStringLiteral("trafficBanCachedBadge"), this);
        const AppPalette& p = AppPalette::of(this);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }")
                                 .arg(cssColor(p.warningTint), cssColor(p.warning)));
        flow->addWidget(badge);
    }
}

TrafficBanPanelError::TrafficBanPanelError(const QString& message, const QString& details, const QString& retryLabel,
    const QString& openLabel, QWidget* parent)
    : QFrame(parent)
{
    outlineTrafficBanFrame(this, QStringLiteral("trafficBanPanelError"));
    auto* column = new QVBoxLayout(this);
    // Equal stretches here and after the buttons keep the content in the middle of whatever height
    // the box is given.
    column->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 32, this);
    icon->setColor(themeOf(this).scheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = trafficBanLabel(message, QStringLiteral("trafficBanPanelErrorText"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* detail = trafficBanLabel(details, QStringLiteral("trafficBanPanelErrorDetails"), this);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    muteTrafficBanLabel(detail);
    // A hidden widget takes no room in the layout, so empty details leave no gap between the
    // message and the buttons.
    detail->setVisible(!details.isEmpty());
    column->addWidget(detail);
    // Has no parent until addLayout below hands it to the column; the buttons in it already belong
    // to the box.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* retry = variantButton(QStringLiteral("trafficBanPanelRetry"), retryLabel, "filled", this);
    auto* open = variantButton(QStringLiteral("trafficBanPanelErrorOpen"), openLabel, "outlined", this);
    buttons->addWidget(retry);
    buttons->addWidget(open);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &TrafficBanPanelError::retryRequested);
    connect(open, &QPushButton::clicked, this, &TrafficBanPanelError::openRequested);
}

} // namespace quorvane
