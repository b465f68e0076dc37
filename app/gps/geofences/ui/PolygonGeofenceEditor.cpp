/*
 * Lets the user edit the vertices of one stored polygon geofence on a map, in a wide or a narrow
 * layout chosen at construction. The constructor builds the widgets and starts the load, which
 * fills m_vertices; taps, drags, removals, undo and clear change that list and then call
 * showState(), which derives the visible state from the fields. Nothing reaches the repository
 * until the save, which writes the whole list back and leaves through m_goBack. Load, save and
 * clear are coroutines, so each checks that the editor still exists after its wait.
 */
#include "gps/geofences/ui/PolygonGeofenceEditor.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "core/ui/FontSizes.h"
#include "gps/geofences/ui/PolygonGeofenceTexts.h"
#include "gps/geofences/ui/PolygonVertexMap.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The tool buttons are 56 px squares, and retranslate() gives them a 28 px corner radius, half of
// this, which makes them circles. Change the two together.
constexpr int kToolSize = 56;
// As many vertices as the backend keeps of one polygon.
constexpr int kMaxPolygonVertices = 500;

} // namespace

// The public constructor builds the wide layout; the narrow one is reached through the subclass
// below.
PolygonGeofenceEditor::PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    QWidget* parent)
    : PolygonGeofenceEditor(account, std::move(geofenceId), std::move(goBack), false, parent)
{
}

// Differs from its base only in passing true for narrow, which swaps the hint line and the bar's
// clear button for overlays on the map.
MobilePolygonGeofenceEditor::MobilePolygonGeofenceEditor(ProviderContainer& account, QString geofenceId,
    std::function<void()> goBack, QWidget* parent)
    : PolygonGeofenceEditor(account, std::move(geofenceId), std::move(goBack), true, parent)
{
}

// The order matters: all widgets must exist before retranslate() at the end, because it and
// showState() use them without null tests. goBack must be callable, as the buttons invoke it
// unchecked.
PolygonGeofenceEditor::PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    bool narrow, QWidget* parent)
    : QWidget(parent), m_account(account), m_id(std::move(geofenceId)), m_goBack(std::move(goBack)), m_narrow(narrow)
{
    // Set before retranslate(), which puts this name into the style sheet's selector.
    setObjectName(m_narrow ? u"mobile-polygon-geofence-editor"_s : u"polygon-geofence-editor"_s);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    m_back = variantButton(u"polygon-back"_s, QString(), "text", this);
    connect(m_back, &QPushButton::clicked, this, [this] { m_goBack(); });
    bar->addWidget(m_back);
    m_title = plainTextLabel(QString(), u"polygon-title"_s, this);
    QFont big = m_title->font();
    big = scaledBy(big, 1.3);
    m_title->setFont(big);
    bar->addWidget(m_title, 1);
    m_status = plainTextLabel(QString(), u"polygon-status"_s, this);
    bar->addWidget(m_status);
    m_clear = variantButton(u"polygon-clear"_s, QString(), "text", this);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"polygonClear"_s, [this] { return clearAll(); });
    });
    bar->addWidget(m_clear);
    m_save = variantButton(u"polygon-save"_s, QString(), m_narrow ? "text" : "filled", this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"polygonSave"_s, [this] { return savePolygonGeofence(); });
    });
    bar->addWidget(m_save);
    column->addLayout(bar);

    // The pages are picked by index in showState(), so they must be added in this order: 0
    // progress, 1 error, 2 editing.
    m_body = new QStackedWidget(this);
    m_progress = new QProgressBar(m_body);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_body->addWidget(m_progress);
    auto* errorBox = new QWidget(m_body);
    auto* errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch(1);
    m_errorText = plainTextLabel(QString(), u"polygon-error"_s, errorBox);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    m_errorBack = variantButton(u"polygon-go-back"_s, QString(), "outlined", errorBox);
    connect(m_errorBack, &QPushButton::clicked, this, [this] { m_goBack(); });
    errorColumn->addWidget(m_errorBack, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_body->addWidget(errorBox);
    auto* editing = new QWidget(m_body);
    auto* editColumn = new QVBoxLayout(editing);
    editColumn->setContentsMargins(8, 0, 8, 8);
    m_hint = plainTextLabel(QString(), u"polygon-hint"_s, editing);
    m_hint->setWordWrap(true);
    editColumn->addWidget(m_hint);
    m_vertexMap = new PolygonVertexMap(account.read(mapTileSourceProvider), editing);
    editColumn->addWidget(m_vertexMap, 1);
    m_body->addWidget(editing);
    column->addWidget(m_body, 1);

    // The card and the tools are children of the map and belong to no layout of it, so
    // placeOverlays() has to position them by hand.
    if (m_narrow) {
        m_vertexMap->setCompact(true);
        // The label is hidden rather than left out, so retranslate() can set its text in both
        // layouts.
        m_hint->hide();
        m_hintCard = new QFrame(m_vertexMap);
        m_hintCard->setObjectName(u"polygon-hint-card"_s);
        auto* cardRow = new QHBoxLayout(m_hintCard);
        cardRow->setContentsMargins(12, 10, 6, 10);
        m_hintCardIcon = plainTextLabel(m_hintCard);
        cardRow->addWidget(m_hintCardIcon, 0, Qt::AlignTop);
        m_hintCardText = plainTextLabel(QString(), u"polygon-hint-card-text"_s, m_hintCard);
        m_hintCardText->setWordWrap(true);
        cardRow->addWidget(m_hintCardText, 1);
        m_hintClose = variantButton(u"polygon-hint-close"_s, QString(), "text", m_hintCard);
        // Closing the card lasts until the polygon is emptied by undo or clear, which sets
        // m_showHint again.
        connect(m_hintClose, &QPushButton::clicked, this, [this] {
            m_showHint = false;
            showState();
        });
        cardRow->addWidget(m_hintClose, 0, Qt::AlignTop);
        m_tools = new QWidget(m_vertexMap);
        m_tools->setObjectName(u"polygon-tools"_s);
        auto* toolColumn = new QVBoxLayout(m_tools);
        toolColumn->setContentsMargins(0, 0, 0, 0);
        toolColumn->setSpacing(12);
        // The pairs hold the addresses of the member pointers, so the loop itself assigns the
        // three members that the connections below rely on.
        for (auto [button, name] : {std::pair{&m_toolFit, "polygon-tool-fit"}, std::pair{&m_toolUndo, "polygon-tool-undo"},
                 std::pair{&m_toolClear, "polygon-tool-clear"}}) {
            *button = new QPushButton(m_tools);
            (*button)->setObjectName(QString::fromLatin1(name));
            (*button)->setFixedSize(kToolSize, kToolSize);
            (*button)->setIconSize(QSize(24, 24));
            toolColumn->addWidget(*button);
        }
        connect(m_toolFit, &QPushButton::clicked, this, [this] { m_vertexMap->fitPolygonGeofenceCamera(); });
        connect(m_toolUndo, &QPushButton::clicked, this, [this] { undoLast(); });
        connect(m_toolClear, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, u"polygonClear"_s, [this] { return clearAll(); });
        });
        // Reports the map's own resizes to eventFilter(); the overlays would otherwise stay where
        // the old size put them.
        m_vertexMap->installEventFilter(this);
    }

    connect(m_vertexMap, &PolygonVertexMap::mapTapped, this, [this](webMercator::GeoPoint at) {
        // The backend stores at most this many; a vertex past it would fail only at the save.
        if (m_vertices.size() >= kMaxPolygonVertices) {
            // With 499 vertices a tap still adds the 500th; the next one ends here and leaves the
            // list as it was.
            message(AppStrings::of(this)(polygonTexts::tooMany), true);
            return;
        }
        // New vertices go to the end of the list, which is why undoLast() can take back the latest
        // tap by dropping the last entry.
        m_vertices.append(at);
        if (m_narrow)
            m_showHint = false;
        showState();
    });
    connect(m_vertexMap, &PolygonVertexMap::vertexMoved, this, [this](int index, webMercator::GeoPoint to) {
        // An index at or past the end is ignored, as the list may have become shorter.
        if (index < m_vertices.size()) {
            m_vertices[index] = to;
            showState();
        }
    });
    connect(m_vertexMap, &PolygonVertexMap::vertexRemoved, this, [this](int index) { removeVertex(index); });
    retranslate();
    // Started last, since the coroutine calls showState() before its first wait and needs the
    // finished widgets.
    startOwnedTask(this, u"polygonLoad"_s, [this] { return loadPolygonGeofence(); });
}

void PolygonGeofenceEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The test of m_vertexMap covers events that arrive before the constructor has made the map. A
    // palette change needs the full pass too, because icons and style sheets have the theme's
    // colours baked in.
    if (m_vertexMap && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

bool PolygonGeofenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base implementation returns false, so the map still handles
    // its resize.
    if (watched == m_vertexMap && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

// Puts the tools at the right edge, centred vertically, and the hint card at the top left. On a
// map of 360 by 600, tools of 56 by 192 land at x 292 and y 204; at a height of 200 the centred y
// would be 4, so the 12 px minimum applies.
void PolygonGeofenceEditor::placeOverlays()
{
    if (!m_narrow)
        return;
    const int width = m_vertexMap->width();
    const int height = m_vertexMap->height();
    // Must come first, as the positions are computed from the resulting size.
    m_tools->adjustSize();
    m_tools->move(width - m_tools->width() - 12, std::max(12, (height - m_tools->height()) / 2));
    // Clear of the map's zoom buttons at the top right.
    const int cardWidth = std::max(120, width - 24 - 48);
    // At a map width of 360 the card gets 288 px; below 192 the minimum of 120 takes over.
    m_hintCard->setFixedWidth(cardWidth);
    // The wrapped text makes the height depend on the width. A layout without such a dependency
    // returns -1, and then the size hint is used.
    const int forWidth = m_hintCard->layout()->heightForWidth(cardWidth);
    m_hintCard->setFixedHeight(forWidth > 0 ? forWidth : m_hintCard->sizeHint().height());
    m_hintCard->move(12, 12);
    // Raised in this order, the tools stay on top where a small map makes the two overlap.
    m_hintCard->raise();
    m_tools->raise();
}

// Drops the last vertex of the list, which after a load may be a stored one and not a tap. Unlike
// removeVertex() it may go below three; the save checks the minimum.
void PolygonGeofenceEditor::undoLast()
{
    if (m_vertices.isEmpty())
        return;
    m_vertices.removeLast();
    // With nothing drawn the user is back at the start, so the hint returns.
    if (m_vertices.isEmpty())
        m_showHint = true;
    showState();
}

// Sets everything that depends on language or theme, then ends in showState() for the texts and
// colours that depend on the editor's state as well.
void PolygonGeofenceEditor::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Selecting by object name keeps the background on the editor itself and off its child
    // widgets.
    setStyleSheetIfChanged(this, u"QWidget#%3 { background: %1; } QLabel#polygon-title { color: %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), objectName()));
    m_back->setToolTip(s(m_narrow ? commonTexts::close : commonTexts::back));
    m_back->setIcon(materialIconOf(m_narrow ? materialIcon::close : materialIcon::arrowBack, theme.scheme.onSurface, 20));
    m_clear->setToolTip(s(polygonTexts::clearAll));
    m_clear->setIcon(materialIconOf(materialIcon::deleteSweep, theme.scheme.error, 20));
    if (m_narrow) {
        m_save->setText(s(commonTexts::save));
        m_hintCardIcon->setPixmap(materialIconOf(materialIcon::touchApp, theme.scheme.primary, 20).pixmap(20, 20));
        m_hintCardText->setText(s(polygonTexts::hint));
        m_hintClose->setToolTip(s(commonTexts::close));
        m_hintClose->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
        setStyleSheetIfChanged(m_hintCard, u"QFrame#polygon-hint-card { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                           " QLabel { color: %3; background: transparent; }"_s
                                               .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant),
                                                   cssColor(theme.scheme.onSurface)));
        // A template for two colour pairs: %1 is the enabled and %2 the disabled background,
        // filled in separately for the ordinary tools and for the clear tool.
        const QString round = u"QPushButton { background: %1; border: none; border-radius: 28px; }"
                              " QPushButton:disabled { background: %2; }"_s;
        m_toolFit->setToolTip(s(polygonTexts::fit));
        m_toolFit->setIcon(materialIconOf(materialIcon::myLocation, theme.scheme.onPrimaryContainer, 24));
        m_toolUndo->setToolTip(s(commonTexts::undo));
        m_toolUndo->setIcon(materialIconOf(materialIcon::undo, theme.scheme.onPrimaryContainer, 24));
        for (QPushButton* tool : {m_toolFit, m_toolUndo})
            setStyleSheetIfChanged(tool, round.arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.surfaceVariant)));
        m_toolClear->setToolTip(s(polygonTexts::clearAll));
        m_toolClear->setIcon(materialIconOf(materialIcon::deleteSweep, theme.scheme.onErrorContainer, 24));
        setStyleSheetIfChanged(m_toolClear, round.arg(cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.surfaceVariant)));
    } else {
        m_save->setText(s(polygonTexts::savePolygon));
        m_save->setIcon(filledButtonIconOf(materialIcon::save, theme.scheme, 18));
    }
    m_errorBack->setText(s(commonTexts::goBack));
    m_hint->setText(s(polygonTexts::hint));
    setStyleSheetIfChanged(m_hint, u"background: %1; color: %2; padding: 8px; border-radius: 8px;"_s.arg(
        cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer)));
    showState();
}

// Can be called at any time after construction, because it recomputes visibility, texts and
// enabled states from the fields and changes none of the editor's data. Code that changes one of
// those fields has to call it for the change to show.
void PolygonGeofenceEditor::showState()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(m_loaded ? m_loaded->name : s(polygonTexts::editPolygon));
    const bool editing = !m_loading && !m_error;
    m_status->setVisible(editing);
    // The narrow layout offers clearing through m_toolClear instead.
    m_clear->setVisible(editing && !m_narrow);
    m_save->setVisible(editing);
    // Three vertices are the least that enclose an area: two show "⚠ 2" in the narrow layout,
    // three show "✓ 3".
    const bool valid = m_vertices.size() >= 3;
    const QString mark = valid ? u"✓ "_s : u"⚠ "_s;
    m_status->setText(m_narrow ? mark + QString::number(m_vertices.size())
                               : mark + s(polygonTexts::polygonStart) + QString::number(m_vertices.size()) + s(polygonTexts::polygonEnd));
    setStyleSheetIfChanged(m_status, u"color: %1; padding: 4px 10px; border: 1px solid %1; border-radius: 12px;"_s.arg(
        cssColor(valid ? theme.scheme.primary : theme.scheme.tertiary)));
    m_clear->setEnabled(!m_vertices.isEmpty());
    // Stays enabled with too few vertices, so that pressing it brings up the message that explains
    // the refusal.
    m_save->setEnabled(!m_saving);
    // Loading takes precedence over an error.
    m_body->setCurrentIndex(m_loading ? 0 : m_error ? 1 : 2);
    if (m_error) {
        m_errorText->setText(*m_error);
        setStyleSheetIfChanged(m_errorText, u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
    }
    m_vertexMap->setVertices(m_vertices);
    if (m_narrow) {
        m_hintCard->setVisible(m_showHint);
        for (QPushButton* tool : {m_toolFit, m_toolUndo, m_toolClear})
            tool->setEnabled(!m_vertices.isEmpty());
        // The card's text or visibility may just have changed, and its height follows the text.
        placeOverlays();
    }
}

// Without a message host for this widget the text is dropped silently.
void PolygonGeofenceEditor::message(const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::floating, 4s);
}

// Refuses to go below a valid polygon: of four vertices one can be removed, of three none. A
// polygon still being drawn with fewer is shortened by undo or clear.
void PolygonGeofenceEditor::removeVertex(int index)
{
    if (index < 0 || index >= m_vertices.size())
        return;
    if (m_vertices.size() <= 3) {
        message(AppStrings::of(this)(polygonTexts::tooFew), false);
        return;
    }
    m_vertices.removeAt(index);
    showState();
}

// Ends in one of two states: m_error set and the error page shown, or m_loaded and m_vertices
// filled and the editing page shown.
QCoro::Task<void> PolygonGeofenceEditor::loadPolygonGeofence()
{
    // The editor can be destroyed while the coroutine waits; the QPointer then turns null, whereas
    // this would dangle.
    QPointer<PolygonGeofenceEditor> self(this);
    m_loading = true;
    m_error.reset();
    showState();
    std::optional<Geofence> found;
    std::optional<QString> failure;
    try {
        auto reading = m_account.read(geofenceRepositoryProvider).fetchGeofenceById(m_id);
        found = co_await std::move(reading);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Has to precede any use of a member after the wait.
    if (!self)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    if (failure) {
        m_error = s(polygonTexts::loadError) + *failure;
    } else if (!found) {
        m_error = s(polygonTexts::notFound);
    } else if (found->type != GeofenceType::polygon) {
        m_error = s(polygonTexts::notPolygon);
    } else {
        // Set for polygons alone. As the save returns early without it, a geofence of another type
        // cannot be overwritten from here.
        m_loaded = found;
        m_vertices.clear();
        // A point lacking either key is skipped, since QMap::value() would otherwise supply 0 for
        // the missing coordinate.
        for (const QMap<QString, double>& point : found->coordinates)
            if (point.contains(u"lat"_s) && point.contains(u"lng"_s))
                m_vertices.append({point.value(u"lat"_s), point.value(u"lng"_s)});
    }
    m_loading = false;
    showState();
    // Comes after showState(), which has handed the vertices to the map and brought its page to
    // the front.
    if (!m_error)
        m_vertexMap->fitPolygonGeofenceCamera();
}

// Writes the edited vertices to the repository and leaves the editor on success; on failure the
// editor stays open with the vertices kept.
QCoro::Task<void> PolygonGeofenceEditor::savePolygonGeofence()
{
    // m_saving keeps a second save from starting while one is under way.
    if (!m_loaded || m_saving)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    if (m_vertices.size() < 3) {
        message(s(polygonTexts::tooFew), false);
        co_return;
    }
    QPointer<PolygonGeofenceEditor> self(this);
    m_saving = true;
    showState();
    // Starts from a copy of the loaded record, so that name, type and the other fields go back
    // unchanged; just the coordinates and the update time are replaced.
    Geofence changed = *m_loaded;
    changed.coordinates.clear();
    // Uses the same two keys that the load looks for.
    for (const webMercator::GeoPoint& vertex : std::as_const(m_vertices))
        changed.coordinates.append({{u"lat"_s, vertex.lat}, {u"lng"_s, vertex.lng}});
    changed.updatedAt = m_account.clock().now();
    std::optional<QString> failure;
    // Copied to a local because m_account is a member and cannot be read once the editor is gone.
    ProviderContainer* account = &m_account;
    try {
        auto updating = m_account.read(geofenceRepositoryProvider).updateGeofence(changed);
        co_await std::move(updating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Stands before the self check and is tied to the account's lifetime ticket, so the list is
    // refreshed even if the editor was closed during the save.
    if (!failure)
        startOwnedTask(account->lifetimeTicket(), u"geofenceListRefresh"_s,
            [account] { return account->read(geofenceListNotifierProvider).refresh(); });
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        message(s(polygonTexts::saveError) + *failure, true);
        // Enables the save button again for another try.
        showState();
        co_return;
    }
    message(s(polygonTexts::saved), false);
    // Kept last, because leaving may destroy the editor and no member may be touched after that.
    m_goBack();
}

// Empties the list after a confirmation. The stored geofence is untouched, and a save is refused
// until three vertices are set again.
QCoro::Task<void> PolygonGeofenceEditor::clearAll()
{
    QPointer<PolygonGeofenceEditor> self(this);
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(polygonTexts::clearAll), s(polygonTexts::clearText), s(commonTexts::clearAll));
    const std::optional<bool> yes = co_await std::move(asking);
    // Comparing the optional with true treats a dialog that gave no answer like a refusal.
    if (!self || yes != true)
        co_return;
    m_vertices.clear();
    m_showHint = true;
    showState();
}

} // namespace quorvane
