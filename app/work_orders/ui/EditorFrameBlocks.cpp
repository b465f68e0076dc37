/*
 * Builds the widgets from which the editor's frame and form are put together. The action strip,
 * the split layout and the optional card each remember the state they last applied and have one
 * private function that brings their child widgets in line with it. Setters and events such as a
 * resize, a click or a theme change only update that state and call this function, which does
 * nothing or little when nothing differs. Widgets handed in are reparented, so the block that
 * receives them owns them from then on.
 */
#include "work_orders/ui/EditorFrameBlocks.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {

constexpr TextPair kOptional{"Optional", "Незадължително"};

QLabel* twoLineLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps a label that contains angle brackets or "&lt;" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The cap comes from the font the label has now: a line spacing of 16 gives 34 px. A caller
    // that sets another font afterwards has to set the cap again.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    return label;
}

} // namespace

// Labels of 60 and 90 px need 118 + 148 + 8 = 274 px, and two icon buttons need 96 + 8 = 104 px.
// So a width of 274 or more gives labels, 104 to 273 gives icons, and anything less gives the
// menu.
EditorActionStripMode editorActionStripMode(int availableWidth, const QList<int>& labelWidths)
{
    const int n = int(labelWidths.size());
    // With no actions the gap formula would start at -8, so the empty strip is settled first.
    if (n == 0)
        return EditorActionStripMode::labelled;
    int full = 8 * (n - 1);
    for (int width : labelWidths)
        full += width + 18 + 8 + 32;
    if (availableWidth >= full)
        return EditorActionStripMode::labelled;
    if (availableWidth >= 48 * n + 8 * (n - 1))
        return EditorActionStripMode::icons;
    return EditorActionStripMode::menu;
}

EditorActionStrip::EditorActionStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"work-order-editor-action-strip"_qs);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Both hints are fixed at one square button instead of coming from the layout. The minimum of the
// current row would otherwise hold the strip at that width, and it could never become narrow
// enough to change to icons or the menu.
QSize EditorActionStrip::sizeHint() const
{
    return QSize(48, 48);
}

QSize EditorActionStrip::minimumSizeHint() const
{
    return QSize(48, 48);
}

void EditorActionStrip::setActions(QList<EditorAction> actions)
{
    m_actions = std::move(actions);
    // Clearing m_built forces a new row: rebuild returns early when the mode is unchanged, and the
    // old buttons would stay.
    m_built = false;
    rebuild();
}

void EditorActionStrip::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    // Buttons get their enabled state only when they are created, so a change of the saving state
    // needs a new row as well.
    m_saving = saving;
    m_built = false;
    rebuild();
}

// Measures the label texts themselves, not existing buttons, so the answer is the same whichever
// row is shown now, or when there is none yet.
EditorActionStripMode EditorActionStrip::modeFor(int width) const
{
    QFont labelFont = font();
    labelFont.setWeight(QFont::Medium);
    const QFontMetrics metrics(labelFont);
    QList<int> widths;
    for (const EditorAction& action : m_actions)
        widths.append(int(std::ceil(metrics.horizontalAdvance(action.label))));
    return editorActionStripMode(width, widths);
}

void EditorActionStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The row is replaced after the event has been handled, not in the middle of a layout pass.
    // rebuild reads the width again when it runs, so the latest size counts, and the queued call
    // is dropped if the strip is destroyed first.
    if (modeFor(width()) != m_mode)
        QMetaObject::invokeMethod(this, [this] {
            m_built = false;
            rebuild();
        }, Qt::QueuedConnection);
}

void EditorActionStrip::rebuild()
{
    const EditorActionStripMode mode = modeFor(width());
    if (m_built && mode == m_mode)
        return;
    m_built = true;
    m_mode = mode;
    // An action's callback may lead to setSaving and so to this point while the clicked button is
    // still emitting its signal. The old row is therefore hidden at once, which frees its room in
    // the layout, but deleted only later.
    if (m_row) {
        m_row->hide();
        m_row->deleteLater();
    }
    auto* row = new QWidget(this);
    m_row = row;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The leading stretch takes the spare width and keeps the buttons at the right edge.
    h->addStretch(1);
    const QColor iconColour = themeOf(this).scheme.primary;
    // An outlined 48 px square; the theme's own tool-button padding would make it larger.
    const QString square = u"QToolButton { min-width: 46px; max-width: 46px; min-height: 46px; max-height: 46px; padding: 0; "
                            "border: 1px solid %1; border-radius: 6px; }"_qs.arg(cssColor(themeOf(this).scheme.outlineVariant));
    if (mode == EditorActionStripMode::menu) {
        auto* more = new QToolButton(row);
        more->setObjectName(u"work-order-editor-more"_qs);
        more->setToolTip(AppStrings::of(this)(commonTexts::more));
        more->setIcon(materialIconOf(materialIcon::moreHoriz, iconColour, 18));
        more->setStyleSheet(square);
        // The style's 46 px content plus a 1 px border on each side makes the same 48 px.
        more->setFixedSize(48, 48);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setEnabled(!m_saving);
        auto* menu = new QMenu(more);
        menu->setObjectName(u"work-order-editor-more-menu"_qs);
        for (const EditorAction& action : std::as_const(m_actions)) {
            QAction* item = menu->addAction(materialIconOf(action.icon, iconColour, 18), action.label);
            item->setObjectName(action.objectName);
            item->setToolTip(action.tooltip.isEmpty() ? action.label : action.tooltip);
            item->setEnabled(action.onPressed && !m_saving);
            if (action.onPressed)
                connect(item, &QAction::triggered, this, action.onPressed);
        }
        more->setMenu(menu);
        h->addWidget(more);
    } else {
        for (const EditorAction& action : std::as_const(m_actions)) {
            QAbstractButton* button = nullptr;
            if (mode == EditorActionStripMode::labelled) {
                auto* b = new QPushButton(materialIconOf(action.icon, iconColour, 18), action.label, row);
                b->setProperty("variant", "outlined");
                // In a dialog an auto-default button could be pressed by the Enter key; these must
                // be chosen on purpose.
                b->setAutoDefault(false);
                button = b;
            } else {
                auto* b = new QToolButton(row);
                b->setIcon(materialIconOf(action.icon, iconColour, 18));
                b->setStyleSheet(square);
                b->setFixedSize(48, 48);
                button = b;
            }
            button->setObjectName(action.objectName);
            button->setCursor(Qt::PointingHandCursor);
            // In icon mode the tooltip is the only place where the label can be read, so it falls
            // back to the label.
            button->setToolTip(action.tooltip.isEmpty() ? action.label : action.tooltip);
            button->setEnabled(action.onPressed && !m_saving);
            // An empty std::function throws when it is called, so it is never connected.
            if (action.onPressed)
                connect(button, &QAbstractButton::clicked, this, action.onPressed);
            h->addWidget(button);
        }
    }
    layout()->addWidget(row);
    // A child created under a parent that is already on screen does not appear at once by itself.
    row->show();
}

// `field` must not be null; the block takes it over, and `parent` may be null.
QWidget* editorFieldBlock(const QString& label, const QString& help, QWidget* field, QWidget* parent, const QString& objectName)
{
    auto* block = new QWidget(parent);
    block->setObjectName(objectName);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title = twoLineLabel(label, block);
    title->setObjectName(objectName + u"-label"_qs);
    title->setFont(labelFont(parent ? parent : block));
    // The cap set by twoLineLabel was measured with the earlier font, so it is worked out again
    // for this one.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    // Long labels wrap inside the field's width instead of widening the form.
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    if (!help.isEmpty()) {
        QLabel* line = twoLineLabel(help, block);
        line->setObjectName(objectName + u"-description"_qs);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    }
    field->setParent(block);
    column->addWidget(field);
    return block;
}

// The divider is not part of the box layout: arrange places it by hand, so it takes no room from
// the columns.
EditorSplitLayout::EditorSplitLayout(QWidget* left, QWidget* right, int gap, QWidget* parent)
    : QWidget(parent), m_left(left), m_right(right), m_gap(gap)
{
    setObjectName(u"editor-split-layout"_qs);
    left->setParent(this);
    right->setParent(this);
    m_divider = new QWidget(this);
    m_divider->setObjectName(u"work-order-split-divider"_qs);
    m_divider->setAttribute(Qt::WA_StyledBackground, true);
    m_divider->setStyleSheet(u"background: %1;"_qs.arg(cssColor(withAlpha(themeOf(this).scheme.outline, 0.16))));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(left, 1, Qt::AlignTop);
    m_layout->addWidget(right, 1, Qt::AlignTop);
    m_divider->hide();
    arrange();
}

void EditorSplitLayout::arrange()
{
    const bool side = width() >= 700;
    // A stacked first result equals the initial m_sideBySide, so without m_arranged the spacing
    // would not be set on the first call.
    if (!m_arranged || side != m_sideBySide) {
        m_arranged = true;
        m_sideBySide = side;
        m_layout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(m_gap);
        m_divider->setVisible(side);
        // Laid out now: a picture or a hit test right after the resize must see the new columns.
        m_layout->activate();
    }
    // This runs on each resize, even when the direction stays, because the middle and the height
    // move. At a width of 700 the line is at x = 349; raising it keeps it above the columns.
    if (side) {
        m_divider->setGeometry((width() - 1) / 2, 0, 1, height());
        m_divider->raise();
    }
}

void EditorSplitLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// m_expanded is read from m_setup, since `setup` has been moved from; this relies on m_setup being
// declared first. The initial state is not reported through expandedChanged.
EditorOptionalCard::EditorOptionalCard(Setup setup, QWidget* parent)
    : QFrame(parent), m_setup(std::move(setup)), m_expanded(m_setup.initiallyExpanded)
{
    setObjectName(u"editor-optional-card"_qs);
    setProperty("optionalCard", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    m_header = new QWidget(this);
    m_header->setObjectName(u"editor-optional-card-header"_qs);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = plainTextLabel(m_header);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    QLabel* title = twoLineLabel(m_setup.title, m_header);
    title->setObjectName(u"editor-optional-card-title"_qs);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    titleRow->addWidget(title);
    m_marker = plainTextLabel(m_header);
    m_marker->setObjectName(u"editor-optional-card-marker"_qs);
    titleRow->addWidget(m_marker);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_description = twoLineLabel(m_setup.description, m_header);
    m_description->setObjectName(u"editor-optional-card-description"_qs);
    texts->addWidget(m_description);
    if (m_setup.summary) {
        m_setup.summary->setParent(m_header);
        texts->addWidget(m_setup.summary);
    }
    row->addLayout(texts, 1);
    m_chevron = plainTextLabel(m_header);
    m_chevron->setObjectName(u"editor-optional-card-chevron"_qs);
    row->addWidget(m_chevron, 0, Qt::AlignTop);
    column->addWidget(m_header);
    if (m_setup.content) {
        m_setup.content->setParent(this);
        column->addWidget(m_setup.content);
    }
    restyle();
    refresh();
}

void EditorOptionalCard::restyle()
{
    const AppTheme& theme = themeOf(this);
    // Noted before the style sheet is set, because setting it can raise a palette change at once.
    // changeEvent then finds the same theme and does not enter restyle again.
    m_styledDark = theme.isDark();
    // The property selector limits the border to the card. A bare QFrame rule would also frame the
    // labels inside, as QLabel is a QFrame.
    setStyleSheet(u"QFrame[optionalCard=\"true\"] { border: 1px solid %1; border-radius: 8px; }"_qs.arg(
        cssColor(withAlpha(theme.scheme.outline, 0.3))));
    m_icon->setPixmap(materialIconOf(m_setup.icon, theme.scheme.primary, 18).pixmap(18, 18));
    m_marker->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
}

void EditorOptionalCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    // The card is redrawn before the host is told, so the callback finds it in its new state.
    refresh();
    if (m_setup.expandedChanged)
        m_setup.expandedChanged(expanded);
}

void EditorOptionalCard::setAutoExpand(bool on)
{
    // Only the step from off to on opens the card. If the user closes it while `on` stays true,
    // another call with true leaves it closed; it takes false and then true to open it again.
    if (on && !m_autoExpand && !m_expanded)
        setExpanded(true);
    m_autoExpand = on;
}

void EditorOptionalCard::refresh()
{
    m_marker->setText(AppStrings::of(this)(kOptional));
    // The summary stands in for the description only while the card is closed. Open, or without a
    // summary, the description is shown.
    const bool summary = !m_expanded && m_setup.summary;
    m_description->setVisible(!summary);
    if (m_setup.summary)
        m_setup.summary->setVisible(summary);
    if (m_setup.content)
        m_setup.content->setVisible(m_expanded);
    m_chevron->setPixmap(materialIconOf(m_expanded ? materialIcon::expandLess : materialIcon::expandMore,
        themeOf(this).scheme.onSurfaceVariant, 20).pixmap(20, 20));
    m_chevron->setProperty("expanded", m_expanded);
}

bool EditorOptionalCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that is dragged off the header and released outside it does not toggle the card.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()))
            setExpanded(!m_expanded);
    }
    return QFrame::eventFilter(watched, event);
}

void EditorOptionalCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Only the marker is translated here; title and description came in as finished strings.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    // A switch of theme arrives as a palette change; so does the one the card's own style sheet
    // makes, which must not restyle again.
    if (event->type() == QEvent::PaletteChange && m_styledDark != themeOf(this).isDark()) {
        restyle();
        // The chevron is a pixmap in the old theme's colour, so it has to be drawn again too.
        refresh();
    }
}

} // namespace quorvane
