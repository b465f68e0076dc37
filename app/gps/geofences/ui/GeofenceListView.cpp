/*
 * Draws a searchable, filterable list of geofence records and turns taps on it into signals or,
 * for a bulk delete, into a call of a stored function. The list widget holds the data, search,
 * status filter, selection and highlight; the model carries just the rows that pass the filter,
 * and the delegate paints them while reading selection and highlight back from the widget. A
 * change of state leads to rebuild(), which renews the controls and ends in rebuildRows(), which
 * refills the model and shows either the rows or a state message. Stored geofences are never
 * changed here: a new list has to arrive through setGeofences().
 */
#include "gps/geofences/ui/GeofenceListView.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/geofences/ui/GeofenceScreenParts.h"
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
#include "core/ui/FlowLayout.h"
#include "core/ui/FontSizes.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// --- list ------------------------------------------------------------------------------------------

// The shown geofences, in the list's order.
class GeofenceRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A flat list: a valid parent is a row, and rows have no children, so it gets 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // UserRole gives the id, which the delegate's paint() uses to look up the selection and the
    // highlight.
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
    // The rows change only between the two reset calls, so an attached view drops its old indexes
    // instead of using them on the new list.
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
    // Numbered from 1. rowTapped() compares the tapped area with these values and takes one that
    // matches none of them as a tap on the row itself.
    enum AreaId { selectArea = 1, activeArea, moreArea };
    static constexpr int kHeight = 58;

    GeofenceRowDelegate(const GeofenceListView* list, QObject* parent) : ItemDelegate(parent), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return itemSize(option, index, kHeight);
    }

    // The rectangles come from the same helpers that paint() uses, so what is drawn and what
    // reacts stay in step; move an area by changing its helper. In selection mode the switch and
    // the menu button are not offered, as they are not drawn then either.
    QList<Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect frame = itemFrame(option, index);
        const AppStrings& s = AppStrings::of(m_list);
        if (m_list->selectionMode())
            return {{selectArea, checkRect(frame), QString()}};
        return {{activeArea, switchRect(frame), s(commonTexts::active)}, {moreArea, moreRect(frame), s(commonTexts::more)}};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString id = index.data(Qt::UserRole).toString();
        const QList<Geofence> none;
        // The cast holds only while the view's model is GeofenceRowsModel itself. With a proxy
        // model put in between, both the cast and the row number taken from the index would be
        // wrong.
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
        // The inset of 0.75 is half the 1.5 wide pen of a highlighted row, so the outline stays
        // inside the frame instead of being cut at its edge.
        painter->drawRoundedRect(QRectF(frame).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        int left = frame.left() + 12;
        int right = frame.right() - 8;
        if (m_list->selectionMode()) {
            // The tap area is 28 by 28 and the drawn box is inset by 4 on each side, which leaves
            // 20 by 20.
            const QRect box = checkRect(frame);
            painter->setPen(QPen(selected ? theme.scheme.primary : theme.scheme.outline, 2));
            painter->setBrush(selected ? theme.scheme.primary : Qt::transparent);
            painter->drawRoundedRect(QRectF(box).adjusted(4, 4, -4, -4), 3, 3);
            if (selected)
                itemPainting::paintIcon(painter, box, materialIcon::check, theme.scheme.onPrimary, 16);
            left = box.right() + 6;
        } else {
            // Only the inner part of the 52 by 32 tap area is drawn: insets of 4 and 9 leave a
            // track of 44 by 14, and its knob is 14 - 6 = 8 across. The knob stands at the right
            // end for an active geofence and at the left end otherwise.
            const QRect track = switchRect(frame).adjusted(4, 9, -4, -9);
            painter->setPen(Qt::NoPen);
            painter->setBrush(geofence.isActive ? theme.scheme.primary : theme.scheme.surfaceVariant);
            painter->drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
            const int knob = track.height() - 6;
            const int knobX = geofence.isActive ? track.right() - knob - 3 : track.left() + 3;
            painter->setBrush(geofence.isActive ? theme.scheme.onPrimary : theme.scheme.outline);
            painter->drawEllipse(QRect(knobX, track.top() + 3, knob, knob));
            paintIconButton(painter, option, moreRect(frame), materialIcon::moreVert, theme.scheme.onSurfaceVariant);
            // The text stops 6 pixels before the switch, thus at frame.right() - 102.
            right = switchRect(frame).left() - 6;
        }
        QFont bold = option.font;
        bold.setBold(true);
        // The width is held at 0 for very narrow rows. With the switch shown and a frame 100 wide
        // starting at 0, right is 99 - 102 = -3 and left is 12, which would give -15.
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
    // These three place the areas from the frame alone: the check box from its left edge, the
    // other two from its right edge. The switch covers right - 96 to right - 45 and the menu
    // button starts at right - 40, so the two don't overlap; a change to one offset has to keep
    // that so.
    static QRect checkRect(const QRect& frame) { return QRect(frame.left() + 8, frame.center().y() - 14, 28, 28); }
    static QRect moreRect(const QRect& frame) { return QRect(frame.right() - 40, frame.center().y() - 16, 32, 32); }
    static QRect switchRect(const QRect& frame) { return QRect(frame.right() - 96, frame.center().y() - 16, 52, 32); }

    // Not owned. The delegate belongs to the view inside this list.
    const GeofenceListView* m_list;
};

} // namespace


// The search field, the view, the model and the menu are built once and kept; the contents of the
// controls and of the state box are renewed by each rebuild. The closing rebuild() uses all of
// these except the menu, so it has to come after them.
GeofenceListView::GeofenceListView(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"geofence-list"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"geofence-management-search"_s);
    m_search->setClearButtonEnabled(true);
    // Runs at once, not on the next turn: the search field lies outside the layouts that rebuild()
    // clears, so typing doesn't touch the widget that sent the signal.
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
    // Holds because the delegate asks for the same kHeight for each row; rows of differing height
    // would need this off.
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

// A loading or failed state without a value leaves the selection as it was, so a reload doesn't
// lose it.
void GeofenceListView::setGeofences(AsyncValue<QList<Geofence>> geofences)
{
    m_geofences = std::move(geofences);
    if (const QList<Geofence>* list = m_geofences.valueOrNull()) {
        QSet<QString> present;
        for (const Geofence& geofence : *list)
            present.insert(geofence.id);
        // Ids that are gone from the new list leave the selection, so a later bulk delete doesn't
        // send them. With a, b and c selected and a new list of b, c and d, the selection becomes
        // b and c. The check is against the whole list, not the filtered one.
        m_selected.intersect(present);
    }
    rebuild();
}

void GeofenceListView::setSelectedGeofenceId(const std::optional<QString>& id)
{
    // Compared with the id last passed in, not with the highlight. If the owner passed A and the
    // user then tapped B, passing A again keeps B highlighted; passing none and then A highlights
    // A.
    if (id && id != m_passedId)
        m_highlighted = id;
    m_passedId = id;
    rebuildRows();
}

// Computed afresh from the current data, search text and status at each call; empty while there is
// no value.
QList<Geofence> GeofenceListView::visibleGeofences() const
{
    const QList<Geofence>* list = m_geofences.valueOrNull();
    return list ? filterAndSortGeofences(*list, m_search->text(), m_status) : QList<Geofence>{};
}

void GeofenceListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts, colours and icons are set when the controls are built, so a new language or palette
    // needs a rebuild. The check on m_view covers events that arrive while the constructor is
    // still running.
    if (m_view && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
}

// Builds the controls anew from the current state. Handlers of buttons made here must not call it
// directly, since it clears the layout holding the very button whose signal is running; they queue
// it for the next turn, all with the same m_rebuildQueued flag.
void GeofenceListView::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_search->setPlaceholderText(s(geofenceTexts::search));
    geofenceUi::clearLayout(m_controlsLayout);
    // The panel is narrow and the Bulgarian labels long: what does not fit a line goes onto the next
    // rather than squeezing the buttons below their text.
    auto* filterRow = new FlowLayout(nullptr, 8);
    auto* filter = new QFrame(m_controls);
    filter->setObjectName(u"geofence-status-filter"_s);
    auto* segments = new QHBoxLayout(filter);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const std::pair<GeofenceStatusFilter, TextPair> choices[] = {{GeofenceStatusFilter::all, commonTexts::all},
        {GeofenceStatusFilter::active, commonTexts::active}, {GeofenceStatusFilter::inactive, commonTexts::inactive}};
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
    if (!m_selectionMode) {
        QPushButton* enter = variantButton(u"geofence-enter-selection"_s, s(gpsSharedTexts::select), "text", m_controls);
        enter->setIcon(materialIconOf(materialIcon::playlistAddCheck, theme.scheme.primary, 18));
        connect(enter, &QPushButton::clicked, this, [this] {
            m_selectionMode = true;
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        filterRow->addWidget(enter);
    }
    m_controlsLayout->addLayout(filterRow);
    if (m_selectionMode) {
        const QList<Geofence> visible = visibleGeofences();
        // An empty result doesn't count as all selected, though std::all_of would say true for it;
        // the button then reads "select all" and is disabled.
        const bool allVisibleSelected = !visible.isEmpty()
            && std::all_of(visible.begin(), visible.end(), [this](const Geofence& g) { return m_selected.contains(g.id); });
        auto* bar = new FlowLayout(nullptr, 8);
        QPushButton* all = variantButton(u"geofence-select-all-visible"_s, s(allVisibleSelected ? gpsSharedTexts::deselectAll : commonTexts::selectAll),
            "text", m_controls);
        all->setEnabled(!visible.isEmpty());
        // Works on the visible geofences only, so selected ones hidden by the search or the status
        // filter stay selected. With 5 selected and a filter that shows just 2 of them, the button
        // deselects those 2 and leaves 3.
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
        // The number is the size of the whole selection, hidden geofences included, and
        // deleteSelected() takes that same set.
        QPushButton* remove = variantButton(u"geofence-delete-selected"_s,
            s(geofenceTexts::deleteSelected) + QString::number(m_selected.size()) + u')', "text", m_controls);
        remove->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        remove->setIcon(materialIconOf(materialIcon::deleteBin, theme.scheme.error, 18));
        remove->setEnabled(!m_selected.isEmpty());
        connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
        bar->addWidget(remove);
        QPushButton* leave = variantButton(u"geofence-cancel-selection"_s, s(gpsSharedTexts::cancelSelection), "text", m_controls);
        connect(leave, &QPushButton::clicked, this, [this] {
            m_selected.clear();
            m_selectionMode = false;
            runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        });
        bar->addWidget(leave);
        m_controlsLayout->addLayout(bar);
    }
    rebuildRows();
}

// Enough on its own when only rows or highlight changed, as in setSelectedGeofenceId(); the
// controls stay untouched.
void GeofenceListView::rebuildRows()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    geofenceUi::clearLayout(m_statusLayout);
    const QList<Geofence>* all = m_geofences.valueOrNull();
    const QList<Geofence> visible = visibleGeofences();
    m_model->setRows(visible);
    // Selection and highlight are not part of the model, so the repaint is asked for explicitly.
    m_view->viewport()->update();
    // Rows come before the state: if a loading or failed value still carries a list with matches,
    // that list stays on screen and no spinner or error replaces it. The view and the state box
    // are never shown together.
    const bool rows = all && !visible.isEmpty();
    m_view->setVisible(rows);
    m_stateBox->setVisible(!rows);
    if (rows)
        return;
    if (m_geofences.isLoading()) {
        auto* spinner = new QProgressBar(m_stateBox);
        spinner->setObjectName(u"geofence-list-loading"_s);
        // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        m_statusLayout->addWidget(spinner);
    } else if (m_geofences.hasError()) {
        m_statusLayout->addWidget(geofenceColouredLine(s(geofenceTexts::loadError), u"geofence-list-error"_s, theme.scheme.error, m_stateBox));
        QPushButton* retry = variantButton(u"geofence-list-retry"_s, s(commonTexts::retry), "outlined", m_stateBox);
        connect(retry, &QPushButton::clicked, this, &GeofenceListView::retryRequested);
        m_statusLayout->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        // This branch relies on a value being present once the state is neither loading nor
        // failed. The text tells a list with no geofences at all from one where the search or the
        // filter matched nothing.
        m_statusLayout->addWidget(
            plainTextLabel(s(all->isEmpty() ? geofenceTexts::noGeofences : commonTexts::noResultsFound), u"geofence-list-empty"_s, m_stateBox));
    }
    m_statusLayout->addStretch(1);
}

// Searches the model's rows, so a geofence hidden by the filter gives -1 even though it is in the
// data.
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
    // A copy, because the signals below may lead the owner to pass in a new list, which replaces
    // the model's rows while this one is still in use.
    const Geofence geofence = m_model->rows().at(index.row());
    // In selection mode a tap anywhere on the row toggles it, not just one on the check box.
    if (m_selectionMode || area == GeofenceRowDelegate::selectArea) {
        // QSet::remove() returns true when the id was there, so one test does both halves of the
        // toggle.
        if (!m_selected.remove(geofence.id))
            m_selected.insert(geofence.id);
        runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
        return;
    }
    if (area == GeofenceRowDelegate::activeArea) {
        // Asks for the opposite of the stored state. The switch is painted from the record, so it
        // moves only when a list with the new value comes in.
        emit toggleActiveRequested(geofence, !geofence.isActive);
        return;
    }
    if (area == GeofenceRowDelegate::moreArea) {
        const AppStrings& s = AppStrings::of(this);
        const AppTheme& theme = themeOf(this);
        // One menu serves all rows, so the actions of the row opened before are removed first.
        m_menu->clear();
        QAction* editAction = m_menu->addAction(materialIconOf(materialIcon::edit, theme.scheme.onSurface, 18), s(commonTexts::edit));
        editAction->setObjectName(u"edit"_s);
        // The action holds its own copy of the geofence: popup() returns at once, and the choice
        // comes after this method has ended.
        connect(editAction, &QAction::triggered, this, [this, geofence] { emit editRequested(geofence); });
        QAction* deleteAction = m_menu->addAction(materialIconOf(materialIcon::deleteBin, theme.scheme.error, 18), s(commonTexts::deleteText));
        deleteAction->setObjectName(u"delete"_s);
        connect(deleteAction, &QAction::triggered, this, [this, geofence] { emit deleteRequested(geofence); });
        m_menu->popup(m_view->viewport()->mapToGlobal(m_view->areaRect(index, area).bottomLeft()));
        return;
    }
    // The highlight is set here without touching m_passedId, so the row is marked at once, before
    // the owner answers the signal.
    m_highlighted = geofence.id;
    m_view->viewport()->update();
    emit geofenceSelected(geofence);
}

// Asks for confirmation, awaits the function given to setBulkDelete(), then leaves selection mode.
// The widget can be destroyed during either wait, so the task holds a QPointer and checks it after
// each one before using any member.
void GeofenceListView::deleteSelected()
{
    startOwnedTask(this, u"geofenceBulkDelete"_s, [self = QPointer<GeofenceListView>(this)]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self.data());
        // Taken before the question is shown, so the number in the dialog and the ids deleted are
        // the same even if the selection changes while it is open.
        const QList<QString> ids(self->m_selected.begin(), self->m_selected.end());
        auto asking = showConfirmDialog(self.data(), s(geofenceTexts::bulkTitle),
            s(commonTexts::deleteQuestion) + QString::number(ids.size()) + s(geofenceTexts::bulkEnd), s(commonTexts::deleteText));
        const std::optional<bool> yes = co_await std::move(asking);
        // An optional compared with true is unequal both for false and for no answer, so closing
        // the dialog without a choice also stops here, as does a bulk delete function that was
        // never set.
        if (!self || yes != true || !self->m_bulkDelete)
            co_return;
        auto deleting = self->m_bulkDelete(ids);
        co_await std::move(deleting);
        if (!self)
            co_return;
        // Reached only after the awaited delete has finished; if it ends with an exception, the
        // selection and its mode stay as they were.
        self->m_selected.clear();
        self->m_selectionMode = false;
        self->rebuild();
    });
}

} // namespace quorvane
