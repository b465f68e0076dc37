/*
 * Builds the card that shows one calculated route, and the dialog that lists its warnings. The
 * constructor reads the whole result once and makes the tiles, the sum of tolls and fuel, the fuel
 * note or a retry button, and the warnings button. The tiles get their widths later, from
 * resizeEvent through placeTiles, which works on the list the constructor filled. A click on the
 * warnings button starts showRouteWarningsDialog with its own copy of the list.
 */
#include "gps/dashboard/GpsRouteResultCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "work_orders/api/RouteViolationTexts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kResultTotalToll{"Total toll", "Общо такси"};
constexpr TextPair kResultFuel{"Estimated fuel", "Прогнозно гориво"};
constexpr TextPair kResultTollsAndFuel{"Tolls + fuel (estimate)", "Тол такси + гориво (прогноза)"};
constexpr TextPair kResultLitresAt{" L at ", " л при "};
constexpr TextPair kResultPer100{" L/100 km and EUR ", " л/100 км и EUR "};
constexpr TextPair kResultPerLitre{"/L.", "/л."};
constexpr TextPair kResultSavedPrice{"Average saved price for route countries.", "Средна запазена цена за държавите по маршрута."};
constexpr TextPair kResultDefaultPrice{"Default price; no saved price for these countries.",
    "Цена по подразбиране; няма запазени цени за тези държави."};
constexpr TextPair kResultFuelUnavailable{"Fuel estimate unavailable.", "Прогнозата за гориво не е достъпна."};
constexpr TextPair kResultWarnings{"Route warnings", "Предупреждения по маршрута"};
constexpr TextPair kResultMin{" min", " мин"};
constexpr TextPair kResultHour{" h ", " ч "};

// Stands in for a toll, a fuel cost or a sum the result does not have, so that it is not read as
// zero.
constexpr QChar kResultDash = u'—';
// From this card width two tiles share a line.
constexpr int kResultTwoTileWidth = 320;
// Both the flow's gap and a term in placeTiles; if the two differed, a pair of tiles could wrap or
// leave a gap at the edge.
constexpr int kResultTileSpacing = 8;

// `name` becomes the tile's object name and its style sheet id; the value label takes it with
// "-value" added.
QWidget* routeMetricTile(const QString& name, char16_t glyph, const QString& label, const QString& value, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* tile = new QFrame(parent);
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground);
    QColor fill = theme.scheme.surfaceVariant;
    fill.setAlphaF(0.35);
    // The rule names this one frame because a QLabel is a QFrame too: without the id, the labels
    // inside would get the fill and border as well.
    tile->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 6px; }"_s.arg(
        name, cssColor(fill), cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* icon = plainTextLabel(tile);
    icon->setPixmap(materialIconOf(glyph, theme.scheme.onSurfaceVariant, 14).pixmap(14, 14));
    header->addWidget(icon);
    QLabel* caption = plainTextLabel(label, tile);
    caption->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    // A long caption gives way instead of widening the tile: its own width is ignored and it takes
    // the room the icon leaves.
    caption->setMinimumWidth(0);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(caption, 1);
    column->addLayout(header);
    QLabel* shown = plainTextLabel(value, name + u"-value"_s, tile);
    shown->setStyleSheet(u"font-weight: 700;"_s);
    column->addWidget(shown);
    return tile;
}

// "EUR" stands in front in both languages; only the number's format follows the language.
QString routeEuros(double amount, Language language)
{
    return u"EUR "_s + gpsRouteNumber(amount, 2, language);
}

} // namespace

// Adding 59 before the whole division rounds a started minute up: 2701 s gives 2760 / 60 = 46 min.
// The hours are split off after the rounding, so 3541 s gives 60 minutes and reads "1 h 0 min",
// not "60 min". Negative seconds count as 0.
QString gpsRouteDurationText(qint64 seconds, Language language)
{
    const qint64 minutes = (std::max<qint64>(0, seconds) + 59) / 60;
    const QString m = QString::number(minutes % 60) + kResultMin.pick(language);
    if (minutes < 60)
        return m;
    return QString::number(minutes / 60) + kResultHour.pick(language) + m;
}

// The count of decimals is fixed, so trailing zeros stay: 2.5 with two decimals is written 2.50 in
// English.
QString gpsRouteNumber(double value, int decimals, Language language)
{
    return componentLocale(language).toString(value, 'f', decimals);
}

// Left unrounded, since rounding happens only when the text is made. The total can therefore
// differ by a cent from the sum of the tiles: fuel 10.004 and toll 5.004 show as 10.00 and 5.00,
// their sum as 15.01.
double gpsRouteFuelCost(const RouteFuelEstimate& estimate)
{
    return estimate.litres * estimate.price;
}

GpsRouteResultCard::GpsRouteResultCard(const GpsRoutePlannerResult& result, std::function<void()> retry, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"gps-route-result"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    const Language language = s.language();
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_tileArea = new QWidget(this);
    // As wide as the card makes it: the tiles' widths follow it, never the other way round.
    m_tileArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* flow = new FlowLayout(m_tileArea, kResultTileSpacing, kResultTileSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    // A tile has to be in both places: the flow positions it, while placeTiles sizes what is in
    // m_tiles.
    const auto add = [&](QWidget* tile) {
        m_tiles.append(tile);
        flow->addWidget(tile);
    };
    // Divided by 1000 for kilometres: a distance of 12345 reads "12.3 km" in English.
    add(routeMetricTile(u"gps-route-tile-distance"_s, materialIcon::straighten, s(commonTexts::totalDistance),
        gpsRouteNumber(double(result.distance) / 1000.0, 1, language) + u" km"_s, m_tileArea));
    add(routeMetricTile(u"gps-route-tile-duration"_s, materialIcon::schedule, s(commonTexts::duration), gpsRouteDurationText(result.travelTime, language),
        m_tileArea));
    add(routeMetricTile(u"gps-route-tile-toll"_s, materialIcon::payments, s(kResultTotalToll),
        result.tollTotal ? routeEuros(*result.tollTotal, language) : QString(kResultDash), m_tileArea));
    // The note goes through `add` like a tile, so it follows the toll tile and takes the same
    // width. The card shows a general text; the error itself is in the tooltip.
    if (result.tollError) {
        auto* note = new QWidget(m_tileArea);
        note->setObjectName(u"gps-route-toll-note"_s);
        note->setToolTip(*result.tollError);
        auto* row = new QHBoxLayout(note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* icon = plainTextLabel(note);
        icon->setPixmap(materialIconOf(materialIcon::infoOutline, theme.scheme.onSurfaceVariant, 14).pixmap(14, 14));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = plainTextLabel(s(commonTexts::resultTollUnavailable), note);
        text->setWordWrap(true);
        text->setStyleSheet(u"font-size: 11px;"_s);
        row->addWidget(text, 1);
        add(note);
    }
    // A running estimate wins over an estimate already in the result, so an earlier cost is not
    // shown as the current one. The total and the note below test the same flag.
    const QString fuel = result.fuelEstimating ? s(commonTexts::loading)
                         : result.fuelEstimate ? routeEuros(gpsRouteFuelCost(*result.fuelEstimate), language)
                                               : QString(kResultDash);
    add(routeMetricTile(u"gps-route-tile-fuel"_s, materialIcon::localGasStation, s(kResultFuel), fuel, m_tileArea));
    // Without a delay, or with one of zero, there is no tile at all, whereas toll and fuel keep
    // theirs with a dash.
    if (result.trafficDelay && *result.trafficDelay > 0)
        add(routeMetricTile(u"gps-route-tile-traffic"_s, materialIcon::traffic, s(gpsSharedTexts::traffic), gpsRouteDurationText(*result.trafficDelay, language),
            m_tileArea));
    column->addWidget(m_tileArea);

    auto* total = new QHBoxLayout;
    total->addWidget(plainTextLabel(s(kResultTollsAndFuel), this), 1);
    // The sum needs both parts: fuel 144.00 and toll 45.50 give "EUR 189.50", but with either one
    // missing the dash is shown instead of a partial sum.
    const bool both = !result.fuelEstimating && result.fuelEstimate && result.tollTotal;
    QLabel* amount = plainTextLabel(both ? routeEuros(gpsRouteFuelCost(*result.fuelEstimate) + *result.tollTotal, language) : QString(kResultDash),
        u"gps-route-total-estimate"_s, this);
    amount->setStyleSheet(u"font-weight: 700;"_s);
    total->addWidget(amount);
    column->addLayout(total);

    const QString small = u"font-size: 11px; color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant));
    if (!result.fuelEstimating && result.fuelEstimate) {
        const RouteFuelEstimate& estimate = *result.fuelEstimate;
        QLabel* line = plainTextLabel(u"≈ "_s + gpsRouteNumber(estimate.litres, 1, language) + s(kResultLitresAt)
                                          + gpsRouteNumber(estimate.consumption, 1, language) + s(kResultPer100)
                                          + gpsRouteNumber(estimate.price, 2, language) + s(kResultPerLitre) + u' '
                                          + s(estimate.defaultPrice ? kResultDefaultPrice : kResultSavedPrice),
            u"gps-route-fuel-note"_s, this);
        line->setWordWrap(true);
        line->setStyleSheet(small);
        column->addWidget(line);
    } else if (!result.fuelEstimating) {
        // Reached once estimating has ended without an estimate. While it still runs, neither this
        // row nor the note above is shown, only the tile's loading text.
        auto* row = new QHBoxLayout;
        QLabel* line = plainTextLabel(s(kResultFuelUnavailable), u"gps-route-fuel-note"_s, this);
        line->setStyleSheet(small);
        row->addWidget(line, 1);
        auto* again = new QPushButton(s(commonTexts::retry), this);
        again->setObjectName(u"gps-route-fuel-retry"_s);
        again->setFlat(true);
        // The callback is copied into the handler because the constructor's parameter is gone by
        // the time of a click. Calling an empty std::function would throw, hence the test.
        connect(again, &QPushButton::clicked, this, [retry] {
            if (retry)
                retry();
        });
        row->addWidget(again);
        column->addLayout(row);
    }
    if (!result.violations.isEmpty()) {
        auto* warnings = new QPushButton(materialIconOf(materialIcon::warning, theme.scheme.error, 16),
            s(kResultWarnings) + u": "_s + QString::number(result.violations.size()), this);
        warnings->setObjectName(u"gps-route-warnings"_s);
        warnings->setFlat(true);
        // The handler keeps its own list, as `result` is only a reference that need not outlive
        // the constructor. The QPointer turns null if the card is deleted before the dialog is
        // made, and the dialog function then returns at once.
        connect(warnings, &QPushButton::clicked, this, [this, list = result.violations] {
            startOwnedTask(this, u"gpsRouteWarnings"_s, [self = QPointer<QWidget>(this), list] { return showRouteWarningsDialog(self, list); });
        });
        column->addWidget(warnings, 0, Qt::AlignLeft);
    }
}

void GpsRouteResultCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeTiles();
}

void GpsRouteResultCard::placeTiles()
{
    // Two tiles a line from 320 px; narrower, each takes the whole width.
    const int area = m_tileArea->width();
    // Two tiles and the gap fill the line: an area of 400 gives (400 - 8) / 2 = 196 each. An odd
    // width rounds down, so the pair still fits. The threshold tests the card's width, the
    // division uses the tile area's.
    const int tileWidth = width() >= kResultTwoTileWidth ? (area - kResultTileSpacing) / 2 : area;
    // Tiles that already have the width are left alone, so a resize that changes nothing does not
    // set off another layout pass. The minimum is compared too, because a tile can have the right
    // width without being fixed to it.
    for (QWidget* tile : std::as_const(m_tiles))
        if (tile->width() != tileWidth || tile->minimumWidth() != tileWidth)
            tile->setFixedWidth(std::max(0, tileWidth));
}

// The warnings come by value, so the coroutine holds its own list whatever happens to the
// caller's.
QCoro::Task<void> showRouteWarningsDialog(QWidget* context, QList<RouteViolation> warnings)
{
    if (!context)
        co_return;
    const AppStrings& s = AppStrings::of(context);
    QPointer<QDialog> dialog = new QDialog(context->window());
    dialog->setObjectName(u"gpsRouteWarningsDialog"_s);
    // Closing also deletes the dialog, which is why it is held in a QPointer rather than a plain
    // pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(s(kResultWarnings));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    QLabel* title = plainTextLabel(s(kResultWarnings), dialog);
    title->setStyleSheet(u"font-weight: 700; font-size: 16px;"_s);
    column->addWidget(title);
    auto* list = new QWidget(dialog);
    list->setObjectName(u"gpsRouteWarningsList"_s);
    list->setFixedWidth(420);
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 8, 0, 8);
    for (qsizetype i = 0; i < warnings.size(); ++i) {
        // Dividers go between lines only: three warnings get two.
        if (i > 0) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            lines->addWidget(divider);
        }
        const RouteViolation& warning = warnings[i];
        QLabel* line = plainTextLabel(routeViolationDisplayMessage(warning.type, warning.message),
            u"gpsRouteWarning-"_s + QString::number(i), list);
        line->setWordWrap(true);
        lines->addWidget(line);
    }
    column->addWidget(list);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(s(commonTexts::close), dialog);
    close->setObjectName(u"gpsRouteWarningsClose"_s);
    // accept() ends the dialog and, through the attribute set above, deletes it.
    QObject::connect(close, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    footer->addWidget(close);
    column->addLayout(footer);
    // The task is suspended here until the dialog's wait ends. `context`, the texts and the list
    // have all been used by then, so nothing after this point depends on them.
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
}

} // namespace quorvane
