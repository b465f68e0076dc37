#include "fleet/ui/FleetSectionTabBar.h"

#include "core/runtime/MaterialIconCodes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace quorvane {

namespace {

// The width of each end's arrow while the row does not fit.
constexpr int scrollButtonWidth = 32;

QToolButton* scrollButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    // The tabs keep the keyboard; the arrows only mirror what sideways scrolling does.
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

} // namespace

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
    m_back = scrollButton(objectName + QStringLiteral("Back"), this);
    m_forward = scrollButton(objectName + QStringLiteral("Forward"), this);
    connect(m_back, &QToolButton::clicked, this, [this] { scrollToNextHidden(false); });
    connect(m_forward, &QToolButton::clicked, this, [this] { scrollToNextHidden(true); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeScrollButtons(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeScrollButtons(); });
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

void FleetSectionTabBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeScrollButtons();
}

void FleetSectionTabBar::placeScrollButtons()
{
    // Whether the row fits is judged on the whole bar, not on the viewport the arrows narrow, so
    // that showing them never decides again that they are needed.
    const QRect inside = contentsRect();
    const bool overflows = m_row->sizeHint().width() > inside.width();
    const int side = overflows ? scrollButtonWidth : 0;
    if (viewportMargins() != QMargins(side, 0, side, 0))
        setViewportMargins(side, 0, side, 0);
    m_back->setVisible(overflows);
    m_forward->setVisible(overflows);
    if (overflows) {
        m_back->setGeometry(inside.left(), inside.top(), side, inside.height());
        m_forward->setGeometry(inside.right() - side + 1, inside.top(), side, inside.height());
    }
    const QScrollBar* bar = horizontalScrollBar();
    m_back->setEnabled(bar->value() > bar->minimum());
    m_forward->setEnabled(bar->value() < bar->maximum());
}

void FleetSectionTabBar::scrollToNextHidden(bool forward)
{
    // One tab at a time, whole: the first one cut by the edge the arrow points to.
    const int left = horizontalScrollBar()->value();
    const int right = left + viewport()->width();
    QToolButton* next = nullptr;
    for (QToolButton* button : m_buttons) {
        const QRect place = button->geometry();
        if (forward && place.right() >= right) {
            next = button;
            break;
        }
        if (!forward && place.left() < left)
            next = button;
    }
    if (next)
        ensureWidgetVisible(next, 0, 0);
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
    m_back->setIcon(materialIconOf(materialIcon::chevronLeft, muted, 20));
    m_forward->setIcon(materialIconOf(materialIcon::chevronRight, muted, 20));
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
