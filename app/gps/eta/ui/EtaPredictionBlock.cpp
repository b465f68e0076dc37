/*
 * Builds the card that shows one ETA prediction: a status header, an arrival half and a deadline
 * half with four figures, then a rest plan and notes where they apply. The constructor creates all
 * of it once from the prediction, the zone name and the given time, so other values need a new
 * block. Only the arrangement changes later: each resize passes its width to applyWidth, which
 * puts the two halves side by side or one above the other. When there is no prediction to show,
 * placeholder builds a separate card with the same surface and header. The local helpers give
 * widgets the object names by which styles and lookups find them.
 */
#include "gps/eta/ui/EtaPredictionBlock.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/format/DateTimeFormat.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/eta/EtaTimeTexts.h"
#include "core/ui/FontSizes.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kTitle{"Predictive ETA", "Прогнозно ETA"};
constexpr TextPair kOnTime{"On time", "Навреме"};
constexpr TextPair kAtRisk{"At risk", "Риск"};
constexpr TextPair kLate{"Late", "Закъснява"};
constexpr TextPair kNoDeadline{"No deadline", "Без срок"};
// This text carries its own colon and space because the zone is appended directly. Labels such as
// kWait have none, and ": " is added where they are used.
constexpr TextPair kDestination{"Destination: ", "Дестинация: "};
constexpr TextPair kZoneMissing{"Destination timezone not yet available - showing UTC",
    "Часовата зона на дестинацията все още не е налична - показва се UTC"};
constexpr TextPair kEta{"ETA", "ETA"};
constexpr TextPair kWait{"Wait for opening", "Изчакване до началото"};
constexpr TextPair kYourTime{"Your time", "Вашето време"};
constexpr TextPair kTarget{"Target", "Цел"};
constexpr TextPair kWindow{"Appointment window", "Часови прозорец"};
constexpr TextPair kCloses{"Closes", "Край"};
constexpr TextPair kKmLeft{"Km left", "Оставащи км"};
constexpr TextPair kWindowMargin{"Window margin", "Резерв до края"};
constexpr TextPair kMargin{"Margin", "Резерв"};
constexpr TextPair kRestAdded{"Rest added", "Добавена почивка"};
constexpr TextPair kZoneEstimated{"Destination timezone estimated from the stop location",
    "Часовата зона на дестинацията е определена по местоположението"};
constexpr TextPair kStale{"Prediction is stale", "Прогнозата е остаряла"};
constexpr TextPair kRestPlan{"Rest plan", "План за почивка"};
constexpr TextPair kNoPrediction{"No ETA prediction yet.", "Все още няма ETA прогноза."};
constexpr TextPair kCalculating{"Calculating ETA...", "Изчисляване на ETA..."};

// The alpha channel is written too, as #AARRGGBB, so a translucent theme colour stays translucent.
// Opaque red becomes "color: #ffff0000;".
QString colourStyle(const QColor& colour)
{
    return u"color: %1;"_s.arg(colour.name(QColor::HexArgb));
}

// A label given no colour takes the one that the card's style sheet sets for its labels; a given
// colour goes into the label's own style sheet, which wins over the card's. The parent may be null
// if the label is handed to iconLine, which adopts it.
QLabel* text(const QString& value, const char* name, QWidget* parent, std::optional<QColor> colour = std::nullopt,
    bool bold = false, qreal scale = 1.0)
{
    QLabel* label = plainTextLabel(value, QString::fromLatin1(name), parent);
    label->setWordWrap(true);
    if (colour)
        label->setStyleSheet(colourStyle(*colour));
    // The font is touched only on request, so a plain label keeps the one it was created with.
    if (bold || scale != 1.0) {
        QFont font = label->font();
        if (bold)
            font.setWeight(QFont::Bold);
        if (scale != 1.0)
            font = scaledBy(font, scale);
        label->setFont(font);
    }
    return label;
}

// Takes ownership of the content by moving it into the new row, which is why callers create that
// label with a null parent. The content gets all the spare width and the icon keeps its own.
QWidget* iconLine(char16_t glyph, const QColor& colour, QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new MaterialIconLabel(glyph, 18, row);
    icon->setColor(colour);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    content->setParent(row);
    layout->addWidget(content, 1, Qt::AlignVCenter);
    // The maximum policy stops the row from growing taller than its content when the column has
    // height to spare.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return row;
}

// The card's own surface in the theme, so that it reads the same on any background.
void paintSurface(QWidget* card, const AppTheme& theme)
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the card would lose its fill and border.
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The rule selects by object name, so the card must be named before this call. Without the
    // name in the selector, the border and background would also apply to every child widget.
    card->setStyleSheet(u"QWidget#%1 { background: %2; border: 1px solid %3; border-radius: 12px; } QWidget#%1 QLabel { color: %4; }"_s
                            .arg(card->objectName(), theme.scheme.surface.name(QColor::HexArgb),
                                theme.scheme.outlineVariant.name(QColor::HexArgb), theme.scheme.onSurface.name(QColor::HexArgb)));
}

QFrame* divider(QWidget* parent, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: %1;"_s.arg(colour.name(QColor::HexArgb)));
    return line;
}

// The header: icon, title and the status badge.
QWidget* header(GpsEtaPredictionStatus status, const AppStrings& s, const AppTheme& theme, QWidget* parent)
{
    // These starting values are the result for an unknown status. The switch has no default
    // branch, so compilers that warn about unhandled enumerators can point here when a status is
    // added.
    TextPair label = commonTexts::unknown;
    QColor colour = theme.scheme.onSurfaceVariant;
    switch (status) {
    case GpsEtaPredictionStatus::onTime: label = kOnTime; colour = theme.palette.success; break;
    case GpsEtaPredictionStatus::atRisk: label = kAtRisk; colour = theme.palette.warning; break;
    case GpsEtaPredictionStatus::late: label = kLate; colour = theme.scheme.error; break;
    case GpsEtaPredictionStatus::noDeadline: label = kNoDeadline; colour = theme.scheme.primary; break;
    case GpsEtaPredictionStatus::unknown: break;
    }
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIconLabel(materialIcon::barChart, 20, row);
    icon->setColor(theme.scheme.primary);
    layout->addWidget(icon);
    layout->addWidget(text(s(kTitle), "gps-eta-title", row, std::nullopt, true), 1);
    QLabel* badge = text(s(label), "gps-eta-status", row, colour, true);
    // text() turns wrapping on for every label. The badge turns it off to stay on one line, and
    // the title, which has the stretch, gives way instead.
    badge->setWordWrap(false);
    layout->addWidget(badge);
    return row;
}

// Stacks a bold value over its muted caption. The captions all share one object name, so a figure
// is found through the name of its value label.
QWidget* figure(const QString& value, const QString& label, const char* name, const AppTheme& theme, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text(value, name, box, std::nullopt, true));
    layout->addWidget(text(label, "gps-eta-figure-label", box, theme.scheme.onSurfaceVariant));
    return box;
}

} // namespace

EtaPredictionBlock::EtaPredictionBlock(const EtaPrediction& p, std::optional<QString> zoneName, Instant now, QWidget* parent)
    : QWidget(parent)
{
    // The name has to be set before paintSurface, which builds it into the style selector.
    setObjectName(u"gps-eta-summary"_s);
    // Texts and theme are looked up from the parent if there is one, otherwise from the block
    // itself.
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    paintSurface(this, theme);
    const Language language = s.language();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(header(p.status, s, theme, this));

    m_body = new QWidget(this);
    // A QBoxLayout is used directly because applyWidth changes its direction later without
    // rebuilding the widgets.
    m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);

    // Arrival.
    auto* arrival = new QWidget(m_body);
    auto* arrivalColumn = new QVBoxLayout(arrival);
    arrivalColumn->setContentsMargins(0, 0, 0, 0);
    // The current time is formatted only to get the zone's abbreviation and offset, so the offset
    // shown is the one in force now. No result means the zone cannot be shown, and the warning
    // line takes its place.
    const std::optional<ZonedTimeText> nowThere = formatArrivalInDestinationZone(now, zoneName, u"HH:mm"_s);
    if (nowThere)
        arrivalColumn->addWidget(iconLine(materialIcon::language, theme.scheme.onSurfaceVariant,
            text(s(kDestination) + nowThere->abbreviation + u" · "_s + nowThere->offsetText, "gps-eta-zone", nullptr),
            arrival));
    else
        arrivalColumn->addWidget(iconLine(materialIcon::warning, theme.palette.warning,
            text(s(kZoneMissing), "gps-eta-zone", nullptr, theme.palette.warning), arrival));
    arrivalColumn->addWidget(text(s(kEta), "gps-eta-label", arrival, theme.scheme.onSurfaceVariant));
    // The arrival stored in the details comes before the predicted one. If its text is missing or
    // does not parse, the prediction's own arrival is used, and arrivalAt stays empty only if both
    // are absent.
    const std::optional<QString> routeArrival = p.detailText("routeArrivalAt");
    std::optional<Instant> arrivalAt = routeArrival ? Instant::parseIso(*routeArrival) : std::nullopt;
    if (!arrivalAt)
        arrivalAt = p.predictedArrivalAt;
    arrivalColumn->addWidget(text(etaInstantText(arrivalAt, zoneName, u"dd MMM, HH:mm"_s), "gps-eta-arrival", arrival,
        std::nullopt, true, 1.5));
    if (arrivalAt)
        arrivalColumn->addWidget(text(etaTimeToDestination(*arrivalAt, now, language), "gps-eta-time-to-destination", arrival,
            theme.scheme.primary));
    // Waiting shows from 1 second upwards, so a stored 0 or a negative value adds no line.
    if (const auto waiting = p.detailInt("appointmentWaitingSeconds"); waiting && *waiting >= 1)
        arrivalColumn->addWidget(text(s(kWait) + u": "_s + etaPlainDuration(waiting), "gps-eta-waiting", arrival));
    // The viewer's own time is added only when the formatter supplies a local text. The block
    // dereferences arrivalAt, so it relies on the formatter giving no result for a missing
    // arrival.
    if (const auto zoned = formatArrivalInDestinationZone(arrivalAt, zoneName, u"HH:mm"_s); zoned && zoned->localText) {
        // The offset is read from the converted arrival and not from the current time, so it
        // follows daylight saving on that date. On a device at UTC+2, an arrival at 10:00 UTC
        // reads 12:00 with an offset of 7200 seconds.
        const QDateTime local = arrivalAt->toUtc().toDateTime().toLocalTime();
        arrivalColumn->addWidget(text(s(kYourTime) + u": "_s + QLocale().toString(local, u"HH:mm"_s) + u' '
                + formatUtcOffset(local.offsetFromUtc()), "gps-eta-your-time", arrival));
    }
    // The stretch holds the content at the top when the other half is taller.
    arrivalColumn->addStretch(1);
    m_bodyLayout->addWidget(arrival, 1);

    m_divider = divider(m_body, theme.scheme.outlineVariant);
    m_bodyLayout->addWidget(m_divider);

    // Deadline and figures.
    auto* deadline = new QWidget(m_body);
    auto* deadlineColumn = new QVBoxLayout(deadline);
    deadlineColumn->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> windowEnd = p.detailText("appointmentWindowEndAt");
    // Only the presence of the text decides this, not whether it parses, so the window layout is
    // chosen even if the end time is unreadable.
    const bool window = windowEnd.has_value();
    QString heading = s(window ? kWindow : kTarget);
    const QString date = etaInstantText(p.targetDeadlineAt, zoneName, u"dd MMM"_s);
    // A date that comes back as "-" is left out, so the heading then consists of its label alone.
    if (date != u"-"_s)
        heading += u"  "_s + date;
    deadlineColumn->addWidget(iconLine(materialIcon::calendarToday, theme.scheme.onSurfaceVariant,
        text(heading, "gps-eta-deadline-heading", nullptr), deadline));
    const QString targetTime = etaInstantText(p.targetDeadlineAt, zoneName, u"HH:mm"_s);
    if (window) {
        deadlineColumn->addWidget(text(s(kTarget), "gps-eta-target-label", deadline, theme.scheme.onSurfaceVariant));
        // Both times share one label, for example "10:00  →  12:00", so a lookup of the deadline
        // label finds the whole range. Without a window the same name holds the target time only.
        deadlineColumn->addWidget(text(targetTime + u"  →  "_s
                + etaInstantText(Instant::parseIso(*windowEnd), zoneName, u"HH:mm"_s), "gps-eta-deadline", deadline,
            std::nullopt, true));
        deadlineColumn->addWidget(text(s(kCloses), "gps-eta-closes-label", deadline, theme.scheme.onSurfaceVariant));
    } else {
        deadlineColumn->addWidget(text(targetTime, "gps-eta-deadline", deadline, std::nullopt, true));
    }
    deadlineColumn->addWidget(divider(deadline, theme.scheme.outlineVariant));
    auto* figures = new QGridLayout;
    // An absent basis compares unequal to the text, so the plain margin caption is used. The basis
    // changes the caption only; the figure is marginSeconds either way.
    const bool windowBasis = p.detailText("marginBasis") == u"window_end"_s;
    figures->addWidget(figure(etaDistance(p.routeDistanceMeters), s(kKmLeft), "gps-eta-km-left", theme, deadline), 0, 0);
    figures->addWidget(figure(etaSignedDuration(p.marginSeconds), s(windowBasis ? kWindowMargin : kMargin), "gps-eta-margin",
                           theme, deadline), 0, 1);
    figures->addWidget(figure(etaPlainDuration(p.trafficDelaySeconds), s(gpsSharedTexts::traffic), "gps-eta-traffic", theme, deadline), 1, 0);
    figures->addWidget(figure(etaPlainDuration(p.projectedBreakSeconds), s(kRestAdded), "gps-eta-rest-added", theme, deadline),
        1, 1);
    deadlineColumn->addLayout(figures);
    deadlineColumn->addStretch(1);
    m_bodyLayout->addWidget(deadline, 1);
    column->addWidget(m_body);

    // Rest plan.
    if (const auto plan = etaRestPlan(p, language)) {
        // A plan without detail fits on one line with its compact text, while a detailed one gets
        // a tinted box with one label for each line.
        if (!plan->detailed) {
            column->addWidget(iconLine(materialIcon::hotel, theme.scheme.onSurfaceVariant,
                text(s(kRestPlan) + u": "_s + plan->compactLine, "gps-eta-rest-plan", nullptr, std::nullopt, true), this));
        } else {
            auto* box = new QFrame(this);
            // The compact label and this frame share one name, so a search for the rest plan has
            // to allow for either widget type.
            box->setObjectName(u"gps-eta-rest-plan"_s);
            // A theme may leave the container colour unset, and the primary colour then stands in.
            // The low alpha keeps the card's surface visible behind the text.
            QColor tint = theme.scheme.primaryContainer.isValid() ? theme.scheme.primaryContainer : theme.scheme.primary;
            tint.setAlphaF(0.18);
            box->setStyleSheet(u"QFrame#gps-eta-rest-plan { background: %1; border-radius: 6px; }"_s.arg(tint.name(QColor::HexArgb)));
            auto* lines = new QVBoxLayout(box);
            lines->addWidget(iconLine(materialIcon::hotel, theme.scheme.onSurfaceVariant,
                text(s(kRestPlan), "gps-eta-rest-plan-heading", nullptr, std::nullopt, true), box));
            for (const QString& line : plan->lines) {
                // Emphasis is worked out from the wording of the line, in both languages. These
                // prefixes must stay in step with the text etaRestPlan produces, or the
                // highlighting disappears without any error.
                const bool fresh = line.startsWith(u"After rest"_s) || line.startsWith(u"След почивката"_s);
                // A line that ends in a bracketed part is also bold but keeps the normal colour.
                // Lines starting with "Current" or its Bulgarian counterpart are excluded, even
                // when they end in brackets.
                const bool inProgress = line.contains(u"(") && line.endsWith(u')') && !line.startsWith(u"Current"_s)
                    && !line.startsWith(u"Дневно"_s);
                std::optional<QColor> colour;
                if (fresh)
                    colour = theme.scheme.primary;
                lines->addWidget(text(line, "gps-eta-rest-line", box, colour, fresh || inProgress));
            }
            column->addWidget(box);
        }
    }
    if (p.detailFlag("timezoneFallbackUsed")) {
        QLabel* note = text(s(kZoneEstimated), "gps-eta-zone-estimated", this, theme.scheme.error);
        QFont small = note->font();
        small = scaledBy(small, 0.85);
        note->setFont(small);
        column->addWidget(note);
    }
    // The comparison is strict, so a block built exactly at staleAt() shows no note. It is made
    // once, so a card left open does not turn stale by itself.
    if (now > p.staleAt())
        column->addWidget(text(s(kStale), "gps-eta-stale", this, theme.scheme.onSurfaceVariant, true));
    // Sets direction, divider and object name from the width at construction, so the body has a
    // definite layout before the first resize event.
    applyWidth(width());
}

// Uses no member of the block and returns an ordinary widget owned by the parent; with a null
// parent the caller has to own it. The header gets the unknown status, so the badge stays neutral
// both while loading and when there is no prediction.
QWidget* EtaPredictionBlock::placeholder(bool loading, QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(u"gps-eta-placeholder"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : card);
    const AppTheme& theme = themeOf(parent ? parent : card);
    paintSurface(card, theme);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(header(GpsEtaPredictionStatus::unknown, s, theme, card));
    column->addWidget(text(s(loading ? kCalculating : kNoPrediction), "gps-eta-placeholder-text", card,
        theme.scheme.onSurfaceVariant));
    return card;
}

void EtaPredictionBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width comes from the event, and the switch is made after the base class has handled the
    // resize.
    applyWidth(event->size().width());
}

// Needs the body, its layout and the divider, so the constructor must have created them before the
// first call. A width of exactly kWideWidth already counts as wide.
void EtaPredictionBlock::applyWidth(int width)
{
    const bool wide = width >= kWideWidth;
    m_bodyLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The line must run across the layout direction: vertical between halves that are side by
    // side, horizontal between stacked ones.
    m_divider->setFrameShape(wide ? QFrame::VLine : QFrame::HLine);
    // The name follows the arrangement, so the current layout can be told from outside by looking
    // up the body's name.
    m_body->setObjectName(wide ? u"gps-eta-wide-layout"_s : u"gps-eta-narrow-layout"_s);
}

} // namespace quorvane
