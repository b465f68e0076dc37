/*
 * Supplies the widgets and helpers that the traffic-ban views share. The helpers style or clear
 * what the caller passes in and keep no state. The panel header only reports clicks through its
 * signals: it does not change its own arrow, so its owner must answer `toggled` by calling
 * setExpanded().
 */
#include "routing/ui/TrafficBanPanelPieces.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/traffic_bans/TrafficBanViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

void outlineTrafficBanFrame(QFrame* frame, const QString& name)
{
    outlineFrame(frame, name, AppPalette::of(frame).neutral200, 12);
}

void muteTrafficBanLabel(QLabel* label)
{
    // Works on a copy of the label's palette, so only the text colour changes. The colour is fixed
    // at this call, and a later theme change needs another call or a new label.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppPalette::of(label).neutral500);
    label->setPalette(p);
}

QLabel* trafficBanLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

// Only widgets held directly by the layout are deleted. A nested layout goes as an item, but the
// widgets inside it are not reached, so callers should add widgets straight to a layout they mean
// to clear.
void clearTrafficBanLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleted later and not at once, so that a widget still handling an event lives until it
        // is done. Until then it remains a child of its parent beside any replacement.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

TrafficBanPanelHeader::TrafficBanPanelHeader(const QString& title, const QString& subtitle, const QString& openLabel,
    bool expanded, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanPanelHeader"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new MaterialIconLabel(materialIcon::traffic, 28, this);
    icon->setColor(AppPalette::of(this).accent);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = trafficBanLabel(title, QStringLiteral("trafficBanPanelTitle"), this);
    titleLabel->setFont(themeOf(this).font(TextStyleRole::titleMedium));
    // Beside the open button the title takes a second line in a narrow window rather than
    // widening the page.
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = trafficBanLabel(subtitle, QStringLiteral("trafficBanPanelSubtitle"), this);
    subtitleLabel->setWordWrap(true);
    muteTrafficBanLabel(subtitleLabel);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    // Made without a colour or a tooltip, because setExpanded() at the end of the constructor sets
    // both the icon and the tooltip for the starting state.
    m_arrow = iconToolButton(QStringLiteral("trafficBanPanelToggle"), materialIcon::expandMore, QColor(), QString(), this);
    row->addWidget(m_arrow);
    auto* open = variantButton(QStringLiteral("trafficBanPanelOpen"), openLabel, "outlined", this);
    open->setIcon(materialIconOf(materialIcon::openInNew, AppPalette::of(this).accent, 18));
    row->addWidget(open);
    connect(m_arrow, &QToolButton::clicked, this, &TrafficBanPanelHeader::toggled);
    connect(open, &QPushButton::clicked, this, &TrafficBanPanelHeader::openRequested);
    setExpanded(expanded);
}

void TrafficBanPanelHeader::setExpanded(bool expanded)
{
    // The arrow shows what a click will do, not the present state: an expanded panel gets the
    // "less" icon and "Collapse".
    m_arrow->setIcon(materialIconOf(expanded ? materialIcon::expandLess : materialIcon::expandMore, palette().color(QPalette::WindowText), 22));
    m_arrow->setToolTip(AppStrings::of(this)(expanded ? TextPair{"Collapse", "Свиване"} : TextPair{"Expand", "Разгъване"}));
    m_arrow->setProperty("expanded", expanded);
}

void TrafficBanPanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // A click anywhere on the header works like the arrow. The two buttons accept their own left
    // clicks, so the arrow does not toggle twice and the open button does not toggle at all.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggled();
    QWidget::mouseReleaseEvent(event);
}

TrafficBanPanelLoading::TrafficBanPanelLoading(const QString& message, QWidget* parent) : QFrame(parent)
{
    outlineTrafficBanFrame(this, QStringLiteral("trafficBanPanelLoading"));
    auto* column = new QVBoxLayout(this);
    // Equal stretches above and below keep the bar and its text in the middle, however tall the
    // frame is.
    column->addStretch(1);
    column->addWidget(busyBar(QStringLiteral("trafficBanPanelSpinner"), this), 0, Qt::AlignHCenter);
    auto* text = trafficBanLabel(message, QStringLiteral("trafficBanPanelLoadingText"), this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
}

} // namespace quorvane
