/*
 * Builds the tile that runs one contact action and the row that shows one contact value. Both get
 * their behaviour as a std::function from the caller, and an empty function makes a click or tap
 * do nothing. The row tells a tap from a long press with a single-shot timer started on press; the
 * press, timer and release handlers share m_pressed and m_copied to decide between opening and
 * copying.
 */
#include "people/ui/WorkerContactActions.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerViewPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// How long the left button must stay down before the value is copied instead of opened.
constexpr int kLongPressMs = 500;

} // namespace

QuickActionButton::QuickActionButton(char16_t icon, const QString& label, const QColor& color,
    std::function<void()> action, QWidget* parent)
    : QToolButton(parent), m_action(std::move(action))
{
    const AppTheme& theme = themeOf(parent);
    // Tests m_action, not the action parameter, which was moved from in the initializer list and
    // can no longer tell whether an action was given.
    const QColor ink = m_action ? color : withAlpha(theme.scheme.onSurface, 0.5);
    const QColor fill = m_action ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIcon(materialIconOf(icon, ink, 22));
    setText(label);
    // A disabled button emits no clicked signal; the test inside the handler covers a click made
    // from code as well.
    setEnabled(static_cast<bool>(m_action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                 "padding: 8px; font-weight: 600; }")
                      .arg(cssColor(fill), cssColor(ink)));
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

ContactActionRow::ContactActionRow(char16_t icon, const QString& label, const QString& value, Form form,
    std::function<void()> open, QWidget* parent)
    : QFrame(parent), m_value(value), m_open(std::move(open))
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // The sheet form shows the label as a caption, while the card form shows only the value, so
    // the tooltip names whichever text the row leads with.
    setToolTip(contactActionToolTip(strings, form == Form::sheet ? label : value));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* glyph = new MaterialIconLabel(icon, 18, this);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    if (form == Form::sheet) {
        auto* caption = plainTextLabel(label, this);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
        column->addWidget(caption);
    }
    auto* text = plainTextLabel(value, this);
    text->setObjectName(QStringLiteral("contactValue"));
    column->addWidget(text);
    layout->addLayout(column, 1);
    auto* chevron = new MaterialIconLabel(materialIcon::chevronRight, 18, this);
    chevron->setColor(theme.palette.neutral400);
    layout->addWidget(chevron);
}

void ContactActionRow::copyValue()
{
    copyContactValue(this, m_value);
}

void ContactActionRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_copied = false;
    // With the row as context object the timer is dropped when the row is destroyed.
    QPointer<ContactActionRow> self(this);
    // Held long enough: the value is copied and the release opens nothing.
    QTimer::singleShot(kLongPressMs, this, [self] {
        if (self && self->m_pressed) {
            self->m_copied = true;
            self->copyValue();
        }
    });
}

void ContactActionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after 200 ms inside the row opens the link; after 700 ms the timer has already set
    // m_copied, so nothing opens. Dragging off the row before letting go cancels the tap.
    const bool tap = m_pressed && !m_copied && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_open)
        m_open();
}

} // namespace quorvane
