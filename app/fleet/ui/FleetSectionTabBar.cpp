#include "fleet/ui/FleetSectionTabBar.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QScrollBar>
#include <QToolButton>

namespace quorvane {

FleetSectionTabBar::FleetSectionTabBar(const QString& objectName, std::function<void(const QVariant&)> onSelected, QWidget* parent)
    : QScrollArea(parent), m_onSelected(std::move(onSelected))
{
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar would cover the tabs' underline; the selected tab is scrolled into view instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget(viewport());
    m_row->setObjectName(objectName + QStringLiteral("Row"));
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(24);
    // The row is as wide as its tabs' whole labels: the theme's least button width let a squeezed
    // layout cut them short. A narrow bar scrolls instead.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_layout->addStretch(1);
    setWidget(m_row);
}

void FleetSectionTabBar::setItems(QList<Item> items)
{
    for (QToolButton* button : m_buttons)
        button->deleteLater();
    m_buttons.clear();
    m_items = std::move(items);
    for (int i = 0; i < m_items.size(); ++i) {
        auto* button = new QToolButton(m_row);
        button->setObjectName(objectName() + QString::number(i));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true); // the selected state, for accessibility
        button->setAutoRaise(true);
        button->setMinimumHeight(48);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setText(m_items[i].label);
        connect(button, &QToolButton::clicked, this, [this, i] {
            // The check state follows the selected value only.
            restyle();
            if (m_onSelected && i < m_items.size())
                m_onSelected(m_items[i].value);
        });
        m_layout->insertWidget(i, button);
        m_buttons.append(button);
    }
    restyle();
}

void FleetSectionTabBar::setSelected(const QVariant& value)
{
    m_selected = value;
    restyle();
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_items[i].value == m_selected)
            ensureWidgetVisible(m_buttons[i], 0, 0);
    }
}

bool FleetSectionTabBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool filtered = QScrollArea::eventFilter(watched, event);
    // New tabs are shown a turn after they join the row, so its height comes after the bar's
    // parent laid the bar out at the empty row's height.
    if (watched == m_row && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (QLayout* around = parentWidget() ? parentWidget()->layout() : nullptr)
            around->activate();
    }
    return filtered;
}

QSize FleetSectionTabBar::sizeHint() const
{
    // The row's height and the bar's border; scrolling sideways keeps the bar one row high.
    return QSize(QScrollArea::sizeHint().width(), m_row->sizeHint().height() + 1);
}

void FleetSectionTabBar::restyle()
{
    const AppTheme& theme = themeOf(this);
    const QColor primary = theme.scheme.primary;
    const QColor muted = theme.scheme.onSurfaceVariant;
    setStyleSheet(QStringLiteral("#%1 { border: none; border-bottom: 1px solid %2; background: transparent; }")
                      .arg(objectName(), cssColor(theme.scheme.outlineVariant)));
    m_row->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(m_row->objectName()));
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton* button = m_buttons[i];
        const bool selected = m_items[i].value == m_selected;
        button->setChecked(selected);
        const QColor color = selected ? primary : muted;
        // A choice without an icon (0) shows its label alone.
        button->setIcon(m_items[i].icon ? materialIconOf(m_items[i].icon, color, 18) : QIcon());
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none; border-radius: 0;"
                                             " border-bottom: 2px solid %2; padding: 0 2px; font-weight: %3; }")
                                  .arg(cssColor(color), selected ? cssColor(primary) : QStringLiteral("transparent"),
                                      selected ? QStringLiteral("600") : QStringLiteral("normal")));
    }
}

void FleetSectionTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        restyle();
    QScrollArea::changeEvent(event);
}

} // namespace quorvane
