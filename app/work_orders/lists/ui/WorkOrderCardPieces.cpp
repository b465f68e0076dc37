/*
 * Builds the parts of a work-order card: a title flow with status and PDF mark, a header with the
 * expand arrow, the stacked body and the swipe wrapper. The header reports a press on the arrow
 * but does not change its own state; expanding takes a header and body built again with the other
 * flag. The two functions take over the widgets passed to them, by putting them under a new parent
 * or by deleting them.
 */
#include "work_orders/lists/ui/WorkOrderCardPieces.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ListCard.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/api/WorkOrderDetailTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {


WorkOrderCardTitle::WorkOrderCardTitle(const QString& title, const QString& status, bool hasPdf, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"workOrderCardTitle"_s);
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(title, this);
    text->setObjectName(u"workOrderCardTitleText"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setWeight(QFont::Bold);
    text->setFont(bold);
    // Caps the wrapped title at four lines: with a line spacing of 17 px the limit is 17 * 4 + 2 =
    // 70 px. The bold font is set before, as the height is measured from the label's font at this
    // point and not again later.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 4 + 2);
    flow->addWidget(text);
    auto* badge = new TripStatusChip(tripStatusFromText(status), this);
    badge->setObjectName(u"workOrderCardStatus"_s);
    flow->addWidget(badge);
    if (hasPdf) {
        auto* pdf = plainTextLabel(this);
        pdf->setObjectName(u"workOrderCardPdf"_s);
        // A fixed red that does not follow the theme, so this mark needs no redraw on a palette
        // change, unlike the expand arrow.
        pdf->setPixmap(materialIconOf(materialIcon::pictureAsPdf, QColor(0xD3, 0x2F, 0x2F), 16).pixmap(16, 16));
        pdf->setToolTip(AppStrings::of(this)(commonTexts::exportPdf));
        flow->addWidget(pdf);
    }
}

WorkOrderCardHeader::WorkOrderCardHeader(bool expanded, std::function<void()> onToggleExpanded, const QString& title,
    const QString& status, bool hasPdf, QWidget* parent)
    : QWidget(parent), m_expanded(expanded)
{
    setObjectName(u"workOrderCardHeader"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The title level with the arrow: over the arrow's 48 px the title's line stood at the top and
    // the arrow a line below it, as if on a row of its own.
    row->addWidget(new WorkOrderCardTitle(title, status, hasPdf, this), 1, Qt::AlignVCenter);
    m_expand = new QToolButton(this);
    m_expand->setObjectName(u"workOrderCardExpand"_s);
    m_expand->setAutoRaise(true);
    fixToolButtonSize(m_expand, QSize(48, 48));
    // Needs m_expand and m_expanded in place; changeEvent calls it again when the palette changes.
    paintExpandIcon();
    m_expand->setToolTip(AppStrings::of(this)(expanded ? commonTexts::collapse : commonTexts::expand));
    // The callback may be empty, and a press then does nothing. The arrow and tooltip keep the
    // state given at construction.
    connect(m_expand, &QToolButton::clicked, this, [onToggleExpanded] {
        if (onToggleExpanded)
            onToggleExpanded();
    });
    row->addWidget(m_expand, 0, Qt::AlignVCenter);
}

void WorkOrderCardHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintExpandIcon();
    QWidget::changeEvent(event);
}

// In the muted colour of the theme in force: drawn once, the arrow kept the light theme's grey,
// all but lost on the dark card after a switch of theme.
void WorkOrderCardHeader::paintExpandIcon()
{
    m_expand->setIcon(materialIconOf(m_expanded ? materialIcon::expandLess : materialIcon::expandMore,
        themeOf(this).scheme.onSurfaceVariant, 24));
}

QWidget* workOrderCardBody(bool expanded, QWidget* header, QWidget* summary, QWidget* routeTimeline, QWidget* stopProgress,
    QWidget* details, QWidget* parent)
{
    auto* body = new QWidget(parent);
    body->setObjectName(u"workOrderCardBody"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The fixed order of this list is the order on the card. A null block is skipped and leaves no
    // double gap, since the layout spaces just the blocks it holds.
    for (QWidget* block : {header, summary, routeTimeline, stopProgress}) {
        if (block)
            column->addWidget(block);
    }
    if (details) {
        // Collapsed, the details are not hidden but deleted once control returns to the event
        // loop. The caller must not keep the pointer after passing `expanded` as false.
        if (expanded)
            column->addWidget(details);
        else
            details->deleteLater();
    }
    return body;
}

QWidget* swipeToDeleteWorkOrderCard(const Trip& trip, QWidget* card, std::function<void()> onDelete, QWidget* parent)
{
    // Without a delete action there is no swipe wrapper, so the returned widget is the card itself
    // and does not carry the work_order_ name set below.
    if (!onDelete) {
        card->setParent(parent);
        return card;
    }
    SwipeActions::Actions actions;
    actions.onDelete = std::move(onDelete);
    // The number is copied out because the question is asked at some later swipe, when the `trip`
    // reference may no longer be valid.
    actions.confirm = [number = trip.tripNumber](QWidget* context) { return confirmWorkOrderCardDelete(context, number); };
    auto* swipe = new SwipeActions(card, std::move(actions), parent);
    swipe->setObjectName(u"work_order_"_s + trip.id);
    return swipe;
}

} // namespace quorvane
