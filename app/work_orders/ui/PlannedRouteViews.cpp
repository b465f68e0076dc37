/*
 * Shows one leg of a planned route as a tile, and opens dialogs for its tolls per country and its
 * access warnings. The tile keeps its leg and rebuilds its contents from it on a change of
 * language or palette. A click on the toll value leads to the toll dialog if the leg has such
 * details, and a click on the warning banner leads to the warnings dialog. Both dialogs share one
 * frame, which a callback fills with rows before they are opened without blocking; they delete
 * themselves when closed.
 */
#include "work_orders/ui/PlannedRouteViews.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/ui/PlannedRouteViewsParts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using plannedRouteViewsParts::clearColumn;
using plannedRouteViewsParts::divider;
using plannedRouteViewsParts::icon;
using plannedRouteViewsParts::setTextColour;
using plannedRouteViewsParts::textLabel;
using plannedRouteViewsParts::valueRow;

constexpr QChar kArrow(0x2192);

// Picks the mark for a warning by its exact code. A missing code equals none of the literals and
// so gets the general warning mark, as does an unknown one.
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

// The alpha is a fraction, so 0.3 leaves the colour at 30 percent and lets the background show
// through.
QString tinted(const QColor& colour, double alpha)
{
    return cssColor(withAlpha(colour, alpha));
}

// A value that runs `onClick` when clicked, if it has one.
class ClickableItem : public QWidget {
public:
    ClickableItem(std::function<void()> onClick, QWidget* parent) : QWidget(parent), m_onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, and only inside the item, so that a press can be called off by dragging
        // away. An item without a function takes the same path and does nothing here.
        if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        // The base class ignores the event, which lets it travel on to the parent widget.
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

// A route dialog, gone once closed: the glyph and title (`name` + "Title") over a column that
// scrolls, which `fillRows` fills, and one button at the right (named `buttonName`) that accepts.
// The dialog is named `name` + "Dialog".
QDialog* routeDialog(QWidget* context, const QString& name, const QString& title, char16_t glyph, const QColor& glyphColour,
    const QString& buttonText, const QString& buttonName, const std::function<void(QWidget*, QVBoxLayout*)>& fillRows)
{
    // The context's window becomes the parent. The dialog is only built here; the caller sets any
    // size it wants and opens it.
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(name + u"Dialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    header->addWidget(icon(glyph, 24, glyphColour, dialog));
    header->addWidget(textLabel(title, dialog, name + u"Title"_s, 600), 1);
    column->addLayout(header);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    // Runs once and before this function returns, so callers may capture their locals by
    // reference. The callback is not kept.
    fillRows(body, rows);
    // Takes up the spare height under the rows, which would otherwise be spread between them.
    rows->addStretch(1);
    // Handed over only now that the body has its layout and rows, as QScrollArea expects.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* button = new QPushButton(buttonText, dialog);
    button->setObjectName(buttonName);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(button, 0, Qt::AlignRight);
    return dialog;
}

} // namespace

// --- dialogs -------------------------------------------------------------------------------------

void showTollDetailsDialog(QWidget* context, const QMap<QString, double>& tollsByCountry, std::optional<double> total)
{
    // Tolerates a missing context, because strings, theme and the dialog's parent are all taken
    // from it.
    if (!context)
        return;
    const AppStrings& strings = AppStrings::of(context);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(context);
    QDialog* dialog = routeDialog(context, u"tollDetails"_s, strings(routeTexts::tollDetails), materialIcon::euro,
        theme.scheme.primary, strings(commonTexts::close), u"tollDetailsClose"_s, [&](QWidget* body, QVBoxLayout* rows) {
        // Counts the rows beside the iterator, only to know which one is last.
        int index = 0;
        for (auto it = tollsByCountry.cbegin(); it != tollsByCountry.cend(); ++it, ++index) {
            auto* row = new QWidget(body);
            row->setObjectName(u"tollDetailsRow"_s);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            // A stored code as the route's provider wrote it ("de "): shown and named as the whole
            // trip's breakdown adds it up.
            const QString code = it.key().trimmed().toUpper();
            // The normalised code serves for both the text and the country's name, so a stored "de
            // " is shown as "DE" and looked up as "DE".
            line->addWidget(textLabel(code, row, u"tollDetailsCode"_s));
            QLabel* name = textLabel(u"("_s + tollCountryLabel(code, language) + u")"_s, row, u"tollDetailsCountry"_s);
            setTextColour(name, theme.scheme.onSurfaceVariant);
            name->setMinimumWidth(0);
            // An ignored width hint lets a long country name shrink and be cut, instead of
            // widening the row and pushing the amount out. Code and amount keep the widths they
            // ask for.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            const double amount = it.value();
            // An amount that is not finite becomes a dash, while the row itself stays.
            line->addWidget(textLabel(std::isfinite(amount) ? formatEuro(amount, language) : u"—"_s, row, u"tollDetailsAmount"_s, 500));
            rows->addWidget(row);
            // Dividers stand between rows only, so none follows the last; the thicker line above
            // the total comes there instead.
            if (index + 1 < tollsByCountry.size()) {
                rows->addSpacing(8);
                rows->addWidget(divider(body, 1, theme.scheme.outlineVariant));
                rows->addSpacing(7);
            }
        }
        rows->addSpacing(8);
        rows->addWidget(divider(body, 2, theme.scheme.outline));
        rows->addSpacing(8);
        // The total is the one passed in, not the sum of the rows, so the two can differ, for
        // instance when a row shows a dash.
        rows->addWidget(valueRow(strings(commonTexts::total), formatEuro(total, language), u"tollDetailsTotal"_s, body));
        });
    dialog->open();
}

void showAccessWarningsDialog(QWidget* context, const QList<LegAccessWarning>& warnings)
{
    // With no warnings there is nothing to acknowledge, so no dialog appears.
    if (!context || warnings.isEmpty())
        return;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    QDialog* dialog = routeDialog(context, u"accessWarnings"_s, strings(routeTexts::warningsTitle), materialIcon::warning,
        theme.scheme.error, strings(routeTexts::understood), u"accessWarningsUnderstood"_s,
        [&](QWidget* body, QVBoxLayout* rows) {
        rows->setSpacing(12);
        QLabel* intro = textLabel(strings(routeTexts::warningsIntro), body, u"accessWarningsIntro"_s);
        intro->setWordWrap(true);
        setTextColour(intro, theme.scheme.onSurfaceVariant);
        rows->addWidget(intro);
        rows->addSpacing(4);
        // The list is read by reference only while the rows are being built; the labels hold their
        // own texts, so the caller's list need not outlive the call.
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
            // Aligned to the top so that the mark stays beside the first line when the message
            // wraps.
            line->addWidget(badge, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QLabel* message = textLabel(warning.displayMessage(), row, u"accessWarningMessage"_s, 500);
            message->setWordWrap(true);
            texts->addWidget(message);
            // The index counts from 0 and the stops shown count from 1, so index 0 reads as stop
            // 1. A warning not tied to a stop gets no such line.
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
        // Selecting by object name keeps the background off the labels in the box, which are
        // QFrames too.
        tipBox->setStyleSheet(u"QFrame#accessWarningsTip { background: %1; border-radius: 8px; }"_s.arg(tinted(theme.scheme.primaryContainer, 0.3)));
        auto* tipLine = new QHBoxLayout(tipBox);
        tipLine->setContentsMargins(12, 12, 12, 12);
        tipLine->addWidget(icon(materialIcon::lightbulbOutline, 18, theme.scheme.primary, tipBox), 0, Qt::AlignTop);
        QLabel* tipText = textLabel(strings(routeTexts::tip), tipBox, u"accessWarningsTipText"_s);
        tipText->setWordWrap(true);
        tipLine->addWidget(tipText, 1);
        rows->addWidget(tipBox);
        });
    dialog->setMaximumWidth(400);
    // Takes the full allowed width with the height the contents suggest; longer lists scroll
    // inside the dialog.
    dialog->resize(400, dialog->sizeHint().height());
    // open() returns at once and leaves the dialog to live until it is closed, so the code after
    // it must not expect an answer.
    dialog->open();
}

// --- access-warning banner -----------------------------------------------------------------------

AccessWarningBanner::AccessWarningBanner(QList<LegAccessWarning> warnings, QWidget* parent)
    : QFrame(parent), m_warnings(std::move(warnings))
{
    // The banner keeps its own list of warnings, since the dialog is filled from it at the time of
    // the click. Its texts and colours are set once; the tile replaces the whole banner when it
    // rebuilds.
    setObjectName(u"accessWarningBanner"_s);
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setStyleSheet(u"QFrame#accessWarningBanner { background: %1; border-radius: 6px; }"_s.arg(tinted(theme.scheme.errorContainer, 0.3)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(icon(materialIcon::warning, 16, theme.scheme.error, this));
    // A single warning is quoted in full, whereas several are only counted, 4 warnings giving "4"
    // followed by the general text. The tile creates a banner only for a leg whose warning list is
    // not empty.
    const QString text = m_warnings.size() == 1 ? m_warnings.front().displayMessage()
                                                : QString::number(m_warnings.size()) + strings(routeTexts::accessWarnings);
    m_text = textLabel(text, this, u"accessWarningBannerText"_s, 500);
    m_text->setWordWrap(true);
    // Limits the text to two lines: with a line spacing of 17 px the height is 17 * 2 + 2 = 36.
    // Anything longer is cut here but can be read in the dialog.
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
    setTextColour(m_text, theme.scheme.error);
    line->addWidget(m_text, 1);
    line->addWidget(icon(materialIcon::chevronRight, 16, theme.scheme.error, this));
}

// Returns the text as set, including any part that the height limit hides.
QString AccessWarningBanner::text() const
{
    return m_text->text();
}

// Follows the same rule as the clickable values: left button, released inside the banner.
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

// Requires a toll total as well as a list of countries that is present and not empty. A leg with
// just a total shows the figure but offers no dialog. rebuild() asks this too, so the mark and the
// click always go together.
bool RouteLegTile::hasTollDetails() const
{
    return m_leg.tollEuro && m_leg.tollsByCountry && !m_leg.tollsByCountry->isEmpty();
}

// Repeats the test because it can be called without a click; the list is dereferenced right after,
// which needs it to be present.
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

// Clears the column and builds it anew from m_leg, so it can run any number of times. The parts
// follow from top to bottom: title, names, values and, if there are any, the warnings.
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
    // Empty names are left out before joining, so a leg with only one known name shows it without
    // a stray arrow, and one with none gets no such line at all.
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
    // Lets the values wrap onto further lines when the tile is narrow.
    auto* flow = new FlowLayout(values, 20);
    flow->setContentsMargins(0, 0, 0, 0);
    // Builds one mark with its text and returns the item, so that the toll entry can be extended
    // afterwards. The label is not visible: it goes into the tooltip and, with the text, into the
    // accessible name.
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
    value(materialIcon::straighten, commonTexts::distance, formatLegDistance(m_leg.distanceMeters, language), u"routeLegDistance"_s);
    value(materialIcon::accessTime, commonTexts::drivingTime, formatLegDuration(m_leg.drivingSeconds, language),
        u"routeLegDuration"_s);
    const bool details = hasTollDetails();
    // Without details an empty function is passed, which makes the item an ordinary value. The
    // captured tile is the item's ancestor and therefore outlives it.
    QWidget* toll = value(materialIcon::toll, workOrderSharedTexts::tollCosts, formatEuro(m_leg.tollEuro, language), u"routeLegToll"_s,
        details ? std::function<void()>([this] { openTollDetails(); }) : std::function<void()>());
    if (details) {
        auto* info = icon(materialIcon::infoOutline, 15, theme.scheme.primary, toll);
        info->setObjectName(u"routeLegTollInfo"_s);
        // The cast holds because the helper above gives its items a QHBoxLayout; changing the
        // layout there means changing this line as well.
        static_cast<QHBoxLayout*>(toll->layout())->addWidget(info);
        // Replaces the tooltip with the hint that there is more to see. The accessible name keeps
        // the label and the amount.
        toll->setToolTip(strings(routeTexts::viewTollDetails));
        toll->setCursor(Qt::PointingHandCursor);
    }
    m_column->addWidget(values);
    // Tests for presence before emptiness, as the list may be missing altogether. The banner comes
    // last and takes its own list, converted from the leg's raw warnings.
    if (m_leg.accessWarnings && !m_leg.accessWarnings->isEmpty()) {
        m_column->addSpacing(6);
        m_column->addWidget(new AccessWarningBanner(legAccessWarnings(*m_leg.accessWarnings), this));
    }
}

// --- whole-trip card ------------------------------------------------------------------------------

// --- the panel -----------------------------------------------------------------------------------

} // namespace quorvane
