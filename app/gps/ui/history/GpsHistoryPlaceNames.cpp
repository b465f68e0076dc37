/*
 * Finds place names for positions and shows a position as an address line and a coordinates line,
 * each with a copy button. GpsHistoryPlaceNames remembers each answer and sends one look-up per
 * position, however many callers ask while it is under way. GpsLocationLines prefers the address
 * it was given; without one it asks for the name, shows the coordinates meanwhile, and rebuilds
 * itself when the answer comes.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "gps/ui/history/GpsHistoryViewParts.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Place names and location lines

GpsHistoryPlaceNames::GpsHistoryPlaceNames(Lookup lookup) : m_lookup(std::move(lookup)) {}

GpsHistoryPlaceNames::~GpsHistoryPlaceNames() = default;

// Returns a name, an empty string when there is none to be had, or nullopt while the look-up is
// still running. `answered` is kept and called only in that last case, so a caller that gets a
// value must use it directly.
std::optional<QString> GpsHistoryPlaceNames::placeName(LatLng position, std::function<void()> answered)
{
    // Shortest round-trip digits: nearby positions never share a key (and a name).
    const QString key = shortestNumberText(position.latitude) + u',' + shortestNumberText(position.longitude);
    // Empty answers are found here as well, so a position whose look-up failed isn't asked for
    // again by this object.
    if (const auto known = m_names.constFind(key); known != m_names.constEnd())
        return *known;
    // An empty name rather than nullopt, because no answer would ever follow.
    if (!m_lookup)
        return QString();
    const bool asking = m_waiting.contains(key);
    if (!asking) {
        // The entry marks the position as asked for and has to exist before the task starts. ask()
        // may finish at once and remove it; if it were made afterwards, it would stay behind as a
        // look-up that never ends.
        m_waiting[key];
        startOwnedTask(m_guard.ticket(), u"gpsHistoryPlaceName"_s,
            [this, key, position, ticket = m_guard.ticket()] { return ask(key, position, ticket); });
        // A look-up that answers without waiting has answered by now: the asker takes the name
        // here, not through a call back into its own build.
        if (const auto known = m_names.constFind(key); known != m_names.constEnd())
            return *known;
    }
    if (answered)
        m_waiting[key].append(std::move(answered));
    return std::nullopt;
}

// Key and position are taken by value because the caller's copies are gone once the look-up
// suspends. A look-up that throws counts as one without a name.
QCoro::Task<void> GpsHistoryPlaceNames::ask(QString key, LatLng position, AsyncGuard::Ticket ticket)
{
    std::optional<QString> name;
    try {
        name = co_await m_lookup(position.latitude, position.longitude);
    } catch (const std::exception&) {
        name.reset();
    }
    // The ticket no longer holds if this object went away during the wait, so it is tested before
    // the first use of a member.
    if (!ticket)
        co_return;
    // The name is stored before the callers are told, since they ask placeName() again and must
    // find it there.
    m_names.insert(key, name.value_or(QString()).trimmed());
    // The list is moved out first: a callback may come back into placeName() and change m_waiting,
    // and the loop then runs over a local list only.
    const QList<std::function<void()>> waiting = m_waiting.take(key);
    for (const std::function<void()>& tell : waiting)
        if (tell)
            tell();
}

namespace {

constexpr TextPair kCopyAddress{"Copy address", "Копиране на адреса"};
constexpr TextPair kCopyCoordinates{"Copy coordinates", "Копиране на координатите"};
constexpr TextPair kAddressCopied{"Address copied to clipboard", "Адресът е копиран в клипборда"};
constexpr TextPair kCoordinatesCopied{"Coordinates copied to clipboard", "Координатите са копирани в клипборда"};


} // namespace

GpsLocationLines::GpsLocationLines(LatLng position, std::optional<QString> knownAddress, GpsHistoryPlaceNames* placeNames,
    bool expanded, std::function<void()> toggleExpanded, QWidget* parent)
    : QWidget(parent), m_position(position), m_known(std::move(knownAddress)), m_placeNames(placeNames),
      m_expanded(expanded), m_toggle(std::move(toggleExpanded))
{
    setObjectName(u"gps-location-lines"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(4);
    rebuild();
}

// Replaces the rows with new ones. After an answer this runs a second time, now finds the stored
// name, and so doesn't wait again.
void GpsLocationLines::rebuild()
{
    // takeAt() hands the layout item to the caller, so it is deleted here; that doesn't delete its
    // widget, which is passed to retire().
    while (QLayoutItem* item = layout()->takeAt(0)) {
        historyViews::retire(item->widget());
        delete item;
    }
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QString address = m_known.value_or(QString()).trimmed();
    if (address.isEmpty() && m_placeNames) {
        // The answer may come after this widget is gone, so the callback holds a guarded pointer.
        // A pending look-up gives no address for now, and only the coordinates are shown.
        QPointer<GpsLocationLines> self(this);
        address = m_placeNames->placeName(m_position, [self] {
                                   if (self)
                                       self->rebuild();
                               })
                      .value_or(QString());
    }
    // Builds one row and returns its layout, so that the address row can take a further button.
    const auto line = [&](const QString& key, const QString& text, bool wrap, const QColor& color, int weight,
                          const TextPair& tip, const TextPair& copied) {
        auto* row = new QWidget(this);
        row->setObjectName(key);
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        QLabel* label = historyViews::plainLabel(key + u"-text"_s, row);
        label->setWordWrap(wrap);
        // An unwrapped text is cut at 260 px, but the tooltip and the copy button below keep the
        // full one.
        label->setText(wrap ? text : QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, 260));
        label->setToolTip(text);
        label->setSizePolicy(QSizePolicy::Expanding, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        label->setStyleSheet(u"color: %1; font-weight: %2;"_s.arg(cssColor(color)).arg(weight));
        h->addWidget(label, 1);
        QToolButton* copy = iconToolButton(key + u"-copy"_s, materialIcon::contentCopy, theme.scheme.onSurfaceVariant, s(tip), row);
        copy->setIconSize(QSize(14, 14));
        // Its own least size: a least size of none let the row squeeze it below its 24 px.
        fixToolButtonSize(copy, QSize(24, 24));
        copy->setCursor(Qt::PointingHandCursor);
        connect(copy, &QToolButton::clicked, this, [this, text, message = s(copied)] {
            QGuiApplication::clipboard()->setText(text);
            showSnackMessage(QPointer<QWidget>(this), message);
        });
        h->addWidget(copy);
        layout()->addWidget(row);
        return h;
    };
    if (!address.isEmpty()) {
        // Wrapped only when it would not fit: a short address stays one line high.
        QHBoxLayout* row = line(u"gps-location-address"_s, address, m_expanded && address.size() > kLongAddress,
            theme.scheme.onSurface, 500, kCopyAddress, kAddressCopied);
        // The arrow is offered only for a long address and only if there is a handler to call. The
        // button doesn't change m_expanded itself; the handler decides what follows.
        if (address.size() > kLongAddress && m_toggle) {
            QToolButton* more = iconToolButton(u"gps-location-expand"_s,
                m_expanded ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, {}, this);
            more->setIconSize(QSize(16, 16));
            fixToolButtonSize(more, QSize(24, 24));
            connect(more, &QToolButton::clicked, this, [toggle = m_toggle] { toggle(); });
            row->addWidget(more);
        }
    }
    line(u"gps-location-coordinates"_s, historyViews::formatLatLng(m_position), false, theme.scheme.onSurfaceVariant, 400,
        kCopyCoordinates, kCoordinatesCopied);
}

} // namespace quorvane
