#include "work_orders/ui/PlannedRouteViews.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace routeTexts {
constexpr TextPair planned{"Planned route", "Планиран маршрут"};
constexpr TextPair totalDistance{"Total Distance", "Общо разстояние"};
constexpr TextPair drivingTime{"Driving time", "Време за шофиране"};
constexpr TextPair totalTolls{"Total Tolls", "Общо тол такси"};
constexpr TextPair legBreakdown{"Leg breakdown", "Отсечки по маршрута"};
constexpr TextPair accessWarnings{" access warnings", " предупреждения за достъп"};
constexpr TextPair wholeTrip{"Whole trip breakdown", "Разбивка за целия курс"};
constexpr TextPair tollsByCountry{"Tolls by country", "Пътни такси по държави"};
constexpr TextPair noTolls{"No toll charges.", "Няма начислени пътни такси."};
constexpr TextPair incomplete{"A complete country breakdown is unavailable.", "Няма пълна разбивка на таксите по държави."};
constexpr TextPair route{"Route ", "Маршрут "};
constexpr TextPair distance{"Distance", "Разстояние"};
constexpr TextPair tollCosts{"Toll costs", "Пътни такси"};
constexpr TextPair viewTollDetails{"View toll details", "Преглед на детайлите за пътните такси"};
constexpr TextPair tollDetails{"Toll details", "Детайли за пътните такси"};
constexpr TextPair total{"Total", "Общо"};
constexpr TextPair close{"Close", "Затвори"};
constexpr TextPair warningsTitle{"Access warnings", "Предупреждения за достъп"};
constexpr TextPair warningsIntro{"The following issues were detected for this route:", "За този маршрут са открити следните проблеми:"};
constexpr TextPair atStop{"At stop ", "При спирка "};
constexpr TextPair tip{"Try adding a specific address instead of just the city name for better truck-accessible routing.",
    "Опитайте да добавите конкретен адрес вместо само име на град за по-добро маршрутизиране, достъпно за камиони."};
constexpr TextPair understood{"Understood", "Разбрах"};
} // namespace routeTexts

constexpr QChar kArrow(0x2192);

QLabel* textLabel(const QString& text, QWidget* parent, const QString& name = {}, int weight = -1)
{
    QLabel* label = plainTextLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    if (weight > 0) {
        QFont font = label->font();
        font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

MaterialIconLabel* icon(char16_t glyph, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new MaterialIconLabel(glyph, size, parent);
    label->setColor(colour);
    return label;
}

char16_t violationGlyph(const std::optional<QString>& code)
{
    if (code == u"WAYPOINT_VIOLATED")
        return materialIcon::locationOff;
    if (code == u"ROAD_ACCESS_RESTRICTION")
        return materialIcon::block;
    if (code == u"VEHICLE_RESTRICTION")
        return materialIcon::localShipping;
    if (code == u"LOW_EMISSION_ZONE")
        return materialIcon::eco;
    if (code == u"SCHEDULE_VIOLATED")
        return materialIcon::schedule;
    return materialIcon::warning;
}

QString tinted(const QColor& colour, double alpha)
{
    return cssColor(withAlpha(colour, alpha));
}

// A label on the left and its value on the right.
QWidget* valueRow(const QString& label, const QString& value, const QString& name, QWidget* parent, int valueWeight = 500)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(textLabel(label, row, name + u"Label"_s), 1);
    QLabel* shown = textLabel(value, row, name + u"Value"_s, valueWeight);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(shown);
    return row;
}

QFrame* divider(QWidget* parent, int thickness, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(thickness);
    line->setStyleSheet(u"background: %1;"_s.arg(cssColor(colour)));
    return line;
}

// A frameless pop-up under `anchor`, `width` wide, closed by a click outside.
QWidget* popupUnder(QWidget* anchor, QWidget* content, int width)
{
    auto* popup = new QFrame(anchor->window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    popup->setObjectName(content->objectName() + u"Popup"_s);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(popup);
    column->addWidget(content);
    popup->setFixedWidth(std::max(0, width));
    popup->adjustSize();
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popup->show();
    return popup;
}

// Out of the view at once (no longer found among the children), deleted once events are done
// with it.
void retire(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Empties a column before it is built again.
void clearColumn(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retire(widget);
        else if (QLayout* layout = item->layout())
            delete layout;
        delete item;
    }
}

// A value that runs `onClick` when clicked, if it has one.
class ClickableItem : public QWidget {
public:
    ClickableItem(std::function<void()> onClick, QWidget* parent) : QWidget(parent), m_onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// --- dialogs -------------------------------------------------------------------------------------

void showTollDetailsDialog(QWidget* context, const QMap<QString, double>& tollsByCountry, std::optional<double> total)
{
    if (!context)
        return;
    const AppStrings& strings = AppStrings::of(context);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(u"tollDetailsDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(routeTexts::tollDetails));
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    header->addWidget(icon(materialIcon::euro, 24, theme.scheme.primary, dialog));
    header->addWidget(textLabel(strings(routeTexts::tollDetails), dialog, u"tollDetailsTitle"_s, 600), 1);
    column->addLayout(header);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (auto it = tollsByCountry.cbegin(); it != tollsByCountry.cend(); ++it, ++index) {
        auto* row = new QWidget(body);
        row->setObjectName(u"tollDetailsRow"_s);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(textLabel(it.key(), row, u"tollDetailsCode"_s));
        QLabel* name = textLabel(u"("_s + tollCountryLabel(it.key(), language) + u")"_s, row, u"tollDetailsCountry"_s);
        setTextColour(name, theme.scheme.onSurfaceVariant);
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        const double amount = it.value();
        line->addWidget(textLabel(std::isfinite(amount) ? formatEuro(amount, language) : u"—"_s, row, u"tollDetailsAmount"_s, 500));
        rows->addWidget(row);
        if (index + 1 < tollsByCountry.size()) {
            rows->addSpacing(8);
            rows->addWidget(divider(body, 1, theme.scheme.outlineVariant));
            rows->addSpacing(7);
        }
    }
    rows->addSpacing(8);
    rows->addWidget(divider(body, 2, theme.scheme.outline));
    rows->addSpacing(8);
    rows->addWidget(valueRow(strings(routeTexts::total), formatEuro(total, language), u"tollDetailsTotal"_s, body));
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* closeButton = new QPushButton(strings(routeTexts::close), dialog);
    closeButton->setObjectName(u"tollDetailsClose"_s);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(closeButton, 0, Qt::AlignRight);
    dialog->open();
}

void showAccessWarningsDialog(QWidget* context, const QList<LegAccessWarning>& warnings)
{
    if (!context || warnings.isEmpty())
        return;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(u"accessWarningsDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(routeTexts::warningsTitle));
    dialog->setMaximumWidth(400);
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    header->addWidget(icon(materialIcon::warning, 24, theme.scheme.error, dialog));
    header->addWidget(textLabel(strings(routeTexts::warningsTitle), dialog, u"accessWarningsTitle"_s, 600), 1);
    column->addLayout(header);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    QLabel* intro = textLabel(strings(routeTexts::warningsIntro), body, u"accessWarningsIntro"_s);
    intro->setWordWrap(true);
    setTextColour(intro, theme.scheme.onSurfaceVariant);
    rows->addWidget(intro);
    rows->addSpacing(4);
    for (const LegAccessWarning& warning : warnings) {
        auto* row = new QWidget(body);
        row->setObjectName(u"accessWarningRow"_s);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* badge = new QFrame(row);
        badge->setStyleSheet(u"QFrame { background: %1; border-radius: 6px; }"_s.arg(tinted(theme.scheme.errorContainer, 0.5)));
        auto* badgeLine = new QHBoxLayout(badge);
        badgeLine->setContentsMargins(6, 6, 6, 6);
        badgeLine->addWidget(icon(violationGlyph(warning.code), 16, theme.scheme.error, badge));
        line->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* message = textLabel(warning.displayMessage(), row, u"accessWarningMessage"_s, 500);
        message->setWordWrap(true);
        texts->addWidget(message);
        if (warning.waypointIndex) {
            QLabel* stop = textLabel(strings(routeTexts::atStop) + QString::number(*warning.waypointIndex + 1), row,
                u"accessWarningStop"_s);
            stop->setFont(theme.font(TextStyleRole::bodySmall));
            setTextColour(stop, theme.scheme.onSurfaceVariant);
            texts->addWidget(stop);
        }
        line->addLayout(texts, 1);
        rows->addWidget(row);
    }
    rows->addSpacing(4);
    auto* tipBox = new QFrame(body);
    tipBox->setObjectName(u"accessWarningsTip"_s);
    tipBox->setStyleSheet(u"QFrame#accessWarningsTip { background: %1; border-radius: 8px; }"_s.arg(tinted(theme.scheme.primaryContainer, 0.3)));
    auto* tipLine = new QHBoxLayout(tipBox);
    tipLine->setContentsMargins(12, 12, 12, 12);
    tipLine->addWidget(icon(materialIcon::lightbulbOutline, 18, theme.scheme.primary, tipBox), 0, Qt::AlignTop);
    QLabel* tipText = textLabel(strings(routeTexts::tip), tipBox, u"accessWarningsTipText"_s);
    tipText->setWordWrap(true);
    tipLine->addWidget(tipText, 1);
    rows->addWidget(tipBox);
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* ok = new QPushButton(strings(routeTexts::understood), dialog);
    ok->setObjectName(u"accessWarningsUnderstood"_s);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->resize(400, dialog->sizeHint().height());
    dialog->open();
}

// --- access-warning banner -----------------------------------------------------------------------

AccessWarningBanner::AccessWarningBanner(QList<LegAccessWarning> warnings, QWidget* parent)
    : QFrame(parent), m_warnings(std::move(warnings))
{
    setObjectName(u"accessWarningBanner"_s);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setStyleSheet(u"QFrame#accessWarningBanner { background: %1; border-radius: 6px; }"_s.arg(tinted(theme.scheme.errorContainer, 0.3)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(icon(materialIcon::warning, 16, theme.scheme.error, this));
    const QString text = m_warnings.size() == 1 ? m_warnings.front().displayMessage()
                                                : QString::number(m_warnings.size()) + strings(routeTexts::accessWarnings);
    m_text = textLabel(text, this, u"accessWarningBannerText"_s, 500);
    m_text->setWordWrap(true);
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
    setTextColour(m_text, theme.scheme.error);
    line->addWidget(m_text, 1);
    line->addWidget(icon(materialIcon::chevronRight, 16, theme.scheme.error, this));
}

QString AccessWarningBanner::text() const
{
    return m_text->text();
}

void AccessWarningBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showAccessWarningsDialog(this, m_warnings);
    QFrame::mouseReleaseEvent(event);
}

// --- leg tile ------------------------------------------------------------------------------------

RouteLegTile::RouteLegTile(RouteLegSummary leg, QWidget* parent) : QFrame(parent), m_leg(std::move(leg))
{
    setObjectName(u"routeLegTile"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 10, 16, 10);
    m_column->setSpacing(0);
    rebuild();
}

bool RouteLegTile::hasTollDetails() const
{
    return m_leg.tollEuro && m_leg.tollsByCountry && !m_leg.tollsByCountry->isEmpty();
}

void RouteLegTile::openTollDetails()
{
    if (hasTollDetails())
        showTollDetailsDialog(this, *m_leg.tollsByCountry, m_leg.tollEuro);
}

void RouteLegTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void RouteLegTile::rebuild()
{
    clearColumn(m_column);
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(this);
    QLabel* title = textLabel(strings(routeTexts::route) + QString::number(m_leg.fromStop) + u' ' + kArrow + u' '
            + QString::number(m_leg.toStop),
        this, u"routeLegTitle"_s);
    title->setFont(theme.font(TextStyleRole::titleSmall));
    setTextColour(title, theme.scheme.primary);
    m_column->addWidget(title);
    QStringList names;
    for (const QString& name : {m_leg.fromName, m_leg.toName}) {
        if (!name.isEmpty())
            names.append(name);
    }
    if (!names.isEmpty()) {
        QLabel* subtitle = textLabel(names.join(u" → "_s), this, u"routeLegNames"_s);
        setTextColour(subtitle, theme.scheme.onSurfaceVariant);
        subtitle->setWordWrap(true);
        m_column->addWidget(subtitle);
    }
    m_column->addSpacing(4);
    auto* values = new QWidget(this);
    auto* flow = new FlowLayout(values, 20);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto value = [&](char16_t glyph, const TextPair& label, const QString& text, const QString& name,
                           std::function<void()> onClick = {}) {
        auto* item = new ClickableItem(std::move(onClick), values);
        item->setObjectName(name);
        auto* line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(icon(glyph, 16, theme.scheme.onSurfaceVariant, item));
        line->addWidget(textLabel(text, item, name + u"Text"_s));
        item->setToolTip(strings(label));
        item->setAccessibleName(strings(label) + u' ' + text);
        flow->addWidget(item);
        return item;
    };
    value(materialIcon::straighten, routeTexts::distance, formatLegDistance(m_leg.distanceMeters, language), u"routeLegDistance"_s);
    value(materialIcon::accessTime, routeTexts::drivingTime, formatLegDuration(m_leg.drivingSeconds, language),
        u"routeLegDuration"_s);
    const bool details = hasTollDetails();
    QWidget* toll = value(materialIcon::toll, routeTexts::tollCosts, formatEuro(m_leg.tollEuro, language), u"routeLegToll"_s,
        details ? std::function<void()>([this] { openTollDetails(); }) : std::function<void()>());
    if (details) {
        auto* info = icon(materialIcon::infoOutline, 15, theme.scheme.primary, toll);
        info->setObjectName(u"routeLegTollInfo"_s);
        static_cast<QHBoxLayout*>(toll->layout())->addWidget(info);
        toll->setToolTip(strings(routeTexts::viewTollDetails));
        toll->setCursor(Qt::PointingHandCursor);
    }
    m_column->addWidget(values);
    if (m_leg.accessWarnings && !m_leg.accessWarnings->isEmpty()) {
        m_column->addSpacing(6);
        m_column->addWidget(new AccessWarningBanner(legAccessWarnings(*m_leg.accessWarnings), this));
    }
}

// --- whole-trip card ------------------------------------------------------------------------------

WholeTripBreakdownCard::WholeTripBreakdownCard(const PlannedRouteBreakdown& breakdown, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"wholeTripBreakdownCard"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    QLabel* title = textLabel(strings(routeTexts::wholeTrip), this, u"wholeTripTitle"_s, 700);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(valueRow(strings(routeTexts::totalDistance), formatLegDistance(breakdown.totalDistanceMeters, language),
        u"wholeTripDistance"_s, this));
    column->addWidget(valueRow(strings(routeTexts::drivingTime), formatLegDuration(breakdown.totalDrivingSeconds, language),
        u"wholeTripDuration"_s, this));
    column->addWidget(valueRow(strings(routeTexts::totalTolls), formatEuro(breakdown.totalTollEuro, language),
        u"wholeTripTolls"_s, this));
    column->addSpacing(10);
    column->addWidget(divider(this, 1, theme.scheme.outlineVariant));
    column->addSpacing(9);
    column->addWidget(textLabel(strings(routeTexts::tollsByCountry), this, u"wholeTripCountriesTitle"_s, 600));
    for (auto it = breakdown.countryTotals.cbegin(); it != breakdown.countryTotals.cend(); ++it) {
        column->addWidget(valueRow(tollCountryLabel(it.key(), language),
            std::isfinite(it.value()) ? formatEuro(it.value(), language) : u"—"_s, u"wholeTripCountry_"_s + it.key(), this));
    }
    if (breakdown.breakdownIncomplete || breakdown.countryTotals.isEmpty()) {
        column->addSpacing(4);
        QLabel* note = textLabel(strings(breakdown.breakdownIncomplete ? routeTexts::incomplete : routeTexts::noTolls), this,
            u"wholeTripNote"_s);
        note->setWordWrap(true);
        setTextColour(note, theme.scheme.onSurfaceVariant);
        column->addWidget(note);
    }
}

// --- the panel -----------------------------------------------------------------------------------

PlannedRouteBreakdownPanel::PlannedRouteBreakdownPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"plannedRouteBreakdownPanel"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 4);
    m_column->setSpacing(0);
    rebuild();
}

void PlannedRouteBreakdownPanel::setDraft(const RouteDraftState& draft)
{
    m_breakdown = buildPlannedRouteBreakdown(draft);
    rebuild();
}

void PlannedRouteBreakdownPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void PlannedRouteBreakdownPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Below 440 px at the user's text size the totals stand one under the other.
    const double scale = std::max(1.0, QApplication::font().pointSizeF() / 10.0);
    const bool stacked = contentsRect().width() - 32 < 440 * scale;
    if (stacked != m_stacked) {
        m_stacked = stacked;
        arrangeTotals();
    }
}

void PlannedRouteBreakdownPanel::toggleWholeTrip()
{
    if (m_wholeTrip) {
        m_wholeTrip->close();
        return;
    }
    if (m_breakdown.legs.isEmpty() || !m_wholeTripButton)
        return;
    const QScreen* screen = this->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : window()->width();
    m_wholeTrip = popupUnder(m_wholeTripButton, new WholeTripBreakdownCard(m_breakdown, this),
        std::clamp(screenWidth - 48, 0, 400));
}

void PlannedRouteBreakdownPanel::toggleLegs()
{
    if (m_legs) {
        m_legs->close();
        return;
    }
    if (m_breakdown.legs.isEmpty() || !m_legsButton)
        return;
    auto* list = new QWidget(this);
    list->setObjectName(u"routeLegList"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppTheme& theme = themeOf(this);
    for (qsizetype i = 0; i < m_breakdown.legs.size(); ++i) {
        if (i > 0)
            column->addWidget(divider(list, 1, theme.scheme.outlineVariant));
        column->addWidget(new RouteLegTile(m_breakdown.legs.at(i), list));
    }
    m_legs = popupUnder(m_legsButton, list, std::clamp(contentsRect().width(), 0, 640));
}

void PlannedRouteBreakdownPanel::arrangeTotals()
{
    if (!m_totals)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    delete m_totals->layout();
    for (QWidget* child : m_totals->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        retire(child);
    const std::array<std::pair<QString, QString>, 3> totals{{
        {strings(routeTexts::totalDistance), formatLegDistance(m_breakdown.totalDistanceMeters, language)},
        {strings(routeTexts::drivingTime), formatLegDuration(m_breakdown.totalDrivingSeconds, language)},
        {strings(routeTexts::totalTolls), formatEuro(m_breakdown.totalTollEuro, language)},
    }};
    const std::array<QString, 3> names{u"plannedRouteDistance"_s, u"plannedRouteDuration"_s, u"plannedRouteTolls"_s};
    if (m_stacked) {
        auto* column = new QVBoxLayout(m_totals);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (std::size_t i = 0; i < totals.size(); ++i) {
            QWidget* row = valueRow(totals[i].first, totals[i].second, names[i], m_totals, 600);
            row->layout()->setContentsMargins(0, 2, 0, 2);
            column->addWidget(row);
        }
    } else {
        auto* grid = new QGridLayout(m_totals);
        grid->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < totals.size(); ++i) {
            auto* cell = new QWidget(m_totals);
            cell->setObjectName(names[i]);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(2);
            cellColumn->addWidget(textLabel(totals[i].first, cell, names[i] + u"Label"_s));
            cellColumn->addWidget(textLabel(totals[i].second, cell, names[i] + u"Value"_s, 600));
            grid->addWidget(cell, 0, static_cast<int>(i));
            grid->setColumnStretch(static_cast<int>(i), 1);
        }
    }
}

void PlannedRouteBreakdownPanel::rebuild()
{
    if (m_wholeTrip)
        m_wholeTrip->close();
    if (m_legs)
        m_legs->close();
    clearColumn(m_column);
    m_totals = nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"QFrame#plannedRouteBreakdownPanel { border: 1px solid %1; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    const bool hasLegs = !m_breakdown.legs.isEmpty();

    auto* header = new QWidget(this);
    auto* headerFlow = new FlowLayout(header, 16);
    headerFlow->setContentsMargins(0, 0, 0, 0);
    QLabel* title = textLabel(strings(routeTexts::planned), header, u"plannedRouteTitle"_s, 700);
    headerFlow->addWidget(title);
    m_wholeTripButton = new QPushButton(materialIconOf(materialIcon::summarize, theme.scheme.primary, 18),
        strings(routeTexts::wholeTrip), header);
    m_wholeTripButton->setObjectName(u"plannedRouteWholeTripButton"_s);
    m_wholeTripButton->setFlat(true);
    m_wholeTripButton->setEnabled(hasLegs);
    connect(m_wholeTripButton, &QPushButton::clicked, this, &PlannedRouteBreakdownPanel::toggleWholeTrip);
    headerFlow->addWidget(m_wholeTripButton);
    m_column->addWidget(header);
    m_column->addSpacing(12);

    m_totals = new QWidget(this);
    m_totals->setObjectName(u"plannedRouteTotals"_s);
    m_column->addWidget(m_totals);
    arrangeTotals();
    m_column->addSpacing(12);
    m_column->addWidget(divider(this, 1, theme.scheme.outlineVariant));

    const int warnings = m_breakdown.accessWarningCount;
    m_legsButton = new QPushButton(this);
    m_legsButton->setObjectName(u"plannedRouteLegsButton"_s);
    m_legsButton->setFlat(true);
    m_legsButton->setEnabled(hasLegs);
    auto* legsLine = new QHBoxLayout(m_legsButton);
    legsLine->setContentsMargins(0, 6, 0, 6);
    legsLine->addWidget(icon(warnings == 0 ? materialIcon::route : materialIcon::warning, 18,
        warnings == 0 ? theme.scheme.primary : theme.scheme.error, m_legsButton));
    legsLine->addWidget(textLabel(strings(routeTexts::legBreakdown), m_legsButton, u"plannedRouteLegsTitle"_s), 1);
    if (warnings == 0) {
        legsLine->addWidget(icon(materialIcon::expandMore, 20, theme.scheme.onSurfaceVariant, m_legsButton));
    } else {
        const QString count = QString::number(warnings);
        QLabel* badge = textLabel(count, m_legsButton, u"plannedRouteWarningCount"_s, 600);
        setTextColour(badge, theme.scheme.error);
        badge->setToolTip(count + strings(routeTexts::accessWarnings));
        badge->setAccessibleName(count + strings(routeTexts::accessWarnings));
        legsLine->addWidget(badge);
    }
    m_legsButton->setMinimumHeight(legsLine->sizeHint().height());
    connect(m_legsButton, &QPushButton::clicked, this, &PlannedRouteBreakdownPanel::toggleLegs);
    m_column->addWidget(m_legsButton);
}

RouteEstimateTile::RouteEstimateTile(Estimate estimate, std::optional<int> fromStop, QWidget* parent)
    : QFrame(parent)
    , m_estimate(estimate)
    , m_fromStop(fromStop)
{
    setObjectName(u"routeEstimateTile"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    rebuild();
}

void RouteEstimateTile::setEstimate(Estimate estimate)
{
    if (estimate == m_estimate)
        return;
    m_estimate = estimate;
    rebuild();
}

void RouteEstimateTile::rebuild()
{
    delete m_body;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    const AppTheme& theme = themeOf(this);
    const RouteEstimateTexts texts = routeEstimateTexts(m_estimate.distanceMeters, m_estimate.drivingSeconds, m_estimate.tollEuro,
        m_fromStop, AppStrings::of(this).language());
    const QColor primary = theme.scheme.primary;
    if (m_fromStop) {
        setStyleSheet(u"#routeEstimateTile { border-radius: 8px; background: %1; border: 1px solid %2; }"_s.arg(
            cssColor(theme.scheme.surfaceVariant), cssColor(theme.scheme.outlineVariant)));
    } else {
        setStyleSheet(u"#routeEstimateTile { border-radius: 8px; background: rgba(%1, %2, %3, 20); border: 1px solid rgba(%1, %2, %3, 71); }"_s
                          .arg(primary.red())
                          .arg(primary.green())
                          .arg(primary.blue()));
    }
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* icon = plainTextLabel(m_body);
    icon->setPixmap(materialIconOf(m_fromStop ? char16_t(0xe558) /* local_shipping */ : char16_t(0xe52e) /* directions */, primary, 15).pixmap(15, 15));
    head->addWidget(icon);
    auto* title = new QLabel(texts.title, m_body);
    title->setObjectName(u"routeEstimateTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(u"color: %1;"_s.arg(cssColor(primary)));
    head->addWidget(title, 1);
    column->addLayout(head);
    const bool known = !texts.summary.isEmpty();
    auto* summary = new QLabel(known ? texts.summary : AppStrings::of(this)(TextPair{"Route estimate unavailable", "Няма прогнозни данни за маршрута"}), m_body);
    summary->setObjectName(u"routeEstimateSummary"_s);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setProperty("known", known);
    if (!known)
        summary->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(summary);
    if (!texts.toll.isEmpty()) {
        auto* toll = new QLabel(texts.toll, m_body);
        toll->setObjectName(u"routeEstimateToll"_s);
        toll->setTextFormat(Qt::PlainText);
        toll->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        column->addWidget(toll);
    }
}

void RouteEstimateTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
