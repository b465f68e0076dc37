#include "gps/geofences/ui/PolygonGeofenceEditor.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/GeofenceWorkspace.h"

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

namespace polygonTexts {
constexpr TextPair editPolygon{"Edit Polygon", "Редактиране на полигон"};
constexpr TextPair notFound{"Geofence not found", "Геозоната не е намерена"};
constexpr TextPair notPolygon{"This editor is only for polygon geofences", "Този редактор е само за полигонални геозони"};
constexpr TextPair loadError{"Error loading geofence: ", "Грешка при зареждане на геозоната: "};
constexpr TextPair tooFew{"A polygon needs at least 3 vertices", "Полигонът трябва да има поне 3 върха"};
constexpr TextPair tooMany{"A polygon has at most 500 vertices", "Полигонът може да има най-много 500 върха"};
constexpr TextPair saved{"Polygon saved successfully", "Полигонът е запазен успешно"};
constexpr TextPair saveError{"Error saving polygon: ", "Грешка при запазване на полигона: "};
constexpr TextPair polygonStart{"Polygon (", "Полигон ("};
constexpr TextPair polygonEnd{" vertices)", " върха)"};
constexpr TextPair clearAll{"Clear All Vertices", "Изчистване на всички върхове"};
constexpr TextPair clearText{"Are you sure you want to remove all vertices? This cannot be undone.",
    "Сигурни ли сте, че искате да премахнете всички върхове? Това действие не може да бъде отменено."};
constexpr TextPair clearConfirm{"Clear All", "Изчисти всичко"};
constexpr TextPair savePolygon{"Save Polygon", "Запази полигон"};
constexpr TextPair goBack{"Go Back", "Назад"};
constexpr TextPair hint{"Tap on the map to add vertices. Drag markers to adjust. Long-press a marker to remove it.",
    "Докоснете картата, за да добавите върхове. Плъзнете маркерите за корекция. Задръжте маркер, за да го премахнете."};
constexpr TextPair fit{"Fit to vertices", "Побери всички върхове"};
constexpr TextPair first{"First vertex", "Първи връх"};
constexpr TextPair middle{"Middle vertices", "Средни върхове"};
constexpr TextPair last{"Last vertex", "Последен връх"};
constexpr TextPair back{"Back", "Назад"};
constexpr TextPair close{"Close", "Затвори"};
constexpr TextPair save{"Save", "Запази"};
constexpr TextPair undo{"Undo", "Отмени"};
} // namespace polygonTexts

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);
constexpr char16_t kFitIcon = 0xe56b;
constexpr char16_t kSaveIcon = 0xe161;
constexpr char16_t kSweepIcon = 0xe16c;
constexpr char16_t kLocationIcon = 0xe55c;
constexpr char16_t kUndoIcon = 0xe166;
constexpr char16_t kTouchIcon = 0xe913;
constexpr int kToolSize = 56;
// As many vertices as the backend keeps of one polygon.
constexpr int kMaxPolygonVertices = 500;

QString vertexMarkerId(int index)
{
    return u"vertex-"_s + QString::number(index);
}

int vertexIndexOf(const QString& markerId)
{
    if (!markerId.startsWith(u"vertex-"_s))
        return -1;
    bool ok = false;
    const int index = markerId.mid(7).toInt(&ok);
    return ok ? index : -1;
}

} // namespace

// --- vertex map ----------------------------------------------------------------------------------------

PolygonVertexMap::PolygonVertexMap(MapTileSource& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"polygon-vertex-map"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(u"polygon-map"_s);
    m_map->setCamera({42.7339, 25.4858}, 7);
    column->addWidget(m_map);
    connect(m_map, &TileMapWidget::mapClicked, this, &PolygonVertexMap::mapTapped);
    connect(m_map, &TileMapWidget::markerDragged, this, [this](const QString& id, webMercator::GeoPoint to) {
        const int index = vertexIndexOf(id);
        if (index >= 0)
            emit vertexMoved(index, to);
    });
    connect(m_map, &TileMapWidget::markerLongPressed, this, [this](const QString& id) {
        const int index = vertexIndexOf(id);
        if (index >= 0)
            emit vertexRemoved(index);
    });
    m_fit = variantButton(u"fit_vertices"_s, QString(), "filled", m_map);
    m_fit->setFixedSize(40, 40);
    connect(m_fit, &QPushButton::clicked, this, [this] { fitPolygonGeofenceCamera(); });
    m_legend = new QFrame(m_map);
    m_legend->setObjectName(u"polygon-legend"_s);
    auto* rows = new QVBoxLayout(m_legend);
    rows->setContentsMargins(8, 6, 8, 6);
    for (const QColor& colour : {kGreen, kBlue, kRed}) {
        auto* row = new QHBoxLayout;
        auto* dot = new QFrame(m_legend);
        dot->setFixedSize(16, 16);
        dot->setStyleSheet(u"background: %1; border: 2px solid white; border-radius: 8px;"_s.arg(colour.name()));
        row->addWidget(dot);
        row->addSpacing(8);
        QLabel* label = plainTextLabel(QString(), m_legend);
        label->setMaximumWidth(96);
        m_legendLabels.append(label);
        row->addWidget(label);
        rows->addLayout(row);
    }
    retranslate();
    setVertices({});
}

void PolygonVertexMap::setVertices(const QList<webMercator::GeoPoint>& vertices)
{
    m_vertices = vertices;
    const qsizetype count = vertices.size();
    QList<MapMarker> markers;
    for (qsizetype i = 0; i < count; ++i) {
        MapMarker marker;
        marker.id = vertexMarkerId(int(i));
        marker.position = vertices[i];
        marker.label = QString::number(i + 1);
        marker.glyph = materialIcon::place;
        marker.color = i == 0 ? kGreen : i == count - 1 ? kRed : kBlue;
        marker.draggable = true;
        markers.append(marker);
    }
    QList<MapArea> areas;
    if (count >= 3) {
        QColor fill = kGreen;
        fill.setAlphaF(0.3);
        areas.append(MapArea{u"polygon"_s, vertices, fill, kGreen});
    }
    QList<MapPolyline> lines;
    if (count >= 2) {
        MapPolyline path;
        path.id = u"polygon-path"_s;
        path.points = vertices;
        path.color = kGreen;
        path.width = 3;
        lines.append(path);
    }
    m_map->setAreas(areas);
    m_map->setPolylines(lines);
    m_map->setMarkers(markers);
    m_fit->setEnabled(count > 0);
}

void PolygonVertexMap::setCompact(bool compact)
{
    m_legend->setVisible(!compact);
    m_fit->setVisible(!compact);
}

void PolygonVertexMap::fitPolygonGeofenceCamera()
{
    if (m_vertices.size() == 1)
        m_map->setCamera(m_vertices[0], 15);
    else if (!m_vertices.isEmpty())
        m_map->fitToPoints(m_vertices, 50, 18);
}

void PolygonVertexMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_fit && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void PolygonVertexMap::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_fit->setToolTip(s(polygonTexts::fit));
    m_fit->setIcon(materialIconOf(kFitIcon, theme.scheme.onPrimary, 20));
    const TextPair labels[] = {polygonTexts::first, polygonTexts::middle, polygonTexts::last};
    for (qsizetype i = 0; i < m_legendLabels.size(); ++i) {
        QLabel* label = m_legendLabels[i];
        label->setText(label->fontMetrics().elidedText(s(labels[i]), Qt::ElideRight, 96));
    }
    QColor ground = theme.scheme.surface;
    ground.setAlphaF(0.9);
    setStyleSheetIfChanged(m_legend, u"QFrame#polygon-legend { background: %1; border-radius: 8px; }"_s.arg(cssColor(ground)));
}

void PolygonVertexMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_legend->adjustSize();
    m_legend->move(16, m_map->height() - m_legend->height() - 16);
    // Above the map's own zoom buttons' corner: bottom right.
    m_fit->move(m_map->width() - m_fit->width() - 16, m_map->height() - m_fit->height() - 40);
}

// --- editor ------------------------------------------------------------------------------------------------

PolygonGeofenceEditor::PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    QWidget* parent)
    : PolygonGeofenceEditor(account, std::move(geofenceId), std::move(goBack), false, parent)
{
}

MobilePolygonGeofenceEditor::MobilePolygonGeofenceEditor(ProviderContainer& account, QString geofenceId,
    std::function<void()> goBack, QWidget* parent)
    : PolygonGeofenceEditor(account, std::move(geofenceId), std::move(goBack), true, parent)
{
}

PolygonGeofenceEditor::PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    bool narrow, QWidget* parent)
    : QWidget(parent), m_account(account), m_id(std::move(geofenceId)), m_goBack(std::move(goBack)), m_narrow(narrow)
{
    setObjectName(m_narrow ? u"mobile-polygon-geofence-editor"_s : u"polygon-geofence-editor"_s);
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
    big.setPointSizeF(big.pointSizeF() * 1.3);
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

    m_body = new QStackedWidget(this);
    m_progress = new QProgressBar(m_body);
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

    if (m_narrow) {
        m_vertexMap->setCompact(true);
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
        m_vertexMap->installEventFilter(this);
    }

    connect(m_vertexMap, &PolygonVertexMap::mapTapped, this, [this](webMercator::GeoPoint at) {
        // The backend stores at most this many; a vertex past it would fail only at the save.
        if (m_vertices.size() >= kMaxPolygonVertices) {
            message(AppStrings::of(this)(polygonTexts::tooMany), true);
            return;
        }
        m_vertices.append(at);
        if (m_narrow)
            m_showHint = false;
        showState();
    });
    connect(m_vertexMap, &PolygonVertexMap::vertexMoved, this, [this](int index, webMercator::GeoPoint to) {
        if (index < m_vertices.size()) {
            m_vertices[index] = to;
            showState();
        }
    });
    connect(m_vertexMap, &PolygonVertexMap::vertexRemoved, this, [this](int index) { removeVertex(index); });
    retranslate();
    startOwnedTask(this, u"polygonLoad"_s, [this] { return loadPolygonGeofence(); });
}

void PolygonGeofenceEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_vertexMap && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

bool PolygonGeofenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_vertexMap && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void PolygonGeofenceEditor::placeOverlays()
{
    if (!m_narrow)
        return;
    const int width = m_vertexMap->width();
    const int height = m_vertexMap->height();
    m_tools->adjustSize();
    m_tools->move(width - m_tools->width() - 12, std::max(12, (height - m_tools->height()) / 2));
    // Clear of the map's zoom buttons at the top right.
    const int cardWidth = std::max(120, width - 24 - 48);
    m_hintCard->setFixedWidth(cardWidth);
    const int forWidth = m_hintCard->layout()->heightForWidth(cardWidth);
    m_hintCard->setFixedHeight(forWidth > 0 ? forWidth : m_hintCard->sizeHint().height());
    m_hintCard->move(12, 12);
    m_hintCard->raise();
    m_tools->raise();
}

void PolygonGeofenceEditor::undoLast()
{
    if (m_vertices.isEmpty())
        return;
    m_vertices.removeLast();
    if (m_vertices.isEmpty())
        m_showHint = true;
    showState();
}

void PolygonGeofenceEditor::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QWidget#%3 { background: %1; } QLabel#polygon-title { color: %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), objectName()));
    m_back->setToolTip(s(m_narrow ? polygonTexts::close : polygonTexts::back));
    m_back->setIcon(materialIconOf(m_narrow ? materialIcon::close : materialIcon::arrowBack, theme.scheme.onSurface, 20));
    m_clear->setToolTip(s(polygonTexts::clearAll));
    m_clear->setIcon(materialIconOf(kSweepIcon, theme.scheme.error, 20));
    if (m_narrow) {
        m_save->setText(s(polygonTexts::save));
        m_hintCardIcon->setPixmap(materialIconOf(kTouchIcon, theme.scheme.primary, 20).pixmap(20, 20));
        m_hintCardText->setText(s(polygonTexts::hint));
        m_hintClose->setToolTip(s(polygonTexts::close));
        m_hintClose->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
        setStyleSheetIfChanged(m_hintCard, u"QFrame#polygon-hint-card { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                           " QLabel { color: %3; background: transparent; }"_s
                                               .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant),
                                                   cssColor(theme.scheme.onSurface)));
        const QString round = u"QPushButton { background: %1; border: none; border-radius: 28px; }"
                              " QPushButton:disabled { background: %2; }"_s;
        m_toolFit->setToolTip(s(polygonTexts::fit));
        m_toolFit->setIcon(materialIconOf(kLocationIcon, theme.scheme.onPrimaryContainer, 24));
        m_toolUndo->setToolTip(s(polygonTexts::undo));
        m_toolUndo->setIcon(materialIconOf(kUndoIcon, theme.scheme.onPrimaryContainer, 24));
        for (QPushButton* tool : {m_toolFit, m_toolUndo})
            setStyleSheetIfChanged(tool, round.arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.surfaceVariant)));
        m_toolClear->setToolTip(s(polygonTexts::clearAll));
        m_toolClear->setIcon(materialIconOf(kSweepIcon, theme.scheme.onErrorContainer, 24));
        setStyleSheetIfChanged(m_toolClear, round.arg(cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.surfaceVariant)));
    } else {
        m_save->setText(s(polygonTexts::savePolygon));
        m_save->setIcon(materialIconOf(kSaveIcon, theme.scheme.onPrimary, 18));
    }
    m_errorBack->setText(s(polygonTexts::goBack));
    m_hint->setText(s(polygonTexts::hint));
    setStyleSheetIfChanged(m_hint, u"background: %1; color: %2; padding: 8px; border-radius: 8px;"_s.arg(
        cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer)));
    showState();
}

void PolygonGeofenceEditor::showState()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(m_loaded ? m_loaded->name : s(polygonTexts::editPolygon));
    const bool editing = !m_loading && !m_error;
    m_status->setVisible(editing);
    m_clear->setVisible(editing && !m_narrow);
    m_save->setVisible(editing);
    const bool valid = m_vertices.size() >= 3;
    const QString mark = valid ? u"✓ "_s : u"⚠ "_s;
    m_status->setText(m_narrow ? mark + QString::number(m_vertices.size())
                               : mark + s(polygonTexts::polygonStart) + QString::number(m_vertices.size()) + s(polygonTexts::polygonEnd));
    setStyleSheetIfChanged(m_status, u"color: %1; padding: 4px 10px; border: 1px solid %1; border-radius: 12px;"_s.arg(
        cssColor(valid ? theme.scheme.primary : theme.scheme.tertiary)));
    m_clear->setEnabled(!m_vertices.isEmpty());
    m_save->setEnabled(!m_saving);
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
        placeOverlays();
    }
}

void PolygonGeofenceEditor::message(const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::floating, 4s);
}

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

QCoro::Task<void> PolygonGeofenceEditor::loadPolygonGeofence()
{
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
        m_loaded = found;
        m_vertices.clear();
        for (const QMap<QString, double>& point : found->coordinates)
            if (point.contains(u"lat"_s) && point.contains(u"lng"_s))
                m_vertices.append({point.value(u"lat"_s), point.value(u"lng"_s)});
    }
    m_loading = false;
    showState();
    if (!m_error)
        m_vertexMap->fitPolygonGeofenceCamera();
}

QCoro::Task<void> PolygonGeofenceEditor::savePolygonGeofence()
{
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
    Geofence changed = *m_loaded;
    changed.coordinates.clear();
    for (const webMercator::GeoPoint& vertex : std::as_const(m_vertices))
        changed.coordinates.append({{u"lat"_s, vertex.lat}, {u"lng"_s, vertex.lng}});
    changed.updatedAt = m_account.clock().now();
    std::optional<QString> failure;
    ProviderContainer* account = &m_account;
    try {
        auto updating = m_account.read(geofenceRepositoryProvider).updateGeofence(changed);
        co_await std::move(updating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure)
        startOwnedTask(account->lifetimeTicket(), u"geofenceListRefresh"_s,
            [account] { return account->read(geofenceListNotifierProvider).refresh(); });
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        message(s(polygonTexts::saveError) + *failure, true);
        showState();
        co_return;
    }
    message(s(polygonTexts::saved), false);
    m_goBack();
}

QCoro::Task<void> PolygonGeofenceEditor::clearAll()
{
    QPointer<PolygonGeofenceEditor> self(this);
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(polygonTexts::clearAll), s(polygonTexts::clearText), s(polygonTexts::clearConfirm));
    const std::optional<bool> yes = co_await std::move(asking);
    if (!self || yes != true)
        co_return;
    m_vertices.clear();
    m_showHint = true;
    showState();
}

// --- page ---------------------------------------------------------------------------------------------------

PolygonGeofencePage::PolygonGeofencePage(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_id(std::move(geofenceId)), m_goBack(std::move(goBack))
{
    setObjectName(u"polygon-geofence-page"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void PolygonGeofencePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowBelow;
    if (m_editor && narrow == m_narrow)
        return;
    // The other layout starts from the stored geofence: unsaved vertices stay with the one that goes.
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_narrow = narrow;
    m_editor = narrow ? new MobilePolygonGeofenceEditor(m_account, m_id, m_goBack, this)
                      : new PolygonGeofenceEditor(m_account, m_id, m_goBack, this);
    layout()->addWidget(m_editor);
}

} // namespace quorvane
