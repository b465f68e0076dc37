/*
 * Builds the floating list as a child of the input's window and fills it with headers, dividers
 * and clickable rows, all held in one vertical layout that ends in a stretch. Callers empty it,
 * add its entries, then call showUnderAnchor(), which measures the content and so has to come
 * last. Pointer and keyboard share one highlight, m_hovered, which counts rows only and is changed
 * through setHovered(). An event filter on the input and its ancestors keeps the card in place
 * afterwards. The free functions at the end manage a field's overlay pointer and tie the list to
 * the input's focus.
 */
#include "core/ui/SuggestionOverlay.h"

#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// One clickable entry. The overlay tells rows from headers and dividers by a dynamic_cast to this
// type; the class has no Q_OBJECT, so qobject_cast could not do it.
class OverlayRow : public QFrame {
public:
    OverlayRow(SuggestionOverlay::Row row, std::function<void(bool)> hover, QWidget* parent)
        : QFrame(parent), m_row(std::move(row)), m_hover(std::move(hover))
    {
        // Must be set before the first setHighlighted(), whose style sheet selects the row by this
        // name so that the tint stays off the labels inside.
        setObjectName(m_row.objectName.isEmpty() ? u"suggestionRow"_qs : m_row.objectName);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(10);
        m_icon = new QLabel(this);
        layout->addWidget(m_icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new ElidedLabel(m_row.title, m_row.titleLines, this);
        m_title->setObjectName(u"suggestionTitle"_qs);
        texts->addWidget(m_title);
        if (!m_row.subtitle.isEmpty()) {
            m_subtitle = new ElidedLabel(m_row.subtitle, 1, this);
            m_subtitle->setObjectName(u"suggestionSubtitle"_qs);
            texts->addWidget(m_subtitle);
        }
        layout->addLayout(texts, 1);
        if (!m_row.badge.isEmpty()) {
            m_badge = new QLabel(m_row.badge, this);
            m_badge->setObjectName(u"suggestionBadge"_qs);
            m_badge->setTextFormat(Qt::PlainText);
            layout->addWidget(m_badge, 0, Qt::AlignVCenter);
        }
        if (m_row.trailingArrow) {
            m_arrow = new QLabel(this);
            layout->addWidget(m_arrow, 0, Qt::AlignVCenter);
        }
        // Comes last because it paints the icon, title, badge and arrow created above; nothing has
        // a colour or pixmap before it.
        setHighlighted(false);
    }

    void activate()
    {
        if (!m_row.onClick)
            return;
        // The action may clear the overlay and with it this row.
        auto action = m_row.onClick;
        action();
    }

    // Restyles the whole row for one state. The subtitle and badge keep the same colours in both
    // states, while title, icon and arrow switch to the accent. An empty style sheet takes the
    // tint away again.
    void setHighlighted(bool on)
    {
        const ColorScheme& scheme = themeOf(this).scheme;
        const QColor ink = on ? m_row.accent : scheme.onSurface;
        const QColor iconInk = on ? m_row.accent : scheme.onSurfaceVariant;
        setStyleSheet(on ? u"QFrame#%1 { background: %2; border-radius: 8px; }"_qs.arg(
                               objectName(), cssColor(withAlpha(m_row.accent, 0.10)))
                         : QString());
        m_icon->setPixmap(materialIconOf(m_row.glyph, iconInk, 20).pixmap(20, 20));
        m_title->setStyleSheet(u"color: %1; background: transparent;"_qs.arg(cssColor(ink)));
        if (m_subtitle)
            m_subtitle->setStyleSheet(
                u"color: %1; background: transparent; font-size: 12px;"_qs.arg(cssColor(scheme.onSurfaceVariant)));
        if (m_badge)
            m_badge->setStyleSheet(u"color: %1; background: %2; border-radius: 8px; padding: 1px 6px; font-size: 11px;"_qs.arg(
                cssColor(m_row.accent), cssColor(withAlpha(m_row.accent, 0.15))));
        if (m_arrow)
            m_arrow->setPixmap(materialIconOf(materialIcon::arrowForwardIos, on ? m_row.accent : scheme.onSurfaceVariant, 14)
                                   .pixmap(14, 14));
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QFrame::enterEvent(event);
        m_hover(true);
    }
    void leaveEvent(QEvent* event) override
    {
        QFrame::leaveEvent(event);
        m_hover(false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release counts only while still inside the row, so pressing and then dragging off
        // cancels the click. A row without an action leaves the event to the base class.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_row.onClick) {
            activate();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    SuggestionOverlay::Row m_row;
    std::function<void(bool)> m_hover;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_arrow = nullptr;
};

} // namespace

// `anchor` must not be null. The card's parent is the window rather than the input's own page, so
// a scroll area around the input does not clip it, and it is destroyed with the window at the
// latest.
SuggestionOverlay::SuggestionOverlay(QWidget* anchor, int maxHeight)
    : QFrame(anchor->window()), m_anchor(anchor), m_maxHeight(maxHeight)
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(u"suggestionOverlay"_qs);
    const ColorScheme& scheme = themeOf(anchor).scheme;
    setStyleSheet(u"QFrame#suggestionOverlay { background: %1; border: 1px solid %2; border-radius: 12px; }"_qs.arg(
        cssColor(scheme.surface), cssColor(withAlpha(scheme.outline, 0.2))));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(withAlpha(scheme.shadow, 0.3));
    setGraphicsEffect(shadow);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_qs);
    m_content = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 4);
    m_rows->setSpacing(0);
    // This stretch stays the last item: the add methods insert at count() - 1, just before it, and
    // clear() stops when it alone is left. It also takes up spare height that would otherwise
    // spread the rows.
    m_rows->addStretch();
    scroll->setWidget(m_content);
    outer->addWidget(scroll);

    // A widget gets no Move event when only its parent moves, so each ancestor is watched too;
    // scrolling the page, for instance, moves the page and not the input. The loop stops short of
    // the window, which gets its filter separately below.
    for (QWidget* w = anchor; w && w != anchor->window(); w = w->parentWidget())
        w->installEventFilter(this);
    anchor->window()->installEventFilter(this);
    // An explicit hide keeps the card from appearing together with a window that is shown for the
    // first time later.
    hide();
}

// Can run from inside a row's own click, so widgets are hidden now and deleted only once control
// is back in the event loop. The layout items belong to the caller after takeAt() and are deleted
// directly.
void SuggestionOverlay::clear()
{
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_rowCount = 0;
    m_hovered.reset();
}

// `objectName` goes into the style sheet's selector, so it has to be a usable, non-empty name.
// Headers are not counted in m_rowCount.
void SuggestionOverlay::addHeader(char16_t glyph, const QString& text, const QColor& accent, const QString& objectName)
{
    auto* header = new QFrame(m_content);
    header->setObjectName(objectName);
    header->setStyleSheet(u"QFrame#%1 { background: %2; border-bottom: 1px solid %3; }"_qs.arg(
        objectName, cssColor(withAlpha(accent, 0.05)), cssColor(withAlpha(accent, 0.2))));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setPixmap(materialIconOf(glyph, accent, 16).pixmap(16, 16));
    layout->addWidget(icon);
    auto* label = new QLabel(text, header);
    label->setObjectName(u"suggestionHeaderText"_qs);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(u"color: %1; font-weight: 600; font-size: 12px; background: transparent; border: none;"_qs.arg(
        cssColor(accent)));
    layout->addWidget(label, 1);
    m_rows->insertWidget(m_rows->count() - 1, header);
    // The layout ignores hidden widgets, and a child added to a card already on screen starts
    // hidden. Showing it here lets place() count its height at once.
    header->show();
}

// The index counts rows alone: after header, row, divider, row, the two rows have indexes 0 and 1
// although they stand at layout positions 1 and 3.
void SuggestionOverlay::addRow(Row row)
{
    const int index = m_rowCount++;
    // Leaving clears the highlight only if it is still on this row. If the arrow keys moved it
    // from row 1 to row 3, the pointer leaving row 1 does not disturb row 3.
    auto* widget = new OverlayRow(std::move(row), [this, index](bool entered) {
        if (entered)
            setHovered(index);
        else if (m_hovered == index)
            setHovered(std::nullopt);
    }, m_content);
    m_rows->insertWidget(m_rows->count() - 1, widget);
    widget->show();
}

void SuggestionOverlay::addDivider()
{
    auto* line = new QFrame(m_content);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: %1;"_qs.arg(cssColor(withAlpha(themeOf(this).scheme.outline, 0.2))));
    m_rows->insertWidget(m_rows->count() - 1, line);
    line->show();
}

// Walks the layout counting rows only, in step with the indexes given by addRow(). An empty
// optional equals no position, so it turns every row off.
void SuggestionOverlay::setHovered(std::optional<int> index)
{
    if (m_hovered == index)
        return;
    m_hovered = index;
    int position = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = dynamic_cast<OverlayRow*>(m_rows->itemAt(i)->widget())) {
            row->setHighlighted(m_hovered == position);
            ++position;
        }
    }
}

void SuggestionOverlay::highlight(std::optional<int> index)
{
    // An index outside the list clears the highlight instead of being clamped: with 3 rows, 3
    // means none.
    if (index && (*index < 0 || *index >= m_rowCount))
        index.reset();
    setHovered(index);
}

void SuggestionOverlay::moveHighlight(int step)
{
    // Without rows the upper bound below would be -1, and std::clamp needs a range whose ends are
    // in order.
    if (m_rowCount == 0)
        return;
    // With nothing highlighted the start lies just outside the list: of 3 rows, step 1 goes from
    // -1 to 0 and step -1 from 3 to 2. At row 2, step 1 gives 3, clamped back to 2.
    const int from = m_hovered.value_or(step > 0 ? -1 : m_rowCount);
    setHovered(std::clamp(from + step, 0, m_rowCount - 1));
}

bool SuggestionOverlay::activateHighlighted()
{
    if (!m_hovered)
        return false;
    int position = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = dynamic_cast<OverlayRow*>(m_rows->itemAt(i)->widget())) {
            if (position == *m_hovered) {
                row->activate();
                // Returns at once because the action may have emptied the layout being walked.
                // True means a row was highlighted, even if it has no action.
                return true;
            }
            ++position;
        }
    }
    return false;
}

void SuggestionOverlay::place()
{
    if (!m_anchor || !m_anchor->isVisible()) {
        hide();
        return;
    }
    QWidget* window = m_anchor->window();
    const QPoint topLeft = m_anchor->mapTo(window, QPoint(0, m_anchor->height()));
    // Its style sheet's border counts only once polished, which the first showing does after this.
    ensurePolished();
    m_content->adjustSize();
    // The card's border and its layout's margins stand around the rows: a card only as tall as
    // the rows leaves them a scroll bar and cuts the last one.
    const QMargins margins = layout()->contentsMargins();
    // With a 1 px border and 1 px margins this is 2 + 2 = 4, so rows 150 px tall need a card of
    // 154; a maximum of 120 would win, and the rows scroll.
    const int chrome = QFrame::height() - contentsRect().height() + margins.top() + margins.bottom();
    const int height = std::min(m_maxHeight, m_content->sizeHint().height() + chrome);
    setGeometry(topLeft.x(), topLeft.y(), m_anchor->width(), height);
    raise();
}

// The order matters: the overflow is measured from the geometry that place() sets, and the card is
// shown only after the page has scrolled. For a hidden input, place() hides the card and the rest
// does nothing.
void SuggestionOverlay::showUnderAnchor()
{
    place();
    makeRoomBelowAnchor();
    if (m_anchor && m_anchor->isVisible())
        show();
}

void SuggestionOverlay::makeRoomBelowAnchor()
{
    if (!m_anchor || !m_anchor->isVisible())
        return;
    // The card is a child of the window: below the window's bottom edge its rows are cut off and
    // cannot be picked. The page the input stands in is scrolled up far enough for them to show.
    QWidget* window = m_anchor->window();
    // QRect::bottom() is the last row of pixels inside, hence the + 1: a card at y 500, 200 tall,
    // in a window of 640 overflows by 60.
    int overflow = geometry().bottom() + 1 - window->height();
    for (QWidget* w = m_anchor->parentWidget(); w && overflow > 0; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area)
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before + overflow);
        // A scroll bar stops at its maximum, so only the distance really moved is subtracted. If
        // 60 is needed and the inner area can give 25, the next area outward is asked for 35.
        overflow -= bar->value() - before;
    }
    // The input has moved, and the event filter follows it only while the card is visible, which
    // it may not be yet.
    place();
}

bool SuggestionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible())
            place();
        break;
    case QEvent::Hide:
        // When the window itself hides, the card goes and returns with it as its child; an
        // explicit hide would keep it closed after the window comes back.
        if (watched != window())
            hide();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void closeSuggestionOverlay(SuggestionOverlay*& overlay)
{
    if (!overlay)
        return;
    overlay->hide();
    overlay->deleteLater();
    overlay = nullptr;
}

// `input` and `maxHeight` matter only when a list is created; an open one keeps its own anchor and
// height.
SuggestionOverlay* emptySuggestionOverlay(SuggestionOverlay*& overlay, QWidget* input, int maxHeight)
{
    if (!overlay)
        overlay = new SuggestionOverlay(input, maxHeight);
    overlay->clear();
    return overlay;
}

bool followSuggestionFocus(QObject* owner, QWidget* input, QEvent* event, bool listShown,
    const std::function<void()>& show, const std::function<void()>& hide)
{
    if (event->type() == QEvent::FocusIn) {
        // Runs after the focus event has been delivered; with `owner` as context, the call is
        // dropped if the owner is destroyed first.
        QTimer::singleShot(0, owner, show);
    } else if (event->type() == QEvent::FocusOut) {
        QPointer<QWidget> guarded(input);
        // Focus is checked again when the timer fires, so an input that regained it within 200 ms
        // keeps its list. `hide` is captured by copy because the reference may not outlive this
        // call.
        QTimer::singleShot(200, owner, [guarded, hide] {
            if (guarded && !guarded->hasFocus())
                hide();
        });
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && listShown) {
        // Only an Escape that closes a list is used up; otherwise the key goes on, for example to
        // a surrounding dialog.
        hide();
        return true;
    }
    return false;
}

} // namespace quorvane
