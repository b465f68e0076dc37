/*
 * Builds the framed pieces of the work-order detail: sections that fold, label-and-value rows, and
 * metric tiles set side by side. A section's header button holds the open or closed state, and its
 * toggled signal drives both the body's visibility and the owner's callback. Callers add rows to
 * the section's content layout, and hand finished metric tiles to the row builder, which becomes
 * their parent. Icons and texts come from the shared detail helpers.
 */
#include "work_orders/detail/ui/DetailTiles.h"

#include "core/shell/AppTheme.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/detail/ui/DetailBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

QLabel* iconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    auto* icon = plainTextLabel(parent);
    icon->setPixmap(detailIcon(glyph, color, size).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

} // namespace

DetailSectionTile::DetailSectionTile(const QString& objectName, char16_t icon, const QString& title, bool expanded, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(objectName + u"Header"_qs);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setIcon(detailIcon(icon, theme.scheme.primary, 20));
    m_header->setText(title);
    m_header->setCheckable(true);
    // Set before the signal is connected, so the starting state is not reported as a change. That
    // is why the body's visibility is set by hand further down.
    m_header->setChecked(expanded);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = m_header->font();
    font = enlargedBy(font, 1);
    font.setWeight(QFont::DemiBold);
    m_header->setFont(font);
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(4, 4, 4, 8);
    m_content->setSpacing(8);
    layout->addWidget(m_body);
    m_body->setVisible(expanded);
    // Clicks and setExpanded both arrive here, so the body cannot get out of step with the header.
    // The callback is looked up at each toggle, as it is set only after construction and may be
    // empty.
    connect(m_header, &QToolButton::toggled, this, [this](bool on) {
        m_body->setVisible(on);
        if (m_onToggled)
            m_onToggled(on);
    });
}

bool DetailSectionTile::isExpanded() const
{
    return m_header->isChecked();
}

void DetailSectionTile::setExpanded(bool expanded)
{
    // QToolButton emits toggled only when the state really changes, so asking for the present
    // state does nothing and does not call the owner back.
    m_header->setChecked(expanded);
}

QWidget* detailInfoRow(const QString& objectName, char16_t icon, const QString& label, const QString& value, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(iconLabel(icon, theme.scheme.onSurfaceVariant, 16, row));
    QLabel* name = detailTextLabel(label + u':', row);
    name->setProperty("detail", u"muted"_qs);
    layout->addWidget(name);
    QLabel* shown = detailTextLabel(value, row);
    shown->setObjectName(objectName + u"Value"_qs);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value wraps within the width that the icon and the caption leave over, and the row grows
    // in height with it.
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown, 1);
    return row;
}

DetailMetricTile::DetailMetricTile(const QString& objectName, char16_t icon, const QString& label, const QString& value,
    bool showEditSlot, QToolButton* editButton, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    const AppTheme& theme = themeOf(parent);
    setProperty("detail", u"tile"_qs);
    auto* layout = new QVBoxLayout(this);
    // The edit slot is as tall as the button; the margins shrink so that the value stays in line.
    layout->setContentsMargins(10, showEditSlot ? 2 : 8, showEditSlot ? 2 : 10, 8);
    layout->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(iconLabel(icon, theme.scheme.primary, 16, this));
    // Beside the edit slot a tile of a row of two is narrow: a caption of several words takes a
    // second line, one long word is cut with an ellipsis rather than clipped mid-letter.
    auto* name = new ElidedLabel(label, 2, this);
    name->setObjectName(u"label"_qs);
    name->setProperty("detail", u"muted"_qs);
    top->addWidget(name, 1);
    if (showEditSlot) {
        // The tile becomes the button's parent only when there is an edit slot; without one,
        // `editButton` is neither shown nor taken over.
        if (editButton) {
            editButton->setParent(this);
            fixToolButtonSize(editButton, QSize(44, 44));
            top->addWidget(editButton);
        } else {
            // A tile without a button still gives up the button's 44 px of width, so its caption
            // gets the same room as that of a neighbour with one.
            top->addSpacing(44);
        }
    }
    layout->addLayout(top);
    m_value = detailTextLabel(value, this);
    m_value->setObjectName(u"value"_qs);
    m_value->setProperty("detail", u"w600"_qs);
    m_value->setWordWrap(true);
    layout->addWidget(m_value);
}

QString DetailMetricTile::value() const
{
    // Gives the text as displayed, already formatted, not a number to calculate with.
    return m_value->text();
}

QWidget* detailMetricRow(const QList<QWidget*>& tiles, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The tiles must not be null, and the row takes them over whatever parent they were built
    // with.
    for (QWidget* tile : tiles) {
        tile->setParent(row);
        // Ignoring the width hints lets the equal stretch alone decide: three tiles in a row of
        // 316 px lose two gaps of 8 px and get 100 px each, however long their texts are. The
        // expanding height makes a short tile fill the row.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        layout->addWidget(tile, 1);
    }
    return row;
}

} // namespace quorvane
