#include "gps/geofences/ui/GeofenceScreens.h"

#include "core/auth/AccountProviders.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/ui/RecipientsEditor.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/geofences/ui/GeofenceCreateForm.h"
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/GpsGeofencingIntegrations.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/ui/FontSizes.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

namespace geofenceTexts {
constexpr TextPair search{"Search geofences", "Търсене на геозони"};
constexpr TextPair all{"All", "Всички"};
constexpr TextPair active{"Active", "Активен"};
constexpr TextPair inactive{"Inactive", "Неактивен"};
constexpr TextPair select{"Select", "Избери"};
constexpr TextPair selectAll{"Select All", "Избиране на всички"};
constexpr TextPair deselectAll{"Deselect All", "Премахване на избора от всички"};
constexpr TextPair deleteSelected{"Delete selected (", "Изтрий избраните ("};
constexpr TextPair cancelSelection{"Cancel selection", "Отмени избора"};
constexpr TextPair loadError{"Error loading geofences", "Грешка при зареждане на геозони"};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair noGeofences{"No geofences yet", "Все още няма геозони"};
constexpr TextPair noResults{"No results found", "Няма намерени резултати"};
constexpr TextPair more{"More", "Още"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair bulkTitle{"Delete geofences", "Изтриване на геозони"};
constexpr TextPair askDelete{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
constexpr TextPair bulkEnd{" geofence(s)? This action cannot be undone.", " геозона(и)? Това действие не може да бъде отменено."};
constexpr TextPair deleteTitle{"Delete Geofence", "Изтрий геозона"};
constexpr TextPair deleteEnd{"? This action cannot be undone.", "? Това действие не може да бъде отменено."};
constexpr TextPair editTitle{"Edit Geofence", "Редактирай геозона"};
constexpr TextPair name{"Name", "Име"};
constexpr TextPair nameHint{"e.g., Warehouse Zone", "напр. Складова зона"};
constexpr TextPair radius{"Radius", "Радиус"};
constexpr TextPair alertSettings{"Alert Settings", "Настройки за известия"};
constexpr TextPair push{"Push Notification", "Push известие"};
constexpr TextPair email{"Email Notification", "Имейл известие"};
constexpr TextPair gmailReady{"Gmail is connected for geofence emails", "Gmail е свързан за имейл известия от геозони"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair save{"Save", "Запази"};
constexpr TextPair title{"Geofences", "Геозони"};
constexpr TextPair integrations{"Integrations", "Интеграции"};
constexpr TextPair managePanel{"Manage Geofences", "Управление на геозони"};
constexpr TextPair refresh{"Refresh", "Обнови"};
constexpr TextPair logout{"Logout", "Изход"};
constexpr TextPair createGeofence{"Create Geofence", "Създай геозона"};
constexpr TextPair selectTrucks{"Select Trucks", "Избери камиони"};
constexpr TextPair trucksSelectedEn{" trucks selected", ""};
constexpr TextPair trucksSelectedBg{"", "Избрани камиони: "};
constexpr TextPair coverage{"Coverage", "Обхват"};
constexpr TextPair pickCenter{"Select a point on the map for the geofence center.",
    "Изберете точка на картата за център на геозоната."};
constexpr TextPair selectedCenter{"Selected center: ", "Избран център: "};
constexpr TextPair checkingGmail{"Checking Gmail connection...", "Проверка на Gmail връзката..."};
constexpr TextPair gmailAs{"Gmail connected as: ", "Gmail е свързан като: "};
constexpr TextPair gmailConnected{"Gmail connected", "Gmail е свързан"};
constexpr TextPair allTrucks{"Select all trucks", "Избери всички камиони"};
constexpr TextPair saved{"Geofence saved successfully.", "Геозоната е запазена успешно."};
constexpr TextPair saveError{"Error saving geofence: ", "Грешка при запазване на геозона: "};
constexpr TextPair error{"Error: ", "Грешка: "};
constexpr TextPair discardTitle{"Discard geofence draft?", "Отхвърляне на черновата?"};
constexpr TextPair discardText{"Your unsaved geofence changes will be lost.", "Незапазените промени по геозоната ще бъдат загубени."};
constexpr TextPair discard{"Discard draft", "Отхвърли черновата"};
constexpr TextPair keepEditing{"Keep editing", "Продължи редакцията"};
} // namespace geofenceTexts

constexpr char16_t kFenceIcon = materialIcon::place;
constexpr char16_t kAddLocationIcon = 0xe567;
constexpr char16_t kAtIcon = 0xe0e6;
constexpr char16_t kHubIcon = 0xe9f4;
constexpr char16_t kSidePanelIcon = 0xe5d2;

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater(), widget->hide();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// --- list ------------------------------------------------------------------------------------------

// The shown geofences, in the list's order.
class GeofenceRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Geofence& geofence = m_rows.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return geofence.name;
        if (role == Qt::UserRole)
            return geofence.id;
        return {};
    }
    const QList<Geofence>& rows() const { return m_rows; }
    void setRows(QList<Geofence> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

private:
    QList<Geofence> m_rows;
};

namespace {

// One geofence row: a card with the name in bold and its shape and trucks below; in selection mode
// a check box in front, else the active switch and the "More" button at the end.
class GeofenceRowDelegate final : public ItemDelegate {
public:
    enum AreaId { selectArea = 1, activeArea, moreArea };
    static constexpr int kHeight = 58;

    GeofenceRowDelegate(const GeofenceListView* list, QObject* parent) : ItemDelegate(parent), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return itemSize(option, index, kHeight);
    }

    QList<Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect frame = itemFrame(option, index);
        const AppStrings& s = AppStrings::of(m_list);
        if (m_list->selectionMode())
            return {{selectArea, checkRect(frame), QString()}};
        return {{activeArea, switchRect(frame), s(geofenceTexts::active)}, {moreArea, moreRect(frame), s(geofenceTexts::more)}};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString id = index.data(Qt::UserRole).toString();
        const QList<Geofence> none;
        const auto* model = static_cast<const GeofenceRowsModel*>(index.model());
        if (index.row() >= model->rows().size())
            return;
        const Geofence& geofence = model->rows().at(index.row());
        const AppTheme& theme = themeOf(m_list);
        const AppStrings& s = AppStrings::of(m_list);
        const bool selected = m_list->selectedIds().contains(id);
        const bool highlighted = m_list->highlightedId() == id;
        const QRect frame = itemFrame(option, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(highlighted ? theme.scheme.primary : theme.scheme.outlineVariant, highlighted ? 1.5 : 1));
        painter->setBrush(selected || highlighted ? withAlpha(theme.scheme.primaryContainer, 0.45) : theme.scheme.surface);
        painter->drawRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        int left = frame.left() + 12;
        int right = frame.right() - 8;
        if (m_list->selectionMode()) {
            const QRect box = checkRect(frame);
            painter->setPen(QPen(selected ? theme.scheme.primary : theme.scheme.outline, 2));
            painter->setBrush(selected ? theme.scheme.primary : Qt::transparent);
            painter->drawRoundedRect(QRectF(box).adjusted(4, 4, -4, -4), 3, 3);
            if (selected)
                itemPainting::paintIcon(painter, box, materialIcon::check, theme.scheme.onPrimary, 16);
            left = box.right() + 6;
        } else {
            const QRect track = switchRect(frame).adjusted(4, 9, -4, -9);
            painter->setPen(Qt::NoPen);
            painter->setBrush(geofence.isActive ? theme.scheme.primary : theme.scheme.surfaceVariant);
            painter->drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
            const int knob = track.height() - 6;
            const int knobX = geofence.isActive ? track.right() - knob - 3 : track.left() + 3;
            painter->setBrush(geofence.isActive ? theme.scheme.onPrimary : theme.scheme.outline);
            painter->drawEllipse(QRect(knobX, track.top() + 3, knob, knob));
            paintIconButton(painter, option, moreRect(frame), materialIcon::moreVert, theme.scheme.onSurfaceVariant);
            right = switchRect(frame).left() - 6;
        }
        QFont bold = option.font;
        bold.setBold(true);
        const QRect text(left, frame.top() + 8, std::max(0, right - left), frame.height() - 16);
        itemPainting::paintText(painter, QRect(text.left(), text.top(), text.width(), text.height() / 2), geofence.name, bold,
            theme.scheme.onSurface);
        QFont small = option.font;
        small = scaledBy(small, 0.9);
        itemPainting::paintText(painter, QRect(text.left(), text.top() + text.height() / 2 + 2, text.width(), text.height() / 2),
            geofenceShapeSummary(geofence, s.language()), small, theme.scheme.onSurfaceVariant);
        painter->restore();
    }

private:
    static QRect checkRect(const QRect& frame) { return QRect(frame.left() + 8, frame.center().y() - 14, 28, 28); }
    static QRect moreRect(const QRect& frame) { return QRect(frame.right() - 40, frame.center().y() - 16, 32, 32); }
    static QRect switchRect(const QRect& frame) { return QRect(frame.right() - 96, frame.center().y() - 16, 52, 32); }

    const GeofenceListView* m_list;
};

} // namespace


GeofenceListView::GeofenceListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"geofence-list"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"geofence-management-search"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    column->addWidget(m_search);
    m_controls = new QWidget(this);
    m_controlsLayout = new QVBoxLayout(m_controls);
    m_controlsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_controls);
    m_stateBox = new QWidget(this);
    m_statusLayout = new QVBoxLayout(m_stateBox);
    m_statusLayout->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_stateBox, 1);
    m_view = new ItemListView(this);
    m_view->setObjectName(u"geofence-management-list"_s);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setItemGap(4);
    m_model = new GeofenceRowsModel(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GeofenceRowDelegate(this, m_view));
    connect(m_view, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) { rowTapped(index, area); });
    column->addWidget(m_view, 1);
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"geofence-row-menu"_s);
    rebuild();
}

void GeofenceListView::setGeofences(AsyncValue<QList<Geofence>> geofences)
{
    m_geofences = std::move(geofences);
    if (const QList<Geofence>* list = m_geofences.valueOrNull()) {
        QSet<QString> present;
        for (const Geofence& geofence : *list)
            present.insert(geofence.id);
        m_selected.intersect(present);
    }
    rebuild();
}

void GeofenceListView::setSelectedGeofenceId(const std::optional<QString>& id)
{
    if (id && id != m_passedId)
        m_highlighted = id;
    m_passedId = id;
    rebuildRows();
}

QList<Geofence> GeofenceListView::visibleGeofences() const
{
    const QList<Geofence>* list = m_geofences.valueOrNull();
    return list ? filterAndSortGeofences(*list, m_search->text(), m_status) : QList<Geofence>{};
}

void GeofenceListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_view && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
}

void GeofenceListView::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_search->setPlaceholderText(s(geofenceTexts::search));
    clearLayout(m_controlsLayout);
    auto* filterRow = new QHBoxLayout;
    auto* filter = new QFrame(m_controls);
    filter->setObjectName(u"geofence-status-filter"_s);
    auto* segments = new QHBoxLayout(filter);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const std::pair<GeofenceStatusFilter, TextPair> choices[] = {{GeofenceStatusFilter::all, geofenceTexts::all},
        {GeofenceStatusFilter::active, geofenceTexts::active}, {GeofenceStatusFilter::inactive, geofenceTexts::inactive}};
    for (const auto& [status, label] : choices) {
        QPushButton* segment = geofenceChipButton(u"geofence-status-"_s + enumName(status), s(label),
            m_status == status, filter);
        connect(segment, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        segments->addWidget(segment);
    }
    filterRow->addWidget(filter);
    filterRow->addStretch(1);
    if (!m_selectionMode) {
        QPushButton* enter = variantButton(u"geofence-enter-selection"_s, s(geofenceTexts::select), "text", m_controls);
        enter->setIcon(materialIconOf(0xe065, theme.scheme.primary, 18));
        connect(enter, &QPushButton::clicked, this, [this] {
            m_selectionMode = true;
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        filterRow->addWidget(enter);
    }
    m_controlsLayout->addLayout(filterRow);
    if (m_selectionMode) {
        const QList<Geofence> visible = visibleGeofences();
        const bool allVisibleSelected = !visible.isEmpty()
            && std::all_of(visible.begin(), visible.end(), [this](const Geofence& g) { return m_selected.contains(g.id); });
        auto* bar = new QHBoxLayout;
        QPushButton* all = variantButton(u"geofence-select-all-visible"_s, s(allVisibleSelected ? geofenceTexts::deselectAll : geofenceTexts::selectAll),
            "text", m_controls);
        all->setEnabled(!visible.isEmpty());
        connect(all, &QPushButton::clicked, this, [this, allVisibleSelected] {
            for (const Geofence& geofence : visibleGeofences()) {
                if (allVisibleSelected)
                    m_selected.remove(geofence.id);
                else
                    m_selected.insert(geofence.id);
            }
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        bar->addWidget(all);
        QPushButton* remove = variantButton(u"geofence-delete-selected"_s,
            s(geofenceTexts::deleteSelected) + QString::number(m_selected.size()) + u')', "text", m_controls);
        remove->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        remove->setIcon(materialIconOf(materialIcon::deleteBin, theme.scheme.error, 18));
        remove->setEnabled(!m_selected.isEmpty());
        connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
        bar->addWidget(remove);
        QPushButton* leave = variantButton(u"geofence-cancel-selection"_s, s(geofenceTexts::cancelSelection), "text", m_controls);
        connect(leave, &QPushButton::clicked, this, [this] {
            m_selected.clear();
            m_selectionMode = false;
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        bar->addWidget(leave);
        bar->addStretch(1);
        m_controlsLayout->addLayout(bar);
    }
    rebuildRows();
}

void GeofenceListView::rebuildRows()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    clearLayout(m_statusLayout);
    const QList<Geofence>* all = m_geofences.valueOrNull();
    const QList<Geofence> visible = visibleGeofences();
    m_model->setRows(visible);
    m_view->viewport()->update();
    const bool rows = all && !visible.isEmpty();
    m_view->setVisible(rows);
    m_stateBox->setVisible(!rows);
    if (rows)
        return;
    if (m_geofences.isLoading()) {
        auto* spinner = new QProgressBar(m_stateBox);
        spinner->setObjectName(u"geofence-list-loading"_s);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        m_statusLayout->addWidget(spinner);
    } else if (m_geofences.hasError()) {
        m_statusLayout->addWidget(geofenceColouredLine(s(geofenceTexts::loadError), u"geofence-list-error"_s, theme.scheme.error, m_stateBox));
        QPushButton* retry = variantButton(u"geofence-list-retry"_s, s(geofenceTexts::retry), "outlined", m_stateBox);
        connect(retry, &QPushButton::clicked, this, &GeofenceListView::retryRequested);
        m_statusLayout->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        m_statusLayout->addWidget(
            plainTextLabel(s(all->isEmpty() ? geofenceTexts::noGeofences : geofenceTexts::noResults), u"geofence-list-empty"_s, m_stateBox));
    }
    m_statusLayout->addStretch(1);
}

int GeofenceListView::rowOf(const QString& id) const
{
    const QList<Geofence>& rows = m_model->rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return int(i);
    return -1;
}

void GeofenceListView::rowTapped(const QModelIndex& index, int area)
{
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return;
    const Geofence geofence = m_model->rows().at(index.row());
    if (m_selectionMode || area == GeofenceRowDelegate::selectArea) {
        if (!m_selected.remove(geofence.id))
            m_selected.insert(geofence.id);
        runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        return;
    }
    if (area == GeofenceRowDelegate::activeArea) {
        emit toggleActiveRequested(geofence, !geofence.isActive);
        return;
    }
    if (area == GeofenceRowDelegate::moreArea) {
        const AppStrings& s = AppStrings::of(this);
        const AppTheme& theme = themeOf(this);
        m_menu->clear();
        QAction* editAction = m_menu->addAction(materialIconOf(materialIcon::edit, theme.scheme.onSurface, 18), s(geofenceTexts::edit));
        editAction->setObjectName(u"edit"_s);
        connect(editAction, &QAction::triggered, this, [this, geofence] { emit editRequested(geofence); });
        QAction* deleteAction = m_menu->addAction(materialIconOf(materialIcon::deleteBin, theme.scheme.error, 18), s(geofenceTexts::remove));
        deleteAction->setObjectName(u"delete"_s);
        connect(deleteAction, &QAction::triggered, this, [this, geofence] { emit deleteRequested(geofence); });
        m_menu->popup(m_view->viewport()->mapToGlobal(m_view->areaRect(index, area).bottomLeft()));
        return;
    }
    m_highlighted = geofence.id;
    m_view->viewport()->update();
    emit geofenceSelected(geofence);
}

void GeofenceListView::deleteSelected()
{
    startOwnedTask(this, u"geofenceBulkDelete"_s, [self = QPointer<GeofenceListView>(this)]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self.data());
        const QList<QString> ids(self->m_selected.begin(), self->m_selected.end());
        auto asking = showConfirmDialog(self.data(), s(geofenceTexts::bulkTitle),
            s(geofenceTexts::askDelete) + QString::number(ids.size()) + s(geofenceTexts::bulkEnd), s(geofenceTexts::remove));
        const std::optional<bool> yes = co_await std::move(asking);
        if (!self || yes != true || !self->m_bulkDelete)
            co_return;
        auto deleting = self->m_bulkDelete(ids);
        co_await std::move(deleting);
        if (!self)
            co_return;
        self->m_selected.clear();
        self->m_selectionMode = false;
        self->rebuild();
    });
}

// --- edit dialog ------------------------------------------------------------------------------------

EditGeofenceDialog::EditGeofenceDialog(Geofence geofence, bool gmailConnected, std::optional<QString> userId, const Clock& clock,
    QWidget* parent)
    : QDialog(parent), m_form(geofence, gmailConnected, std::move(userId)), m_clock(clock), m_gmailConnected(gmailConnected),
      m_circle(geofence.type == GeofenceType::circle)
{
    setObjectName(u"geofence-edit-dialog"_s);
    auto* column = new QVBoxLayout(this);
    m_heading = plainTextLabel(QString(), u"geofence-edit-title"_s, this);
    QFont big = m_heading->font();
    big = scaledBy(big, 1.3);
    m_heading->setFont(big);
    column->addWidget(m_heading);
    m_nameCaption = plainTextLabel(QString(), u"geofence-edit-name-caption"_s, this);
    column->addWidget(m_nameCaption);
    m_name = new QLineEdit(m_form.nameText, this);
    m_name->setObjectName(u"geofence-edit-name"_s);
    column->addWidget(m_name);
    if (m_circle) {
        m_radiusCaption = plainTextLabel(QString(), u"geofence-edit-radius-caption"_s, this);
        column->addWidget(m_radiusCaption);
        m_radius = new QLineEdit(m_form.radiusText, this);
        m_radius->setObjectName(u"geofence-edit-radius"_s);
        m_radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(m_radius);
    }
    m_alerts = new QWidget(this);
    m_alertsLayout = new QVBoxLayout(m_alerts);
    m_alertsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_alerts);
    m_error = plainTextLabel(QString(), u"geofence-edit-error"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = variantButton(u"geofence-edit-cancel"_s, QString(), "text", this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = variantButton(u"geofence-edit-save"_s, QString(), "filled", this);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    setFixedWidth(560);
    retranslate();
}

void EditGeofenceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_save && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void EditGeofenceDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(geofenceTexts::editTitle));
    m_heading->setText(s(geofenceTexts::editTitle));
    m_nameCaption->setText(s(geofenceTexts::name));
    m_name->setPlaceholderText(s(geofenceTexts::nameHint));
    if (m_radiusCaption)
        m_radiusCaption->setText(s(geofenceTexts::radius) + u" (m)"_s);
    m_cancel->setText(s(geofenceTexts::cancel));
    m_save->setText(s(geofenceTexts::save));
    setStyleSheetIfChanged(m_error, u"color: %1;"_s.arg(cssColor(themeOf(this).scheme.error)));
    rebuildAlerts();
}

void EditGeofenceDialog::rebuildAlerts()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    clearLayout(m_alertsLayout);
    m_alertsLayout->addWidget(plainTextLabel(s(geofenceTexts::alertSettings), u"geofence-edit-alerts"_s, m_alerts));
    auto* chips = new QHBoxLayout;
    QPushButton* pushChip = geofenceChipButton(u"geofence-edit-push"_s, s(geofenceTexts::push), m_form.pushNotification(), m_alerts);
    pushChip->setIcon(materialIconOf(materialIcon::notifications, m_form.pushNotification() ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(pushChip, &QPushButton::clicked, this, [this] {
        m_form.setPushNotification(!m_form.pushNotification());
        QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
    });
    chips->addWidget(pushChip);
    QPushButton* emailChip = geofenceChipButton(u"geofence-edit-email"_s, s(geofenceTexts::email), m_form.emailNotification(), m_alerts);
    emailChip->setIcon(materialIconOf(kAtIcon, m_form.emailNotification() ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(emailChip, &QPushButton::clicked, this, [this] {
        m_form.setEmailNotification(!m_form.emailNotification());
        QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
    });
    chips->addWidget(emailChip);
    chips->addStretch(1);
    m_alertsLayout->addLayout(chips);
    if (m_form.emailNotification()) {
        m_alertsLayout->addWidget(geofenceColouredLine(s(m_gmailConnected ? geofenceTexts::gmailReady : kGeofenceGmailRequired),
            u"geofence-edit-gmail"_s, m_gmailConnected ? theme.scheme.primary : theme.scheme.error, m_alerts));
        auto* recipients = new RecipientsEditor(m_form.recipients(),
            [this](const QList<QString>& next) {
                m_form.setRecipients(next);
                QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
            },
            [this](const QString& message) {
                m_error->setText(message);
                m_error->show();
            },
            theme.scheme.surfaceVariant, m_alerts);
        recipients->setObjectName(u"geofence-edit-recipients"_s);
        m_alertsLayout->addWidget(recipients);
    }
    if (m_error) {
        const std::optional<TextPair>& problem = m_form.errorMessage();
        m_error->setText(problem ? s(*problem) : QString());
        m_error->setVisible(problem.has_value());
    }
}

void EditGeofenceDialog::save()
{
    m_form.nameText = m_name->text();
    if (m_radius)
        m_form.radiusText = m_radius->text();
    m_result = m_form.save(m_clock);
    if (m_result) {
        accept();
        return;
    }
    const std::optional<TextPair>& problem = m_form.errorMessage();
    m_error->setText(problem ? AppStrings::of(this)(*problem) : QString());
    m_error->setVisible(problem.has_value());
}

// --- management screen ------------------------------------------------------------------------------

GeofenceDraftLayout::GeofenceDraftLayout(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    m_trucksChanged = connect(&trucks, &TrucksNotifier::stateChanged, this, [this] { redraw(); });
    startOwnedTask(this, u"geofenceTrucks"_s, [notifier = &trucks] { return notifier->loadOnce(); });
}

GeofenceManagementScreen::GeofenceManagementScreen(ProviderContainer& account, std::function<void(const QString&)> navigate,
    QWidget* parent)
    : GeofenceDraftLayout(account, parent), m_navigate(std::move(navigate))
{
    setObjectName(u"geofence-management-screen"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_wide = new QWidget(this);
    outer->addWidget(m_wide);
    auto* column = new QVBoxLayout(m_wide);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    m_title = plainTextLabel(QString(), u"geofence-title"_s, m_wide);
    QFont big = m_title->font();
    big = scaledBy(big, 1.4);
    m_title->setFont(big);
    bar->addWidget(m_title, 1);
    m_accountChips = new QHBoxLayout;
    m_accountChips->setSpacing(6);
    bar->addLayout(m_accountChips);
    m_integrations = variantButton(u"geofence-integrations"_s, QString(), "outlined", m_wide);
    connect(m_integrations, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofencingIntegrations"_s,
            [this] { return showGeofencingIntegrationsDialog(this, m_account); });
    });
    bar->addWidget(m_integrations);
    m_panelToggle = variantButton(u"geofence-panel-toggle"_s, QString(), "text", m_wide);
    connect(m_panelToggle, &QPushButton::clicked, this, [this] {
        if (!m_panelShown) {
            m_panelShown = true;
            m_panel->show();
            return;
        }
        startOwnedTask(this, u"geofenceCloseWorkspace"_s, [this] { return closeWorkspace(); });
    });
    bar->addWidget(m_panelToggle);
    m_refresh = variantButton(u"geofence-refresh"_s, QString(), "text", m_wide);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
    });
    bar->addWidget(m_refresh);
    column->addLayout(bar);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(8, 0, 8, 8);
    m_progress = new QProgressBar(m_wide);
    m_progress->setObjectName(u"geofence-list-progress"_s);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    left->addWidget(m_progress);
    m_loadError = plainTextLabel(QString(), u"geofence-load-error"_s, m_wide);
    left->addWidget(m_loadError);
    m_map = new TileMapWidget(account.read(mapTileSourceProvider), m_wide);
    m_map->setObjectName(u"geofence-map"_s);
    m_map->setCamera({42.7, 25.3}, 6);
    connect(m_map, &TileMapWidget::mapClicked, this, [this](webMercator::GeoPoint at) { placeCenter(at.lat, at.lng); });
    offerCreateHere(m_map);
    connect(m_map, &TileMapWidget::markerClicked, this, [this](const QString& id) {
        if (id == u"draft-geofence"_s)
            return;
        m_panelShown = true;
        m_panel->show();
        setTab(GeofenceWorkspaceTab::manage);
        selectGeofence(id);
    });
    left->addWidget(m_map, 1);
    body->addLayout(left, 1);
    buildPanel();
    body->addWidget(m_panel);
    column->addLayout(body, 1);

    m_listHold = account.listen(geofenceListProvider, [this] { showGeofences(); });
    m_accountsHold = account.listen(gpsLiveStateProvider, [this] { showAccountChips(); });
    retranslate();
    showGeofences();
    showAccountChips();
}

GeofenceManagementScreen::~GeofenceManagementScreen() = default;

void GeofenceManagementScreen::showAccountChips()
{
    clearLayout(m_accountChips);
    const GpsLiveState& live = m_account.read(gpsLiveStateProvider);
    for (const QList<GpsAccount>* accounts : {&live.enabledAccounts, &live.disabledAccounts}) {
        for (const GpsAccount& shown : *accounts) {
            m_accountChips->addWidget(new GpsAccountChip(shown, [account = &m_account, id = shown.id](bool enabled) {
                return account->read(gpsLiveControllerProvider).setAccountEnabled(id, enabled);
            }, m_wide));
        }
    }
}

void GeofenceManagementScreen::redraw()
{
    buildCreateSection();
    showGeofences();
}

void GeofenceManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

// Below 600 px the narrow workspace takes the place of the wide layout, which keeps its state.
void GeofenceManagementScreen::chooseLayout()
{
    const bool narrow = width() < 600;
    if (narrow && !m_narrow) {
        m_narrow = new MobileGeofenceWorkspace(m_account, m_navigate, this);
        layout()->addWidget(m_narrow);
        m_wide->hide();
        m_narrow->show();
    } else if (!narrow && m_narrow) {
        MobileGeofenceWorkspace* gone = std::exchange(m_narrow, nullptr);
        gone->hide();
        gone->deleteLater();
        m_wide->show();
    }
}

void GeofenceManagementScreen::buildPanel()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_createContent = new QWidget(scroll);
    m_createContent->setObjectName(u"geofence-create-section"_s);
    m_createLayout = new QVBoxLayout(m_createContent);
    scroll->setWidget(m_createContent);
    m_list = new GeofenceListView;
    m_panel = new GeofenceWorkspacePanel(scroll, m_list, GeofenceWorkspacePanelOptions{}, m_wide);
    m_panel->setFixedWidth(400);
    const auto close = [this] { startOwnedTask(this, u"geofenceCloseWorkspace"_s, [this] { return closeWorkspace(); }); };
    connect(m_panel, &GeofenceWorkspacePanel::closeRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::cancelRequested, this, close);
    connect(m_panel, &GeofenceWorkspacePanel::tabChosen, this, [this](GeofenceWorkspaceTab tab) { setTab(tab); });
    connect(m_panel, &GeofenceWorkspacePanel::createRequested, this, [this] {
        startOwnedTask(this, u"geofenceSave"_s, [this] { return saveCircleGeofence(); });
    });

    wireList(m_list);
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) { selectGeofence(geofence.id); });
}

void GeofenceManagementScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_panel && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GeofenceManagementScreen::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(s(geofenceTexts::title));
    setStyleSheetIfChanged(this, u"QWidget#geofence-management-screen { background: %1; } QLabel#geofence-title { color: %2; }"
                  u" QToolButton#geofence-row-more::menu-indicator { image: none; width: 0; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface)));
    m_integrations->setText(s(geofenceTexts::integrations));
    m_integrations->setIcon(materialIconOf(kHubIcon, theme.scheme.primary, 18));
    m_panelToggle->setToolTip(s(geofenceTexts::managePanel));
    m_panelToggle->setIcon(materialIconOf(kSidePanelIcon, theme.scheme.onSurfaceVariant, 20));
    m_refresh->setToolTip(s(geofenceTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurfaceVariant, 20));
    m_loadError->setText(s(geofenceTexts::loadError));
    setStyleSheetIfChanged(m_loadError, u"background: %1; color: %2; padding: 6px;"_s.arg(
        cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.onErrorContainer)));
    setTab(m_tab);
    buildCreateSection();
    showGeofences();
}

QList<Truck> GeofenceDraftLayout::selectableTrucks() const
{
    return selectableGeofenceTrucks(m_account.read(trucksNotifierProvider).trucks());
}

bool GeofenceDraftLayout::canCreate() const
{
    return m_draft.center.has_value() && !m_draft.truckIds.isEmpty();
}

void GeofenceManagementScreen::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    m_panel->setTab(tab);
}

void GeofenceManagementScreen::selectGeofence(const QString& id)
{
    m_selectedId = id;
    ++m_focusSerial;
    m_list->setSelectedGeofenceId(id);
    m_map->setSelectedMarkerId(id);
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    if (const QList<Geofence>* list = state.valueOrNull()) {
        for (const Geofence& geofence : *list) {
            if (geofence.id != id)
                continue;
            QList<webMercator::GeoPoint> points;
            for (const QMap<QString, double>& point : geofence.coordinates)
                points.append({point.value(u"lat"_s), point.value(u"lng"_s)});
            m_map->fitToPoints(points, 48, 14);
        }
    }
}

void GeofenceManagementScreen::placeCenter(double latitude, double longitude)
{
    if (m_tab != GeofenceWorkspaceTab::create || latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
        return;
    m_draft.center = QPair<double, double>{latitude, longitude};
    buildCreateSection();
    showGeofences();
}

void GeofenceManagementScreen::showGeofences()
{
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    m_progress->setVisible(state.isLoading());
    m_loadError->setVisible(state.hasError());
    m_list->setGeofences(state);
    drawGeofences(*m_map, state);
    if (m_selectedId)
        m_map->setSelectedMarkerId(*m_selectedId);
    m_panel->setCanCreate(canCreate());
}

void GeofenceManagementScreen::buildCreateSection()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    clearLayout(m_createLayout);
    const QList<Truck> trucks = selectableTrucks();
    QPushButton* truckButton = variantButton(u"geofence-select-trucks"_s, trucksText(), "outlined", m_createContent);
    truckButton->setIcon(materialIconOf(materialIcon::localShipping, theme.scheme.primary, 18));
    truckButton->setEnabled(!trucks.isEmpty());
    connect(truckButton, &QPushButton::clicked, this, [this] { pickGeofenceTrucks(true); });
    m_createLayout->addWidget(truckButton, 0, Qt::AlignLeft);

    addCoverageRows(m_createLayout, m_createContent, u"geofence-coverage-section"_s);

    m_createLayout->addWidget(plainTextLabel(s(geofenceTexts::alertSettings), u"geofence-alert-settings"_s, m_createContent));
    auto* alerts = new QHBoxLayout;
    QPushButton* pushChip = geofenceChipButton(u"geofence-push"_s, s(geofenceTexts::push), m_draft.push, m_createContent);
    pushChip->setIcon(materialIconOf(materialIcon::notifications, m_draft.push ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(pushChip, &QPushButton::clicked, this, [this] {
        m_draft.push = !m_draft.push;
        QMetaObject::invokeMethod(this, [this] { buildCreateSection(); }, Qt::QueuedConnection);
    });
    alerts->addWidget(pushChip);
    QPushButton* emailChip = geofenceChipButton(u"geofence-email"_s, s(geofenceTexts::email), m_draft.email, m_createContent);
    emailChip->setIcon(materialIconOf(kAtIcon, m_draft.email ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(emailChip, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { setEmail(!m_draft.email); }, Qt::QueuedConnection);
    });
    alerts->addWidget(emailChip);
    alerts->addStretch(1);
    m_createLayout->addLayout(alerts);
    addEmailRows(m_createLayout, m_createContent);
    const QString center = m_draft.center ? s(geofenceTexts::selectedCenter) + QString::number(m_draft.center->first, 'f', 5) + u", "_s
            + QString::number(m_draft.center->second, 'f', 5)
                                          : s(geofenceTexts::pickCenter);
    QLabel* centerLine = plainTextLabel(center, u"geofence-center"_s, m_createContent);
    centerLine->setWordWrap(true);
    m_createLayout->addWidget(centerLine);
    m_createLayout->addStretch(1);
    m_panel->setCanCreate(canCreate());
}

void GeofenceDraftLayout::pickGeofenceTrucks(bool offerAll)
{
    const AppStrings& s = AppStrings::of(this);
    const QList<Truck> trucks = selectableTrucks();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(u"geofence-truck-picker"_s);
    dialog->setWindowTitle(s(geofenceTexts::selectTrucks));
    dialog->setFixedSize(420, 460);
    auto* column = new QVBoxLayout(dialog);
    auto copy = std::make_shared<QList<QString>>(m_draft.truckIds);
    auto* all = new QCheckBox(s(geofenceTexts::allTrucks), dialog);
    all->setObjectName(u"geofence-trucks-all"_s);
    all->setVisible(offerAll);
    column->addWidget(all);
    auto* divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget(scroll);
    auto* rowColumn = new QVBoxLayout(rows);
    QList<QCheckBox*> boxes;
    for (const Truck& truck : trucks) {
        QStringList parts;
        for (const std::optional<QString>& part : {truck.make, truck.model})
            if (part && !part->trimmed().isEmpty())
                parts.append(part->trimmed());
        auto* box = new QCheckBox(parts.isEmpty() ? truck.plateNumber : truck.plateNumber + u" — "_s + parts.join(u' '), rows);
        box->setObjectName(u"geofence-truck-"_s + truck.id);
        box->setChecked(copy->contains(truck.id));
        connect(box, &QCheckBox::toggled, dialog, [copy, id = truck.id](bool on) {
            if (on && !copy->contains(id))
                copy->append(id);
            else if (!on)
                copy->removeAll(id);
        });
        boxes.append(box);
        rowColumn->addWidget(box);
    }
    rowColumn->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    const auto syncAll = [all, copy, count = trucks.size()] {
        const QSignalBlocker quiet(all);
        all->setChecked(copy->size() == count);
    };
    syncAll();
    for (QCheckBox* box : boxes)
        connect(box, &QCheckBox::toggled, dialog, syncAll);
    connect(all, &QCheckBox::clicked, dialog, [all, boxes, copy, trucks, syncAll] {
        const bool wasAll = copy->size() == trucks.size();
        copy->clear();
        if (!wasAll)
            for (const Truck& truck : trucks)
                copy->append(truck.id);
        for (QCheckBox* box : boxes) {
            const QSignalBlocker quiet(box);
            box->setChecked(!wasAll);
        }
        syncAll();
        Q_UNUSED(all);
    });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancelButton = variantButton(u"geofence-trucks-cancel"_s, s(geofenceTexts::cancel), "text", dialog);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancelButton);
    QPushButton* saveButton = variantButton(u"geofence-trucks-save"_s, s(geofenceTexts::save), "filled", dialog);
    connect(saveButton, &QPushButton::clicked, dialog, [this, dialog, copy] {
        m_draft.truckIds = *copy;
        dialog->accept();
        draftEdited();
    });
    actions->addWidget(saveButton);
    column->addLayout(actions);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void GeofenceDraftLayout::setEmail(bool on)
{
    setDraftEmail(m_draft, on);
    draftEdited();
    if (on)
        startOwnedTask(this, u"geofenceGmailCheck"_s, [this] { return refreshGmailStatus(); });
}

QCoro::Task<void> GeofenceDraftLayout::refreshGmailStatus()
{
    if (m_gmailChecking)
        co_return;
    m_gmailChecking = true;
    redraw();
    // The account may end (a sign-out) while a wait lasts: after it the layout, which draws from
    // the account, goes on only while both it and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    std::optional<GmailConnection> connection;
    bool failed = false;
    try {
        auto loading = m_account.read(gmailServiceProvider).loadActiveConnection();
        connection = co_await std::move(loading);
    } catch (...) {
        failed = true;
    }
    if (!alive)
        co_return;
    m_gmailConnected = !failed && connection && connection->isConnected;
    m_gmailAddress = m_gmailConnected ? std::optional<QString>(connection->email) : std::nullopt;
    m_gmailChecking = false;
    redraw();
}

void GeofenceDraftLayout::showGeofenceSnack(const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::primary, 4s);
}

QCoro::Task<void> GeofenceDraftLayout::saveCircleGeofence()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    if (const std::optional<TextPair> problem = circleDraftProblem(m_draft)) {
        showGeofenceSnack(s(*problem), true);
        co_return;
    }
    const std::optional<QString> userId = m_account.read(signedInUserIdProvider);
    if (m_draft.email) {
        auto checking = refreshGmailStatus();
        co_await std::move(checking);
        if (!alive)
            co_return;
        if (!m_gmailConnected || !userId || userId->isEmpty()) {
            showGeofenceSnack(s(kGeofenceGmailRequired), true);
            co_return;
        }
    }
    Geofence geofence = geofenceFromCircleDraft(m_draft, selectableTrucks(), m_account.clock().now().toLocal().toDateTime(), userId);
    if (const QString typed = draftName().trimmed(); !typed.isEmpty())
        geofence.name = typed;
    std::optional<QString> failure;
    try {
        auto creating = m_account.read(geofenceListNotifierProvider).createGeofence(geofence);
        co_await std::move(creating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    if (failure) {
        showGeofenceSnack(s(geofenceTexts::saveError) + *failure, true);
        co_return;
    }
    m_account.invalidate(activeGeofencesProvider);
    resetCircleDraft();
    showGeofenceSnack(s(geofenceTexts::saved), false);
}

QCoro::Task<void> GeofenceManagementScreen::closeWorkspace()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    if (m_tab == GeofenceWorkspaceTab::create && hasUnsavedDraft(m_draft)) {
        auto asking = confirmDiscard();
        const bool yes = co_await std::move(asking);
        if (!alive || !yes)
            co_return;
    }
    resetCircleDraft();
    m_panelShown = false;
    m_panel->hide();
}

QCoro::Task<void> GeofenceDraftLayout::editGeofenceWithDialog(Geofence geofence)
{
    QPointer<GeofenceDraftLayout> self(this);
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto checking = refreshGmailStatus();
    co_await std::move(checking);
    if (!alive)
        co_return;
    auto* dialog = new EditGeofenceDialog(geofence, m_gmailConnected, m_account.read(signedInUserIdProvider), m_account.clock(), this);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    if (!self)
        co_return;
    const std::optional<Geofence> edited = dialog->result();
    dialog->deleteLater();
    if (!edited || !alive)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    std::optional<QString> failure;
    try {
        auto updating = m_account.read(geofenceListNotifierProvider).updateGeofence(*edited);
        co_await std::move(updating);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    if (failure) {
        showGeofenceSnack(s(geofenceTexts::saveError) + *failure, true);
        co_return;
    }
    m_account.invalidate(activeGeofencesProvider);
    showGeofenceSnack(s(geofenceTexts::saved), false);
}

QCoro::Task<void> GeofenceDraftLayout::confirmDeleteGeofence(Geofence geofence)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(geofenceTexts::deleteTitle), s(geofenceTexts::askDelete) + u'"' + geofence.name + u'"' + s(geofenceTexts::deleteEnd),
        s(geofenceTexts::remove));
    const std::optional<bool> yes = co_await std::move(asking);
    if (!alive || yes != true)
        co_return;
    auto running = runChange([account = &m_account, id = geofence.id] {
        return account->read(geofenceListNotifierProvider).deleteGeofence(id);
    });
    co_await std::move(running);
}

// A failed delete, bulk delete or switch says so and reads the list again, so that no row shows
// what was not stored.
QCoro::Task<void> GeofenceDraftLayout::runChange(std::function<QCoro::Task<void>()> change)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    ProviderContainer* account = &m_account;
    std::optional<QString> failure;
    try {
        auto changing = change();
        co_await std::move(changing);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!alive)
        co_return;
    account->invalidate(activeGeofencesProvider);
    if (!failure)
        co_return;
    showGeofenceSnack(AppStrings::of(this)(geofenceTexts::error) + *failure, true);
    auto refreshing = account->read(geofenceListNotifierProvider).refresh();
    co_await std::move(refreshing);
}

namespace {

QCoro::Task<void> storeNewGeofence(ProviderContainer* account, Geofence geofence)
{
    auto creating = account->read(geofenceListNotifierProvider).createGeofence(std::move(geofence));
    co_await std::move(creating);
}

} // namespace

void GeofenceDraftLayout::offerCreateHere(TileMapWidget* map)
{
    connect(map, &TileMapWidget::mapRightClicked, this, [this](webMercator::GeoPoint at) {
        startOwnedTask(this, u"geofenceCreateHere"_s, [this, at] { return createGeofenceHere(at.lat, at.lng); });
    });
}

QCoro::Task<void> GeofenceDraftLayout::createGeofenceHere(double latitude, double longitude)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto showing = showCreateGeofenceHereDialog(this, latitude, longitude);
    std::optional<Geofence> created = co_await std::move(showing);
    if (!created || !alive)
        co_return;
    auto storing = runChange([account = &m_account, geofence = *created] { return storeNewGeofence(account, geofence); });
    co_await std::move(storing);
}

void GeofenceDraftLayout::resetCircleDraft()
{
    m_draft = GeofenceCircleDraft{};
    redraw();
}

QCoro::Task<bool> GeofenceDraftLayout::confirmDiscard()
{
    QPointer<GeofenceDraftLayout> self(this);
    const AppStrings& s = AppStrings::of(this);
    auto asking = showConfirmDialog(this, s(geofenceTexts::discardTitle), s(geofenceTexts::discardText), s(geofenceTexts::discard),
        s(geofenceTexts::keepEditing));
    const std::optional<bool> yes = co_await std::move(asking);
    co_return self && yes == true;
}

void GeofenceDraftLayout::addEmailRows(QVBoxLayout* layout, QWidget* parent)
{
    if (!m_draft.email)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString status = m_gmailChecking ? s(geofenceTexts::checkingGmail)
        : !m_gmailConnected                ? s(kGeofenceGmailRequired)
        : m_gmailAddress                   ? s(geofenceTexts::gmailAs) + *m_gmailAddress
                                           : s(geofenceTexts::gmailConnected);
    const QColor colour = m_gmailChecking ? theme.scheme.onSurfaceVariant : m_gmailConnected ? theme.scheme.primary : theme.scheme.error;
    layout->addWidget(geofenceColouredLine(status, u"geofence-gmail-status"_s, colour, parent));
    auto* recipients = new RecipientsEditor(m_draft.recipients,
        [this](const QList<QString>& next) {
            m_draft.recipients = next;
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        },
        [this](const QString& text) { showGeofenceSnack(text, true); }, theme.scheme.surfaceVariant, parent);
    recipients->setObjectName(u"geofence-recipients"_s);
    layout->addWidget(recipients);
}

void GeofenceDraftLayout::wireList(GeofenceListView* list)
{
    connect(list, &GeofenceListView::retryRequested, this, [this] {
        startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
    });
    connect(list, &GeofenceListView::toggleActiveRequested, this, [this](const Geofence& geofence, bool on) {
        startOwnedTask(this, u"geofenceSwitch"_s, [this, geofence, on] { return switchGeofenceActive(geofence, on); });
    });
    connect(list, &GeofenceListView::editRequested, this, [this](const Geofence& geofence) {
        startOwnedTask(this, u"geofenceEdit"_s, [this, geofence] { return editGeofenceWithDialog(geofence); });
    });
    connect(list, &GeofenceListView::deleteRequested, this, [this](const Geofence& geofence) {
        startOwnedTask(this, u"geofenceDelete"_s, [this, geofence] { return confirmDeleteGeofence(geofence); });
    });
    // Called once the list's confirmation was answered, when the account may have ended meanwhile.
    list->setBulkDelete([self = QPointer<GeofenceDraftLayout>(this), account = m_account.lifetimeTicket()](
                            QList<QString> ids) -> QCoro::Task<void> {
        if (!self || !account)
            co_return;
        auto running = self->deleteGeofencesById(std::move(ids));
        co_await std::move(running);
    });
}

QCoro::Task<void> GeofenceDraftLayout::switchGeofenceActive(Geofence geofence, bool active)
{
    return runChange([account = &m_account, id = geofence.id, active] {
        return account->read(geofenceListNotifierProvider).setGeofenceActive(id, active);
    });
}

QCoro::Task<void> GeofenceDraftLayout::deleteGeofencesById(QList<QString> ids)
{
    return runChange([account = &m_account, ids = std::move(ids)] { return account->read(geofenceListNotifierProvider).deleteGeofences(ids); });
}

QString GeofenceDraftLayout::trucksText() const
{
    const AppStrings& s = AppStrings::of(this);
    const QString count = QString::number(m_draft.truckIds.size());
    return m_draft.truckIds.isEmpty() ? s(geofenceTexts::selectTrucks)
        : s.isEnglish()               ? count + s(geofenceTexts::trucksSelectedEn)
                                      : s(geofenceTexts::trucksSelectedBg) + count;
}

void GeofenceDraftLayout::addCoverageRows(QVBoxLayout* layout, QWidget* parent, const QString& name)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QPushButton* coverage =
        variantButton(name, s(geofenceTexts::coverage) + u" · "_s + formatGeofenceRadius(m_draft.radius), "text", parent);
    coverage->setIcon(materialIconOf(m_coverageOpen ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, 18));
    connect(coverage, &QPushButton::clicked, this, [this] {
        m_coverageOpen = !m_coverageOpen;
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    layout->addWidget(coverage, 0, Qt::AlignLeft);
    if (!m_coverageOpen)
        return;
    auto* chips = new QHBoxLayout;
    for (double preset : kGeofenceRadiusPresets) {
        QPushButton* chip = geofenceChipButton(u"geofence-radius-"_s + QString::number(int(preset)), formatGeofenceRadius(preset),
            m_draft.radius == preset, parent);
        connect(chip, &QPushButton::clicked, this, [this, preset] {
            m_draft.radius = preset;
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);
}

// The stored geofences and the draft circle on `map`: a marker each (with its circle), polygons as
// areas; active ones in the primary colour, the draft in the tertiary one.
void GeofenceDraftLayout::drawGeofences(TileMapWidget& map, const AsyncValue<QList<Geofence>>& state) const
{
    const AppTheme& theme = themeOf(this);
    const QList<Geofence> stored = state.valueOrNull() ? *state.valueOrNull() : QList<Geofence>{};
    QList<MapMarker> markers;
    QList<MapArea> areas;
    for (const Geofence& geofence : mapGeofencesWithDraft(stored, m_draft, AppStrings::of(this).language())) {
        if (geofence.coordinates.isEmpty())
            continue;
        const bool draft = geofence.id == u"draft-geofence"_s;
        const QColor colour = draft ? theme.scheme.tertiary : geofence.isActive ? theme.scheme.primary : theme.scheme.outline;
        if (geofence.type == GeofenceType::polygon) {
            MapArea area;
            area.id = geofence.id;
            for (const QMap<QString, double>& point : geofence.coordinates)
                area.outline.append({point.value(u"lat"_s), point.value(u"lng"_s)});
            area.fill = withAlpha(colour, 0.2);
            area.border = colour;
            areas.append(area);
        }
        MapMarker marker;
        marker.id = geofence.id;
        marker.position = {geofence.coordinates[0].value(u"lat"_s), geofence.coordinates[0].value(u"lng"_s)};
        marker.label = geofence.name;
        marker.tooltip = geofence.name;
        marker.glyph = draft ? kAddLocationIcon : kFenceIcon;
        marker.color = colour;
        marker.size = 32;
        marker.glyphSize = 18;
        if (geofence.type == GeofenceType::circle)
            marker.radiusMeters = geofence.radius.value_or(0);
        markers.append(marker);
    }
    map.setAreas(areas);
    map.setMarkers(markers);
}

// --- narrow workspace ---------------------------------------------------------------------------------

namespace {

namespace mobileTexts {
constexpr TextPair title{"GPS Tracking", "GPS проследяване"};
constexpr TextPair live{"Live", "На живо"};
constexpr TextPair history{"History", "История"};
constexpr TextPair geofences{"Geofences", "Геозони"};
constexpr TextPair menu{"Menu", "Меню"};
constexpr TextPair hintNoCenter{"Select trucks, then tap the map to place the center.",
    "Изберете камиони, след което докоснете картата, за да поставите центъра."};
constexpr TextPair stepCenter{"Tap the map to place or move the center.", "Докоснете картата, за да поставите или преместите центъра."};
constexpr TextPair removePin{"Remove pin", "Премахни точката"};
constexpr TextPair nameLabel{"Name (Optional)", "Име (Незадължително)"};
constexpr TextPair notifications{"Notifications", "Известия"};
} // namespace mobileTexts

constexpr double kSheetSmallest = 0.18;
constexpr double kSheetLargest = 0.82;

QString centerText(const AppStrings& s, const QPair<double, double>& center)
{
    return s(geofenceTexts::selectedCenter) + QString::number(center.first, 'f', 4) + u", "_s + QString::number(center.second, 'f', 4);
}

} // namespace

MobileGeofenceWorkspace::MobileGeofenceWorkspace(ProviderContainer& account, std::function<void(const QString&)> navigate,
    QWidget* parent)
    : GeofenceDraftLayout(account, parent), m_navigate(std::move(navigate))
{
    setObjectName(u"gps-geofence-mobile-workspace"_s);
    setAttribute(Qt::WA_StyledBackground);
    const MobileGeofenceDraft& stored = MobileGeofenceDraftStore(account).draft();
    m_draft = stored.circle;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 4, 6);
    m_title = plainTextLabel(QString(), u"gps-geofence-mobile-title"_s, this);
    bar->addWidget(m_title, 1);
    m_menuButton = variantButton(u"gps-geofence-mobile-menu"_s, QString(), "text", this);
    auto* menu = new QMenu(m_menuButton);
    menu->setObjectName(u"gps-geofence-mobile-menu-items"_s);
    m_menuButton->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const AppStrings& s = AppStrings::of(this);
        menu->clear();
        QAction* integrations = menu->addAction(s(geofenceTexts::integrations));
        integrations->setObjectName(u"integrations"_s);
        connect(integrations, &QAction::triggered, this, [this] {
            startOwnedTask(this, u"geofencingIntegrations"_s, [this] { return showGeofencingIntegrationsDialog(this, m_account); });
        });
        QAction* refresh = menu->addAction(s(geofenceTexts::refresh));
        refresh->setObjectName(u"refresh"_s);
        connect(refresh, &QAction::triggered, this, [this] {
            startOwnedTask(this, u"geofenceRefresh"_s, [account = &m_account] { return account->read(geofenceListNotifierProvider).refresh(); });
        });
        // The GPS pages' own entries: the accounts (while there are any) and signing out of them all.
        const GpsLiveState& live = m_account.read(gpsLiveStateProvider);
        if (!live.enabledAccounts.isEmpty() || !live.disabledAccounts.isEmpty()) {
            QAction* accounts = menu->addAction(s(kGpsAccountsTitle));
            accounts->setObjectName(u"accounts"_s);
            connect(accounts, &QAction::triggered, this, [this] { handleGpsPageMenuAction(this, u"accounts"_s, m_account, m_navigate); });
        }
        QAction* logout = menu->addAction(s(geofenceTexts::logout));
        logout->setObjectName(u"logout"_s);
        connect(logout, &QAction::triggered, this, [this] { handleGpsPageMenuAction(this, u"logout"_s, m_account, m_navigate); });
    });
    bar->addWidget(m_menuButton);
    column->addLayout(bar);
    auto* switcher = new QHBoxLayout;
    switcher->setContentsMargins(12, 0, 12, 6);
    const std::pair<const char*, const char*> places[] = {{"live", "/gps/dashboard"}, {"history", "/gps/dashboard?view=history"},
        {"geofences", nullptr}};
    for (const auto& [key, location] : places) {
        QPushButton* choice = geofenceChipButton(u"gps-workspace-"_s + QString::fromLatin1(key), QString(), location == nullptr, this);
        connect(choice, &QPushButton::clicked, this, [this, choice, location] {
            choice->setChecked(location == nullptr);
            if (location && m_navigate)
                m_navigate(QString::fromLatin1(location));
        });
        m_switcher.append(choice);
        switcher->addWidget(choice, 1);
    }
    column->addLayout(switcher);

    m_createArea = new QWidget(this);
    m_map = new TileMapWidget(account.read(mapTileSourceProvider), m_createArea);
    m_map->setObjectName(u"gps-geofence-mobile-map"_s);
    m_map->setCamera({42.7, 25.3}, 6);
    connect(m_map, &TileMapWidget::mapClicked, this, [this](webMercator::GeoPoint at) { placeCenter(at.lat, at.lng); });
    offerCreateHere(m_map);
    m_hint = plainTextLabel(QString(), u"gps-geofence-mobile-hint"_s, m_createArea);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_progress = new QProgressBar(m_createArea);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_sheet = new QFrame(m_createArea);
    m_sheet->setObjectName(u"gps-geofence-mobile-create-sheet"_s);
    auto* sheetColumn = new QVBoxLayout(m_sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 8);
    auto* toggle = new SheetToggleHandle(u"gps-geofence-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint, m_sheet);
    connect(toggle, &QAbstractButton::clicked, this, [this] { toggleSheet(); });
    m_sheetToggle = toggle;
    sheetColumn->addWidget(toggle);
    auto* scroll = new QScrollArea(m_sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_sheetContent = new QWidget(scroll);
    m_sheetLayout = new QVBoxLayout(m_sheetContent);
    m_sheetLayout->setContentsMargins(12, 0, 12, 0);
    scroll->setWidget(m_sheetContent);
    sheetColumn->addWidget(scroll, 1);
    // The name field stays while the sheet's other rows are drawn again.
    m_name = new QLineEdit(stored.name, m_sheet);
    m_name->setObjectName(u"gps-geofence-mobile-name"_s);
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        if (!m_resetting)
            MobileGeofenceDraftStore(m_account).update(m_name->text(), m_draft);
    });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    m_cancel = variantButton(u"gps-geofence-mobile-cancel"_s, QString(), "outlined", m_sheet);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceDiscard"_s, [this] { return discardDraft(); });
    });
    footer->addWidget(m_cancel, 1);
    m_create = variantButton(u"gps-geofence-mobile-create"_s, QString(), "filled", m_sheet);
    connect(m_create, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"geofenceSave"_s, [this] { return saveCircleGeofence(); });
    });
    footer->addWidget(m_create, 2);
    sheetColumn->addLayout(footer);
    m_list = new GeofenceListView(this);
    // The tabs and the two pages; the create sheet has its own buttons.
    m_panel = new GeofenceWorkspacePanel(m_createArea, m_list, GeofenceWorkspacePanelOptions{.embedded = true, .showHeader = false,
        .showFooter = false}, this);
    connect(m_panel, &GeofenceWorkspacePanel::tabChosen, this, [this](GeofenceWorkspaceTab tab) { setTab(tab); });
    column->addWidget(m_panel, 1);
    wireList(m_list);
    connect(m_list, &GeofenceListView::geofenceSelected, this, [this](const Geofence& geofence) { showGeofenceOnMap(geofence); });

    m_listHold = account.listen(geofenceListProvider, [this] { showGeofences(); });
    setTab(GeofenceWorkspaceTab::create);
    retranslate();
}

MobileGeofenceWorkspace::~MobileGeofenceWorkspace() = default;

QString MobileGeofenceWorkspace::draftName() const
{
    return m_name->text();
}

void MobileGeofenceWorkspace::redraw()
{
    buildCreateSheet();
    showGeofences();
}

void MobileGeofenceWorkspace::draftEdited()
{
    if (!m_resetting)
        MobileGeofenceDraftStore(m_account).update(m_name->text(), m_draft);
    redraw();
}

void MobileGeofenceWorkspace::resetCircleDraft()
{
    m_resetting = true;
    m_name->clear();
    m_draft = GeofenceCircleDraft{};
    redraw();
    m_resetting = false;
    MobileGeofenceDraftStore(m_account).reset();
}

QCoro::Task<void> MobileGeofenceWorkspace::discardDraft()
{
     const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    if (MobileGeofenceDraftStore(m_account).hasDraft()) {
        auto asking = confirmDiscard();
        const bool yes = co_await std::move(asking);
        if (!alive || !yes)
            co_return;
    }
    resetCircleDraft();
}

void MobileGeofenceWorkspace::placeCenter(double latitude, double longitude)
{
    if (m_tab != GeofenceWorkspaceTab::create || latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
        return;
    m_draft.center = QPair<double, double>{latitude, longitude};
    draftEdited();
}

bool MobileGeofenceWorkspace::isSheetExpanded() const
{
    return m_sheetSize >= 0.6;
}

void MobileGeofenceWorkspace::toggleSheet()
{
    m_sheetSize = isSheetExpanded() ? kSheetSmallest : kSheetLargest;
    static_cast<SheetToggleHandle*>(m_sheetToggle)->setExpanded(isSheetExpanded());
    placeSheet();
}

void MobileGeofenceWorkspace::setTab(GeofenceWorkspaceTab tab)
{
    m_tab = tab;
    m_panel->setTab(tab);
}

void MobileGeofenceWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSheet();
}

void MobileGeofenceWorkspace::placeSheet()
{
    const QSize area = m_createArea->size();
    m_map->setGeometry(QRect(QPoint(0, 0), area));
    m_progress->setGeometry(0, 0, area.width(), 2);
    const int hintWidth = std::min(area.width() - 32, 420);
    m_hint->setFixedWidth(hintWidth);
    m_hint->adjustSize();
    m_hint->move((area.width() - hintWidth) / 2, 12);
    const int height = std::max(SheetToggleHandle::kHeight + 60, int(area.height() * m_sheetSize));
    m_sheet->setGeometry(0, area.height() - height, area.width(), height);
    m_sheet->raise();
    m_hint->raise();
}

void MobileGeofenceWorkspace::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_create && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void MobileGeofenceWorkspace::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this,
        u"QWidget#gps-geofence-mobile-workspace { background: %1; } QLabel#gps-geofence-mobile-title { color: %2; }"
        u" QFrame#gps-geofence-mobile-create-sheet { background: %1; border-top-left-radius: 16px; border-top-right-radius: 16px;"
        u" border: 1px solid %3; }"
        u" QLabel#gps-geofence-mobile-hint { background: %4; color: %5; border-radius: 14px; padding: 6px 12px; }"
        u" QPushButton#gps-geofence-mobile-menu::menu-indicator { image: none; width: 0; }"_s.arg(
            cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), cssColor(theme.scheme.outlineVariant),
            cssColor(theme.scheme.inverseSurface), cssColor(theme.scheme.onInverseSurface)));
    m_title->setText(s(mobileTexts::title));
    m_title->setFont(scaledBy(m_title->font(), 1.3));
    m_menuButton->setToolTip(s(mobileTexts::menu));
    m_menuButton->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurfaceVariant, 20));
    const TextPair labels[] = {mobileTexts::live, mobileTexts::history, mobileTexts::geofences};
    for (qsizetype i = 0; i < m_switcher.size(); ++i)
        m_switcher[i]->setText(s(labels[i]));
    m_name->setPlaceholderText(s(mobileTexts::nameLabel));
    m_cancel->setText(s(geofenceTexts::cancel));
    m_create->setText(s(geofenceTexts::createGeofence));
    m_create->setIcon(materialIconOf(kAddLocationIcon, theme.scheme.onPrimary, 18));
    redraw();
}

void MobileGeofenceWorkspace::showGeofences()
{
    const AppStrings& s = AppStrings::of(this);
    const AsyncValue<QList<Geofence>>& state = m_account.read(geofenceListProvider);
    m_progress->setVisible(state.isLoading());
    m_list->setGeofences(state);
    drawGeofences(*m_map, state);
    m_hint->setText(m_draft.center ? centerText(s, *m_draft.center) : s(mobileTexts::hintNoCenter));
    m_create->setEnabled(canCreate());
    placeSheet();
}

void MobileGeofenceWorkspace::buildCreateSheet()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_sheetLayout->removeWidget(m_name);
    clearLayout(m_sheetLayout);
    const QList<Truck> trucks = selectableTrucks();
    const auto stepCard = [&](const QString& name, int number, bool done, const QString& text) {
        auto* card = new QPushButton(m_sheetContent);
        card->setObjectName(name);
        card->setFlat(true);
        card->setIcon(materialIconOf(done ? materialIcon::checkCircle : (number == 1 ? 0xe400 : 0xe401),
            done ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20));
        card->setText(text);
        card->setStyleSheet(u"QPushButton { text-align: left; padding: 10px; border-radius: 10px; background: %1; color: %2; }"_s.arg(
            cssColor(done ? withAlpha(theme.scheme.primaryContainer, 0.6) : theme.scheme.surfaceVariant), cssColor(theme.scheme.onSurface)));
        m_sheetLayout->addWidget(card);
        return card;
    };
    QPushButton* trucksCard = stepCard(u"gps-geofence-mobile-trucks"_s, 1, !m_draft.truckIds.isEmpty(), trucksText());
    trucksCard->setEnabled(!trucks.isEmpty());
    connect(trucksCard, &QPushButton::clicked, this, [this] { pickGeofenceTrucks(false); });
    auto* centerRow = new QHBoxLayout;
    QPushButton* centerCard = stepCard(u"gps-geofence-mobile-center"_s, 2, m_draft.center.has_value(),
        m_draft.center ? centerText(s, *m_draft.center) : s(mobileTexts::stepCenter));
    m_sheetLayout->removeWidget(centerCard);
    centerRow->addWidget(centerCard, 1);
    if (m_draft.center) {
        QPushButton* remove = variantButton(u"geofence-remove-pin"_s, s(mobileTexts::removePin), "text", m_sheetContent);
        connect(remove, &QPushButton::clicked, this, [this] {
            m_draft.center.reset();
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        centerRow->addWidget(remove);
    }
    m_sheetLayout->addLayout(centerRow);
    m_sheetLayout->addWidget(m_name);
    addCoverageRows(m_sheetLayout, m_sheetContent, u"gps-geofence-mobile-coverage"_s);
    QPushButton* notificationsTile = variantButton(u"gps-geofence-mobile-notifications"_s, s(mobileTexts::notifications), "text", m_sheetContent);
    notificationsTile->setIcon(
        materialIconOf(m_notificationsOpen ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurfaceVariant, 18));
    connect(notificationsTile, &QPushButton::clicked, this, [this] {
        m_notificationsOpen = !m_notificationsOpen;
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    });
    m_sheetLayout->addWidget(notificationsTile, 0, Qt::AlignLeft);
    if (m_notificationsOpen) {
        auto* push = new QCheckBox(s(geofenceTexts::push), m_sheetContent);
        push->setObjectName(u"geofence-push"_s);
        push->setChecked(m_draft.push);
        connect(push, &QCheckBox::toggled, this, [this](bool on) {
            m_draft.push = on;
            QMetaObject::invokeMethod(this, [this] { draftEdited(); }, Qt::QueuedConnection);
        });
        m_sheetLayout->addWidget(push);
        auto* email = new QCheckBox(s(geofenceTexts::email), m_sheetContent);
        email->setObjectName(u"geofence-email"_s);
        email->setChecked(m_draft.email);
        connect(email, &QCheckBox::toggled, this, [this](bool on) {
            QMetaObject::invokeMethod(this, [this, on] { setEmail(on); }, Qt::QueuedConnection);
        });
        m_sheetLayout->addWidget(email);
        addEmailRows(m_sheetLayout, m_sheetContent);
    }
    if (m_account.read(geofenceListProvider).hasError())
        m_sheetLayout->addWidget(geofenceColouredLine(s(geofenceTexts::loadError), u"gps-geofence-mobile-load-error"_s, theme.scheme.error, m_sheetContent));
    m_sheetLayout->addStretch(1);
    m_create->setEnabled(canCreate());
    static_cast<SheetToggleHandle*>(m_sheetToggle)->setExpanded(isSheetExpanded());
}

void MobileGeofenceWorkspace::showGeofenceOnMap(const Geofence& geofence)
{
    m_selectedId = geofence.id;
    m_list->setSelectedGeofenceId(geofence.id);
    auto* content = new QWidget;
    content->setObjectName(u"gps-geofence-mobile-focus"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* focus = new TileMapWidget(m_account.read(mapTileSourceProvider), content);
    focus->setObjectName(u"gps-geofence-mobile-focus-map"_s);
    focus->setMinimumHeight(int(window()->height() * 0.6));
    QList<webMercator::GeoPoint> points;
    for (const QMap<QString, double>& point : geofence.coordinates)
        points.append({point.value(u"lat"_s), point.value(u"lng"_s)});
    if (!points.isEmpty()) {
        MapMarker marker;
        marker.id = geofence.id;
        marker.position = points[0];
        marker.label = geofence.name;
        marker.glyph = kFenceIcon;
        if (geofence.type == GeofenceType::circle)
            marker.radiusMeters = geofence.radius.value_or(0);
        focus->setMarkers({marker});
        focus->setSelectedMarkerId(geofence.id);
        if (geofence.type == GeofenceType::polygon) {
            QColor fill = themeOf(this).scheme.primary;
            fill.setAlphaF(0.2);
            focus->setAreas({MapArea{geofence.id, points, fill, themeOf(this).scheme.primary}});
        }
        focus->fitToPoints(points, 48, 14);
    }
    column->addWidget(focus, 1);
    auto* sheet = new AppBottomSheet(window(), content, AppBottomSheet::Options{.title = geofence.name, .scrollable = false,
        .maxHeightFactor = 0.78});
    sheet->setObjectName(u"gps-geofence-mobile-focus-sheet"_s);
    connect(sheet, &AppBottomSheet::finished, sheet, &QObject::deleteLater);
    sheet->show();
}

} // namespace quorvane
