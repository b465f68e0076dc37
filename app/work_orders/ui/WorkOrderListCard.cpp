/*
 * Builds one card of the order list from a trip record and turns mouse presses on it into a tap or
 * a long press. The constructor lays out header, summary, route ends and progress from top to
 * bottom and does not keep the trip, so a changed trip, selection or language needs a new card.
 * The helpers above it make the repeated pieces: plain-text labels, tinted chips and the dot of a
 * route end. The mouse handlers share one timer: the press starts it, and the release reads it to
 * choose the signal.
 */
#include "work_orders/ui/WorkOrderListCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/detail/WorkOrderCardSections.h"
#include "work_orders/detail/WorkOrderDetailTexts.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/ui/TripStatusChip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace cardTexts {
constexpr TextPair loading{"Loading", "Товарене"};
constexpr TextPair start{"Start", "Начало"};
constexpr TextPair unloading{"Unloading", "Разтоварване"};
constexpr TextPair destination{"Destination", "Дестинация"};
} // namespace cardTexts

constexpr char16_t paymentsGlyph = 0xef63;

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
            painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
            materialIconOf(materialIcon::check, Qt::white, 12).paint(&painter, QRect(3, 3, 12, 12));
            return;
        }
        painter.setPen(QPen(m_ring, 2));
        painter.setBrush(theme.scheme.surface);
        // The 2 px pen is centred on the outline, so half of it falls outside the rectangle. The
        // inset leaves room for that within the fixed 18 px; without it the ring would be cut off
        // at the widget's edge.
        painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }

private:
    bool m_completed;
    QColor m_ring;
};

// Text from records is shown as plain text, so a name with angle brackets appears as written. The
// default colour is an invalid QColor, which skips the style sheet and leaves the label the colour
// it inherits.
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
    // The tint is written with its alpha, because the plain colour name would drop it and fill the
    // chip with the full colour.
    box->setStyleSheet(u"QFrame { background: %1; border-radius: 8px; }"_s.arg(withAlpha(color, 0.08).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    auto* icon = new QLabel(box);
    icon->setPixmap(materialIconOf(glyph, color, 14).pixmap(14, 14));
    row->addWidget(icon);
    row->addWidget(textLabel(text, box, true, color));
    return box;
}

} // namespace

WorkOrderListCard::WorkOrderListCard(const Trip& trip, bool selectionMode, bool selected, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"workOrderCard-"_s + trip.tripNumber);
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(parent ? parent : this);
    const AppPalette& palette = AppPalette::of(parent ? parent : this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    // The rule is bound to the card's object name, which keeps the border off the labels and
    // frames inside. The name therefore has to be set before this line.
    if (selected)
        setStyleSheet(u"#%1 { border: 2px solid %2; border-radius: 12px; }"_s.arg(objectName(), theme.scheme.primary.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    if (selectionMode) {
        auto* tick = new QCheckBox(this);
        tick->setObjectName(u"workOrderCardTick"_s);
        tick->setChecked(selected);
        tick->setAccessibleName(trip.tripNumber);
        // The box handles its own clicks and the card's mouse handlers do not see them, so they
        // are passed on as a tap here, however long the box was held. clicked follows a user's
        // action and not a state set from code.
        connect(tick, &QCheckBox::clicked, this, &WorkOrderListCard::tapped);
        header->addWidget(tick);
    }
    QLabel* number = textLabel(trip.tripNumber, this, true);
    QFont numberFont = number->font();
    numberFont.setBold(true);
    numberFont.setPointSizeF(numberFont.pointSizeF() * 1.15);
    number->setFont(numberFont);
    header->addWidget(number, 1);
    if (trip.pdfUrl && !trip.pdfUrl->isEmpty()) {
        auto* pdf = new QLabel(this);
        pdf->setObjectName(u"workOrderCardPdf"_s);
        pdf->setPixmap(materialIconOf(materialIcon::pictureAsPdf, QColor(0xF44336), 18).pixmap(18, 18));
        header->addWidget(pdf);
    }
    header->addWidget(new TripStatusChip(tripStatusFromText(trip.status), this));
    column->addLayout(header);

    // Summary.
    auto* summary = new QVBoxLayout;
    summary->setSpacing(8);
    if (const std::optional<QString> party = workOrderCardPartyLine(trip, language))
        summary->addWidget(textLabel(*party, this, true));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor chipColor = palette.neutral600;
    flow->addWidget(chip(materialIcon::localShipping, trip.truckPlateNumber, chipColor, chips));
    // A revenue of zero leaves the chip out. Without a pricing configuration there is no currency
    // to read, and the amount is shown in EUR.
    if (const double revenue = tripRevenue(trip); revenue != 0) {
        const QString currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency : u"EUR"_s;
        flow->addWidget(chip(paymentsGlyph, formatDetailMoney(revenue, currency), chipColor, chips));
    }
    summary->addWidget(chips);
    column->addLayout(summary);

    // Route timeline.
    const std::optional<qsizetype> origin = workOrderOrigin(trip);
    const std::optional<qsizetype> end = workOrderDestination(trip);
    bool hasLoading = false;
    bool hasUnloading = false;
    // The captions depend on the stops of the whole trip, not on the one picked as an end: a
    // single loading stop anywhere is enough for the first end to read Loading instead of Start.
    for (const TripActivity& stop : trip.activities) {
        hasLoading = hasLoading || stop.type == TripActivityType::loading;
        hasUnloading = hasUnloading || stop.type == TripActivityType::unloading;
    }
    // Adds one route end to the column. The index is optional: without a stop the row keeps its
    // caption, shows a ring and a dash, and has no date line.
    const auto point = [&](const std::optional<qsizetype>& at, TextPair label, const QColor& ring, const QString& name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const TripActivity* stop = at ? &trip.activities[*at] : nullptr;
        row->addWidget(new RouteDot(stop && stop->isCompleted, ring, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* caption = textLabel(label.pick(language).toUpper(), this, true, muted);
        QFont small = caption->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        caption->setFont(small);
        texts->addWidget(caption);
        QLabel* place = textLabel(stop ? shortStopPlace(stop->address) : u"—"_s, this, true);
        place->setObjectName(name);
        texts->addWidget(place);
        if (stop)
            texts->addWidget(textLabel(stopDateLine(*stop, language), this, false, muted));
        row->addLayout(texts, 1);
        column->addLayout(row);
    };
    point(origin, hasLoading ? cardTexts::loading : cardTexts::start, theme.scheme.primary, u"workOrderCardOrigin"_s);
    point(end, hasUnloading ? cardTexts::unloading : cardTexts::destination, theme.scheme.outline, u"workOrderCardDestination"_s);

    // Stop progress.
    const CardStopProgress progress = workOrderCardProgress(trip, language);
    // The starting value is also the colour for notStarted, whose case leaves it unchanged. The
    // progress text and the filled part of the bar share this tone.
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
    QLabel* progressText = textLabel(progress.text, this, true, tone);
    progressText->setObjectName(u"workOrderCardProgress"_s);
    column->addWidget(progressText);
    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setRange(0, 1000);
    // QProgressBar counts in whole numbers, so the ratio is scaled to thousandths and cut off: 0.4
    // gives 400 and 0.6667 gives 666 of 1000.
    bar->setValue(int(progress.ratio * 1000));
    bar->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 2px; } QProgressBar::chunk { background: %2; border-radius: 2px; }"_s
                           .arg(palette.neutral200.name(), tone.name()));
    column->addWidget(bar);
}

void WorkOrderListCard::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed.start();
}

void WorkOrderListCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A release outside the card reports nothing, so a press can be called off by dragging away.
    // The next left press restarts the timer.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The choice falls at the release, not while the button is down: 499 ms gives a tap, 500 ms a
    // long press. A release without a running timer counts as a tap.
    const bool held = m_pressed.isValid() && m_pressed.elapsed() >= longPressMs;
    // Stops the time of this press from being counted for a later release.
    m_pressed.invalidate();
    if (held)
        emit longPressed();
    else
        emit tapped();
}

} // namespace quorvane
