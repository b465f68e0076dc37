/*
 * Builds the pieces of the vehicle views from plain Qt widgets: a base frame that empties and
 * refills its column, a frame that reports taps, and free functions that put together cards,
 * headers, badges, rows and buttons. Theme colours are read while a widget is being built and stay
 * as they were, so a new theme is shown by building again, which the base frame does on a change
 * of theme, language or parent. The larger tiles rest on text(), styleText() and icon(). Their
 * order matters: styleText() has to run before limitLines() or any measuring, because sizes depend
 * on the font already set.
 */
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// The column starts empty. build() is pure virtual and cannot be reached from this constructor, so
// a derived class has to call rebuild() itself once its own fields are set.
GpsRebuildingView::GpsRebuildingView(QWidget* parent) : QFrame(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// Looked up on each call and not kept, so a build after a move to another window draws with the
// theme found there.
const AppTheme& GpsRebuildingView::theme() const
{
    return themeOf(this);
}

void GpsRebuildingView::rebuild()
{
    // A change event that arrives while build() is still running ends here; a nested rebuild would
    // empty the column that the outer one is filling.
    if (m_building)
        return;
    m_building = true;
    // The old widgets leave the column now but can remain children of the view for a while, so a
    // search by object name may meet both generations.
    clearLayoutLater(m_column);
    build();
    m_building = false;
}

void GpsRebuildingView::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A view built before it joined its window reads that window's language and theme once there.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        rebuild();
}

GpsTapArea::GpsTapArea(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void GpsTapArea::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Qt delivers the release to the widget that was pressed even when the pointer has since left
    // it, so the position is tested: dragging off the frame before letting go cancels the tap. The
    // signal comes last, and nothing here touches the frame after its slots have run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace gpsTiles {

QLabel* text(const QString& value, QWidget* parent, const QString& name)
{
    QLabel* label = plainTextLabel(value, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    // Wrapping is the default; tiles that need a single line, such as chips and badge titles,
    // switch it off after the call.
    label->setWordWrap(true);
    return label;
}

void styleText(QLabel* label, int pixelSize, int weight, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    // The default colour is an invalid QColor, which leaves the palette alone, so the label keeps
    // the text colour it inherits.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

// Caps the height using the font of the moment: with a line spacing of 17, two lines give 17 * 2 +
// 2 = 36 pixels. Cap and tooltip are both taken once, so a later change of font or text needs
// another call.
void limitLines(QLabel* label, int lines)
{
    const QFontMetrics metrics(label->font());
    label->setMaximumHeight(metrics.lineSpacing() * lines + 2);
    label->setToolTip(label->text());
}

QWidget* icon(char16_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* view = new MaterialIconLabel(glyph, size, parent);
    view->setColor(color);
    return view;
}

QColor muted(const AppTheme& theme)
{
    return theme.scheme.onSurfaceVariant;
}

QFrame* sectionCard(QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(key.isEmpty() ? u"gpsPanelSectionCard"_s : key);
    // The object name serves as the id in the selector, so it must be set first and be a valid
    // style sheet identifier. A bare QFrame rule would also match the labels inside, since QLabel
    // is a QFrame, and draw a border round each of them.
    card->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 6px; }"_s.arg(card->objectName(),
        cssColor(withAlpha(theme.scheme.primary, 0.04)), cssColor(withAlpha(theme.scheme.outlineVariant, 0.7))));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    return card;
}

// The cast holds for frames made by sectionCard(), which installs a QVBoxLayout. A frame without a
// layout gives null, and one with another kind of layout must not be passed.
QVBoxLayout* cardColumn(QFrame* card)
{
    return static_cast<QVBoxLayout*>(card->layout());
}

// The trailing view may be null; otherwise the row becomes its parent and deletes it. The title
// takes all spare width, which pushes the trailing view to the right edge, and it wraps only in
// the wide form.
QWidget* sectionHeader(char16_t glyph, const QString& title, QWidget* trailing, bool wide, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    if (!key.isEmpty())
        row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(icon(glyph, 18, theme.scheme.primary, row));
    QLabel* label = text(title, row, u"gpsPanelSectionTitle"_s);
    label->setWordWrap(wide);
    styleText(label, wide ? 16 : 14, wide ? QFont::DemiBold : QFont::Bold);
    layout->addWidget(label, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

QWidget* badgeHeader(char16_t glyph, const QString& title, QWidget* badgeView, bool wide, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* host = new QWidget(parent);
    QLayout* flow = wrapRow(host, 6);
    flow->addWidget(icon(glyph, 18, theme.scheme.primary, host));
    QLabel* label = text(title, host, u"gpsPanelSectionTitle"_s);
    // The flow moves whole items to the next line, so the title stays in one piece and the badge
    // is what drops below it.
    label->setWordWrap(false);
    styleText(label, wide ? 16 : 14, wide ? QFont::DemiBold : QFont::Bold);
    flow->addWidget(label);
    if (badgeView) {
        badgeView->setParent(host);
        flow->addWidget(badgeView);
    }
    return host;
}

QWidget* badge(const QString& label, const QColor& color, std::optional<char16_t> glyph, QWidget* parent, const QString& key)
{
    // These values feed both the layout and the room worked out for the text, which keeps the two
    // in step when one is changed.
    constexpr int widest = 220;
    constexpr int sideMargin = 8;
    constexpr int iconSize = 14;
    constexpr int spacing = 4;
    auto* pill = new QFrame(parent);
    pill->setObjectName(key.isEmpty() ? u"gpsPanelBadge"_s : key);
    pill->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 10px; }"_s.arg(pill->objectName(), cssColor(withAlpha(color, 0.14))));
    pill->setMaximumWidth(widest);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(sideMargin, 2, sideMargin, 2);
    layout->setSpacing(spacing);
    if (glyph)
        layout->addWidget(icon(*glyph, iconSize, color, pill));
    QLabel* textLabel = text(label, pill, u"gpsPanelBadgeText"_s);
    textLabel->setWordWrap(false);
    styleText(textLabel, 12, QFont::Bold, color);
    // A text wider than the pill's room wraps inside it, the pill keeping to its width: one line
    // cut to that width lost its last letters.
    const int room = widest - 2 * sideMargin - (glyph ? iconSize + spacing : 0);
    // With an icon the room is 220 - 16 - 18 = 186, without one 204. The hint is read after
    // styleText() because it depends on the bold 12 pixel font. The minimum width makes a wrapped
    // text use the whole room, which with margins and icon adds up to 220 again.
    if (textLabel->sizeHint().width() > room) {
        textLabel->setWordWrap(true);
        textLabel->setMinimumWidth(room);
    }
    layout->addWidget(textLabel);
    return pill;
}

QWidget* infoLine(char16_t glyph, const QString& caption, const QString& value, bool wide, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    if (!key.isEmpty())
        row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    // Aligned to the top so that the icon stays beside the caption when the value runs over
    // several lines.
    layout->addWidget(icon(glyph, 16, muted(theme), row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    QLabel* captionLabel = text(caption, row, u"gpsPanelInfoCaption"_s);
    styleText(captionLabel, wide ? 14 : 12, QFont::DemiBold, muted(theme));
    QLabel* valueLabel = text(value, row, u"gpsPanelInfoValue"_s);
    styleText(valueLabel, 14, QFont::Bold);
    if (!wide) {
        limitLines(captionLabel, 1);
        limitLines(valueLabel, 2);
    }
    texts->addWidget(captionLabel);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    return row;
}

// Neither text wraps or is capped, so a long value widens the chip. The colon is added here;
// callers pass the label without it.
QWidget* infoChip(char16_t glyph, const QString& label, const QString& value, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* chip = new QFrame(parent);
    chip->setObjectName(u"gpsPanelInfoChip"_s);
    chip->setStyleSheet(u"QFrame#gpsPanelInfoChip { background: %1; border-radius: 6px; }"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.06))));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(icon(glyph, 14, muted(theme), chip));
    QLabel* labelView = text(label + u": "_s, chip, u"gpsPanelInfoChipLabel"_s);
    labelView->setWordWrap(false);
    styleText(labelView, 12, QFont::DemiBold, muted(theme));
    layout->addWidget(labelView);
    QLabel* valueView = text(value, chip, u"gpsPanelInfoChipValue"_s);
    valueView->setWordWrap(false);
    styleText(valueView, 12, QFont::Bold);
    layout->addWidget(valueView);
    return chip;
}

QWidget* telemetryRow(const QString& label, const QString& value, bool wide, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(key.isEmpty() ? u"gpsTelemetryRow"_s : key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(8);
    QLabel* labelView = text(label, row, u"gpsTelemetryRowLabel"_s);
    styleText(labelView, wide ? 14 : 12, QFont::DemiBold, muted(theme));
    labelView->setToolTip(label);
    if (!wide)
        limitLines(labelView, 2);
    // The stretch factors split what the gap leaves: a row 188 wide gives 100 to the label and 80
    // to the value, as far as their minimum widths allow. With an empty value no second label
    // exists, and this one takes the full width.
    layout->addWidget(labelView, 5);
    if (!value.isEmpty()) {
        QLabel* valueView = text(value, row, u"gpsTelemetryRowValue"_s);
        valueView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        styleText(valueView, wide ? 14 : 12, QFont::Bold);
        valueView->setToolTip(value);
        if (!wide)
            limitLines(valueView, 1);
        layout->addWidget(valueView, 4);
    }
    return row;
}

QPushButton* actionButton(char16_t glyph, const QString& label, const QString& tooltip, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    QPushButton* button = variantButton(key, label, "outlined", parent);
    button->setIcon(materialIconOf(glyph, theme.scheme.primary, 14));
    // An empty tooltip falls back to the label.
    button->setToolTip(tooltip.isEmpty() ? label : tooltip);
    button->setMinimumSize(30, 28);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    return button;
}

QToolButton* compactIconButton(char16_t glyph, const QString& tooltip, const QString& accessibleName, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    QToolButton* button = iconToolButton(key, glyph, theme.scheme.primary, tooltip, parent);
    button->setIconSize(QSize(16, 16));
    fixToolButtonSize(button, QSize(28, 28));
    // The button shows an icon alone, so the name for screen readers is passed separately from the
    // tooltip.
    button->setAccessibleName(accessibleName);
    return button;
}

// The host must not have a layout yet, as Qt refuses a second one. Callers add their widgets to
// the returned layout.
QLayout* wrapRow(QWidget* host, int spacing)
{
    auto* flow = new FlowLayout(host, spacing);
    flow->setContentsMargins(0, 0, 0, 0);
    return flow;
}

} // namespace gpsTiles

} // namespace quorvane
