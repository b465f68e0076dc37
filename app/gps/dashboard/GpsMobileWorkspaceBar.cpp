/*
 * Builds a row of three switch buttons and a two-line directions button, both with their child
 * widgets made once in the constructor. What depends on language, theme or state is kept apart in
 * each class's restyle(), which runs at the end of construction and again on a language or palette
 * change. A press in the bar only reports a workspace through chosen(); the marked button follows
 * m_current, which is set at construction. The directions button also restyles when setRoute()
 * brings a different route, which can change its size.
 */
#include "gps/dashboard/GpsMobileWorkspaceBar.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/dashboard/GpsRouteResultCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <array>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kBarDirections{"Directions", "Маршрут"};


// What one button of the bar is made from; the name becomes the widget's object name, so it must
// stay Latin-1.
struct WorkspaceEntry {
    GpsMobileWorkspace workspace;
    const char* name;
    TextPair label;
    char16_t glyph;
};

// The order here is the order on screen. It also ties each button to its entry: restyle() reads
// entry i for m_items[i], so the constructor must append the buttons in this same order.
constexpr std::array<WorkspaceEntry, 3> kWorkspaceEntries{{
    {GpsMobileWorkspace::live, "gps-workspace-live", gpsSharedTexts::liveLocation, materialIcon::map},
    {GpsMobileWorkspace::history, "gps-workspace-history", commonTexts::history, materialIcon::history},
    {GpsMobileWorkspace::geofences, "gps-workspace-geofences", gpsSharedTexts::geofences, materialIcon::borderOuter},
}};

} // namespace

GpsMobileWorkspaceBar::GpsMobileWorkspaceBar(GpsMobileWorkspace current, QWidget* parent) : QFrame(parent), m_current(current)
{
    setObjectName(u"gps-mobile-workspace-navigation"_s);
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(4);
    for (const WorkspaceEntry& entry : kWorkspaceEntries) {
        auto* item = new QPushButton(this);
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setCheckable(true);
        item->setMinimumHeight(44);
        // Ignored takes the text width out of the layout's reckoning, so with equal stretch the
        // three buttons share the row evenly whatever the language: at 384 px, less 16 of margins
        // and 8 of spacing, each gets 120.
        item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // A checkable button has already flipped its checked state when clicked arrives, so a
        // press on the current entry would leave it unmarked. restyle() sets the marks back from
        // m_current before the signal goes out.
        connect(item, &QPushButton::clicked, this, [this, workspace = entry.workspace] {
            // The chosen look stays with the current workspace until the screen changes it.
            restyle();
            Q_EMIT chosen(workspace);
        });
        row->addWidget(item, 1);
        m_items.append(item);
    }
    restyle();
}

void GpsMobileWorkspaceBar::restyle()
{
    // Styling sends a palette change of its own.
    if (m_restyling)
        return;
    // The rollback clears the flag on every way out of the function, so a later theme change is
    // not locked out.
    const QScopedValueRollback guard(m_restyling, true);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"QFrame#gps-mobile-workspace-navigation { background: %1; border-top: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const WorkspaceEntry& entry = kWorkspaceEntries[size_t(i)];
        QPushButton* item = m_items[i];
        const bool selected = entry.workspace == m_current;
        const QColor ink = selected ? theme.scheme.onPrimaryContainer : theme.scheme.onSurfaceVariant;
        item->setChecked(selected);
        item->setText(s(entry.label));
        item->setAccessibleName(s(entry.label));
        item->setIcon(materialIconOf(entry.glyph, ink, 19));
        item->setStyleSheet(u"QPushButton { border: none; border-radius: 8px; padding: 0 6px; background: %1; color: %2; font-weight: %3; }"_s.arg(
            selected ? cssColor(theme.scheme.primaryContainer) : u"transparent"_s, cssColor(ink), selected ? u"700"_s : u"600"_s));
    }
}

void GpsMobileWorkspaceBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// Dividing as a double keeps the part below a kilometre for the one decimal: 123456 m goes in as
// 123.456, where whole-number division would leave 123.
QString gpsDirectionsSummary(qint64 metres, qint64 seconds, Language language)
{
    return gpsRouteNumber(double(metres) / 1000.0, 1, language) + u" km · "_s + gpsRouteDurationText(seconds, language);
}

GpsDirectionsButton::GpsDirectionsButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(u"gps-route-planner-open"_s);
    setMinimumHeight(44);
    setMaximumWidth(320);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);
    m_icon = plainTextLabel(this);
    // The labels lie on top of the button, so they let the mouse through for the press and hover
    // to reach it.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_title = plainTextLabel(QString(), u"gps-route-planner-open-title"_s, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_title);
    m_summary = plainTextLabel(QString(), u"gps-route-planner-open-summary"_s, this);
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_summary->hide();
    column->addWidget(m_summary);
    row->addLayout(column, 1);
    restyle();
}

// An equal route, or none after none, changes nothing and costs no restyling or new layout.
void GpsDirectionsButton::setRoute(std::optional<std::pair<qint64, qint64>> route)
{
    if (m_route == route)
        return;
    m_route = route;
    restyle();
}

// The button has no text or icon of its own, so its size comes from the inner layout, kept to at
// most 320 wide and at least 44 high: an inner 400 x 38 gives 320 x 44.
QSize GpsDirectionsButton::sizeHint() const
{
    const QSize inner = layout() ? layout()->sizeHint() : QSize(120, 44);
    return QSize(std::min(320, inner.width()), std::max(44, inner.height()));
}

void GpsDirectionsButton::restyle()
{
    if (m_restyling)
        return;
    const QScopedValueRollback guard(m_restyling, true);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"QPushButton#gps-route-planner-open { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_icon->setPixmap(materialIconOf(materialIcon::directions, theme.scheme.primary, 20).pixmap(20, 20));
    setLabelText(m_title, s(kBarDirections));
    m_title->setStyleSheet(u"font-weight: 600;"_s);
    // The title is a separate label, so the button itself needs the name for screen readers.
    setAccessibleName(s(kBarDirections));
    // A hidden summary takes no room in the column, which leaves the title alone in the middle.
    m_summary->setVisible(m_route.has_value());
    if (m_route) {
        setLabelText(m_summary, gpsDirectionsSummary(m_route->first, m_route->second, s.language()));
        m_summary->setStyleSheet(u"font-size: 11px; color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    }
    // The summary may have come, gone or changed length, so the surrounding layout must ask
    // sizeHint() again.
    updateGeometry();
}

void GpsDirectionsButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

} // namespace quorvane
