/*
 * Builds a work order's card from a copy of its trip and reports taps, long presses and expand
 * requests as signals. The constructor makes three lasting blocks (summary, route, progress) once;
 * setExpanded() then puts them into a new body with a fresh header and, when expanded, a fresh
 * details section. The free functions work out the detail rows and the further stops as plain
 * data, which makeDetails() turns into widgets. The card never expands itself: its owner answers
 * expandToggled by calling setExpanded(). The trip is taken only at construction, so changed data
 * needs a new card.
 */
#include "work_orders/lists/ui/WorkOrderListCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/detail/WorkOrderCardSections.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/lists/ui/WorkOrderCardPieces.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace cardTexts {
constexpr TextPair otherStops{"Other stops", "Други спирки"};
} // namespace cardTexts



// The 18 px dot of a route end: filled green with a check once the stop is done, else a ring.
class RouteDot final : public QWidget {
public:
    RouteDot(bool completed, QColor ring, QWidget* parent) : QWidget(parent), m_completed(completed), m_ring(std::move(ring))
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = themeOf(this);
        if (m_completed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppPalette::of(this).success);
            // The filled dot is 16 px wide, one pixel in from each edge.
            painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
            materialIconOf(materialIcon::check, Qt::white, 12).paint(&painter, QRect(3, 3, 12, 12));
            return;
        }
        painter.setPen(QPen(m_ring, 2));
        painter.setBrush(theme.scheme.surface);
        // The 2 px pen straddles the outline, so this 14 px circle reaches 16 px outside and
        // matches the size of the filled dot.
        painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }

private:
    bool m_completed;
    QColor m_ring;
};

// Plain text format shows names and addresses literally even if they contain something that looks
// like markup. An invalid colour, the default, sets no style sheet, so the label keeps its
// inherited text colour.
QLabel* textLabel(const QString& text, QWidget* parent, bool semiBold = false, const QColor& color = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (semiBold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    if (color.isValid())
        label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    return label;
}

QWidget* chip(char16_t glyph, const QString& text, const QColor& color, QWidget* parent)
{
    auto* box = new QFrame(parent);
    // HexArgb is needed here because the short form of name() drops the alpha, and the 8% tint
    // would turn into the full colour behind text of the same colour.
    box->setStyleSheet(u"QFrame { background: %1; border-radius: 8px; }"_s.arg(withAlpha(color, 0.08).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    auto* icon = plainTextLabel(box);
    icon->setPixmap(materialIconOf(glyph, color, 14).pixmap(14, 14));
    row->addWidget(icon);
    row->addWidget(textLabel(text, box, true, color));
    return box;
}

// A missing value, an empty one and one of spaces alone all count as not filled.
bool cardFilled(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

} // namespace

// The order of the appends is the order on the card: carrier, supplier with its order number,
// truck, trailer, distance, profit. A party name of "-" counts as no party and gets no row, and
// the supplier's order number appears only below a supplier. The truck row is added in every case,
// even with an empty plate.
QList<WorkOrderCardDetailRow> workOrderCardDetailRows(const Trip& trip, const std::optional<QString>& ownCompany, Language language)
{
    QList<WorkOrderCardDetailRow> rows;
    const TripCounterpartyLabels names = tripCounterpartyNames(trip, ownCompany);
    const bool hasFirst = names.primaryName != u"-"_s;
    const bool hasSecond = names.secondaryName != u"-"_s;
    if (hasSecond)
        rows.append({CardDetailKind::carrier, commonTexts::carrier.pick(language), names.secondaryName});
    if (hasFirst) {
        rows.append({CardDetailKind::supplier, workOrderSharedTexts::supplier.pick(language), names.primaryName});
        // The trip's own number wins, and the one in the pricing configuration stands in when the
        // first is blank. A trip number of two spaces with "A-7" in the pricing shows "A-7"; with
        // no pricing either, the row is left out.
        const std::optional<QString> order = cardFilled(trip.supplierOrderNumber) ? trip.supplierOrderNumber
            : trip.pricingConfiguration                                        ? trip.pricingConfiguration->supplierOrderNumber
                                                                               : std::nullopt;
        if (cardFilled(order))
            rows.append({CardDetailKind::supplierOrder, workOrderSharedTexts::supplierOrderNumber.pick(language), order->trimmed()});
    }
    // The divider is wanted only when a party row stands above; otherwise it would come straight
    // after the section's heading.
    rows.append({CardDetailKind::truck, commonTexts::truck.pick(language), trip.truckPlateNumber, hasFirst || hasSecond});
    if (cardFilled(trip.trailerPlateNumber))
        rows.append({CardDetailKind::trailer, commonTexts::trailer.pick(language), *trip.trailerPlateNumber});
    // The distance is held in metres and rounded to whole kilometres, halves away from zero: 12499
    // gives 12 and 12500 gives 13.
    if (trip.totalDistance)
        rows.append({CardDetailKind::distance, commonTexts::distance.pick(language),
            QString::number(std::llround(*trip.totalDistance / 1000.0)) + sharedTexts::km.pick(language)});
    if (const std::optional<QString> shown = workOrderCardProfit(trip))
        rows.append({CardDetailKind::profit, workOrderSharedTexts::profit.pick(language), *shown});
    return rows;
}

// Five further stops give the first three positions and "and 2 more"; exactly three give no extra
// line. The positions index trip.activities, so they are valid only for the trip they were worked
// out from.
WorkOrderCardOtherStops workOrderCardOtherStops(const Trip& trip, Language language)
{
    WorkOrderCardOtherStops other;
    const QList<qsizetype> all = workOrderOtherStops(trip);
    other.shown = all.mid(0, 3);
    if (all.size() > 3) {
        const QString more = QString::number(all.size() - 3);
        other.moreLine = language == Language::english ? u"and "_s + more + u" more"_s : u"и още "_s + more;
    }
    return other;
}

// Reads language, theme and palette once for the lasting blocks, so a later change of these does
// not reach them. The blocks start as plain children of the card and get their place in the layout
// only through the setExpanded(false) at the end, which also needs m_selectionMode and m_selected
// for the header.
WorkOrderListCard::WorkOrderListCard(const Trip& trip, bool selectionMode, bool selected, QWidget* parent) : QFrame(parent), m_trip(trip)
{
    setObjectName(u"workOrderCard-"_s + trip.tripNumber);
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(parent ? parent : this);
    const AppPalette& palette = AppPalette::of(parent ? parent : this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    if (selected)
        setStyleSheet(u"#%1 { border: 2px solid %2; border-radius: 12px; }"_s.arg(objectName(), theme.scheme.primary.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(0);
    m_selectionMode = selectionMode;
    m_selected = selected;

    // Summary.
    m_summary = new QWidget(this);
    auto* summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(8);
    // Without a party line the summary starts with the chips.
    if (const std::optional<QString> party = workOrderCardPartyLine(trip, language))
        summary->addWidget(textLabel(*party, this, true));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor chipColor = palette.neutral600;
    flow->addWidget(chip(materialIcon::localShipping, trip.truckPlateNumber, chipColor, chips));
    // Zero revenue shows no chip, while a negative amount does. The currency falls back to EUR for
    // a trip without a pricing configuration.
    if (const double revenue = tripRevenue(trip); revenue != 0) {
        const QString currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency : u"EUR"_s;
        flow->addWidget(chip(materialIcon::payments, formatDetailMoney(revenue, currency), chipColor, chips));
    }
    summary->addWidget(chips);

    // Route timeline.
    m_route = new QWidget(this);
    auto* route = new QVBoxLayout(m_route);
    route->setContentsMargins(0, 0, 0, 0);
    route->setSpacing(12);
    const std::optional<qsizetype> origin = workOrderOrigin(trip);
    const std::optional<qsizetype> end = workOrderDestination(trip);
    bool hasLoading = false;
    bool hasUnloading = false;
    // The captions depend on whether the trip has such a stop anywhere, not on the type of the end
    // stop itself. A trip made of midpoints alone reads "Start" and "Destination" instead of the
    // loading and unloading captions.
    for (const TripActivity& stop : trip.activities) {
        hasLoading = hasLoading || stop.type == TripActivityType::loading;
        hasUnloading = hasUnloading || stop.type == TripActivityType::unloading;
    }
    // Adds one end of the route. Without a position the place is a dash, the date line is left out
    // and the dot stays a ring. The widgets are created on the card and move into m_route when the
    // finished row is added to its layout.
    const auto point = [&](const std::optional<qsizetype>& at, TextPair label, const QColor& ring, const QString& name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const TripActivity* stop = at ? &trip.activities[*at] : nullptr;
        row->addWidget(new RouteDot(stop && stop->isCompleted, ring, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* caption = textLabel(label.pick(language).toUpper(), this, true, muted);
        QFont small = caption->font();
        small = scaledBy(small, 0.8);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        caption->setFont(small);
        texts->addWidget(caption);
        QLabel* place = textLabel(stop ? shortStopPlace(stop->address) : u"—"_s, this, true);
        place->setObjectName(name);
        texts->addWidget(place);
        if (stop)
            texts->addWidget(textLabel(stopDateLine(*stop, language), this, false, muted));
        row->addLayout(texts, 1);
        route->addLayout(row);
    };
    point(origin, hasLoading ? workOrderSharedTexts::loading : commonTexts::start, theme.scheme.primary, u"workOrderCardOrigin"_s);
    point(end, hasUnloading ? workOrderSharedTexts::unloading : commonTexts::destination, theme.scheme.outline, u"workOrderCardDestination"_s);

    // Stop progress.
    const CardStopProgress progress = workOrderCardProgress(trip, language);
    // One tone colours both the progress text and the bar's filled part; a trip not yet started
    // keeps this initial grey.
    QColor tone = palette.neutral400;
    switch (progress.tone) {
    case CardProgressTone::done:
        tone = palette.success;
        break;
    case CardProgressTone::mostly:
        tone = palette.neutral500;
        break;
    case CardProgressTone::started:
        tone = palette.accentLight;
        break;
    case CardProgressTone::notStarted:
        break;
    }
    m_progress = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(m_progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(12);
    QLabel* progressText = textLabel(progress.text, this, true, tone);
    progressText->setObjectName(u"workOrderCardProgress"_s);
    progressColumn->addWidget(progressText);
    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    // A thousand steps let the bar show tenths of a percent. The cast cuts off the rest, so a
    // ratio of 2/3 becomes 666.
    bar->setRange(0, 1000);
    bar->setValue(int(progress.ratio * 1000));
    bar->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 2px; } QProgressBar::chunk { background: %2; border-radius: 2px; }"_s
                           .arg(palette.neutral200.name(), tone.name()));
    progressColumn->addWidget(bar);
    // Builds the first body, collapsed. It has to stay last, since it lays out the three blocks
    // made above.
    setExpanded(false);
}

// The header takes its expanded state at construction, so each setExpanded() makes a new one, and
// m_expand is set again to point at the live button instead of the one about to be deleted.
QWidget* WorkOrderListCard::makeHeader(bool expanded)
{
    auto* host = new QWidget(this);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    // In selection mode a tick box leads the header.
    if (m_selectionMode) {
        auto* tick = new QCheckBox(host);
        tick->setObjectName(u"workOrderCardTick"_s);
        tick->setChecked(m_selected);
        tick->setAccessibleName(m_trip.tripNumber);
        // The tick box handles its own mouse clicks, so the card's mouse handlers do not see them;
        // this connection makes a click on the box count as a tap on the card. clicked comes from
        // user action and not from setChecked().
        connect(tick, &QCheckBox::clicked, this, &WorkOrderListCard::tapped);
        row->addWidget(tick, 0, Qt::AlignTop);
    }
    // The arrow only raises expandToggled. The PDF mark needs an address that is both present and
    // not empty.
    auto* header = new WorkOrderCardHeader(expanded, [this] { emit expandToggled(); }, m_trip.tripNumber, m_trip.status,
        m_trip.pdfUrl && !m_trip.pdfUrl->isEmpty(), host);
    m_expand = header->expandButton();
    row->addWidget(header, 1);
    return host;
}

// Rebuilds the body on every call, even when the state stays the same, so calling it again while
// expanded refreshes the details with the given company. Collapsing sets m_details to null, which
// is what isExpanded() tests.
void WorkOrderListCard::setExpanded(bool expanded, const std::optional<QString>& ownCompany)
{
    m_details = expanded ? makeDetails(ownCompany) : nullptr;
    // The blocks move into the new body before the old one (with the old header and details) goes.
    QWidget* old = m_body;
    m_body = workOrderCardBody(expanded, makeHeader(expanded), m_summary, m_route, m_progress, m_details, this);
    layout()->addWidget(m_body);
    delete old;
}

// Made afresh on each expansion, so language, theme and company name are those of that moment.
QWidget* WorkOrderListCard::makeDetails(const std::optional<QString>& ownCompany)
{
    const AppTheme& theme = themeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    const Language language = AppStrings::of(this).language();
    const AppPalette& palette = AppPalette::of(this);
    // The member is set before anything is added because the two lambdas below use it as the
    // parent of their widgets.
    m_details = new QWidget(this);
    m_details->setObjectName(u"workOrderCardDetails"_s);
    auto* column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto divider = [&] {
        auto* line = new QFrame(m_details);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.outlineVariant.name()));
        column->addWidget(line);
    };
    const auto heading = [&](TextPair text) {
        QLabel* label = textLabel(text.pick(language), m_details, true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        column->addWidget(label);
    };
    divider();
    heading(commonTexts::details);
    for (const WorkOrderCardDetailRow& row : workOrderCardDetailRows(m_trip, ownCompany, language)) {
        if (row.dividerBefore)
            divider();
        char16_t glyph = materialIcon::business;
        // Each kind has its own case and there is no default, which lets a compiler with switch
        // warnings point out a newly added kind.
        switch (row.kind) {
        case CardDetailKind::carrier: glyph = materialIcon::business; break;
        case CardDetailKind::supplier: glyph = materialIcon::inventory; break;
        case CardDetailKind::supplierOrder: glyph = materialIcon::tag; break;
        case CardDetailKind::truck: glyph = materialIcon::localShipping; break;
        case CardDetailKind::trailer: glyph = materialIcon::localShipping; break;
        case CardDetailKind::distance: glyph = materialIcon::stroller; break;
        case CardDetailKind::profit: glyph = materialIcon::trendingUp; break;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* icon = plainTextLabel(m_details);
        icon->setPixmap(materialIconOf(glyph, muted, 18).pixmap(18, 18));
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* label = textLabel(row.label, m_details, false, muted);
        QFont small = label->font();
        small = scaledBy(small, 0.85);
        label->setFont(small);
        texts->addWidget(label);
        QLabel* value = textLabel(row.value, m_details, true);
        value->setObjectName(u"workOrderCardDetail"_s);
        texts->addWidget(value);
        line->addLayout(texts, 1);
        column->addLayout(line);
    }
    const WorkOrderCardOtherStops other = workOrderCardOtherStops(m_trip, language);
    // With no further stops the divider and the heading are left out too.
    if (!other.shown.isEmpty()) {
        divider();
        heading(cardTexts::otherStops);
        for (qsizetype at : other.shown) {
            // The positions were worked out from m_trip just above, so they fit its activities.
            const TripActivity& stop = m_trip.activities[at];
            // Stop types without a case of their own keep the flag.
            char16_t glyph = materialIcon::flag;
            switch (stop.type) {
            case TripActivityType::loading: glyph = materialIcon::upload; break;
            case TripActivityType::unloading: glyph = materialIcon::download; break;
            case TripActivityType::midpoint: glyph = materialIcon::place; break;
            default: break;
            }
            auto* line = new QHBoxLayout;
            line->setSpacing(10);
            auto* icon = plainTextLabel(m_details);
            // A completed stop has its icon in the success colour, as the route dots do; an open
            // one stays muted.
            icon->setPixmap(materialIconOf(glyph, stop.isCompleted ? palette.success : muted, 18).pixmap(18, 18));
            line->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            QLabel* place = textLabel(shortStopPlace(stop.address), m_details, true);
            place->setObjectName(u"workOrderCardOtherStop"_s);
            texts->addWidget(place);
            texts->addWidget(textLabel(stopDateLine(stop, language), m_details, false, muted));
            line->addLayout(texts, 1);
            column->addLayout(line);
        }
        if (!other.moreLine.isEmpty()) {
            QLabel* more = textLabel(other.moreLine, m_details, false, muted);
            more->setObjectName(u"workOrderCardMoreStops"_s);
            column->addWidget(more);
        }
    }
    return m_details;
}

void WorkOrderListCard::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // Timing starts with the left button alone, and a new press restarts it, so time left over
    // from an earlier press that ended outside the card does not count.
    if (event->button() == Qt::LeftButton)
        m_pressed.start();
}

void WorkOrderListCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the card cancels the press: neither signal is sent.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The hold is judged on release, so nothing is reported while the button is still down. At 499
    // ms it is a tap, from 500 ms a long press, and a release without a timed press counts as a
    // tap.
    const bool held = m_pressed.isValid() && m_pressed.elapsed() >= longPressMs;
    // Cleared before the signals so that one press cannot be measured twice.
    m_pressed.invalidate();
    if (held)
        emit longPressed();
    else
        emit tapped();
}

} // namespace quorvane
