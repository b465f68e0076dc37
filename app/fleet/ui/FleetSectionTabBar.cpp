#include "fleet/ui/FleetSectionTabBar.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget(viewport());
    m_row->setObjectName(objectName + QStringLiteral("Row"));
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(24);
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
