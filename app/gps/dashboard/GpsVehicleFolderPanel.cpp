/*
 * Builds and runs a list of vehicles grouped by folder, with search, sorting, multiple selection
 * and moves between folders. Vehicles arrive through setVehicles and folders through the notifier
 * read in watchFolders; both lead to rebuild, which refreshes the header and makes the sections
 * anew from the member state. The selected, ticked and pending vehicles are held as vehicle keys,
 * so they outlive the row widgets that show them. Moves and deletions run as coroutines that reach
 * the panel through a QPointer, because it can be destroyed while they wait.
 */
#include "gps/dashboard/GpsVehicleFolderPanel.h"
#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "gps/planner/GpsVehicleSearch.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/GpsEnums.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/dashboard/GpsFolderChooserDialog.h"
#include "gps/dashboard/GpsFolderDialog.h"
#include "gps/dashboard/GpsFolderPanelTexts.h"
#include "gps/folders/GpsFolderGroups.h"
#include "gps/folders/GpsFolderGroupsProvider.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Each pair holds the English text, then the Bulgarian. A sentence with a name or number inside is
// cut into pieces that the code joins in one fixed order, so a half is left empty where that
// language needs no words in that place.
constexpr TextPair kCreateFolder{"Create Folder", "Създай папка"};
constexpr TextPair kFoldersLoadError{"Error loading folders", "Грешка при зареждане на папки"};
constexpr TextPair kDragHere{"Drag vehicles here", "Плъзнете превозни средства тук"};
constexpr TextPair kMoveVehicle{"Move vehicle", "Преместване на превозното средство"};
constexpr TextPair kDeleteFolder{"Delete Folder", "Изтрий папка"};
// Follows the quoted folder name in confirmDeleteFolder, so it starts with the question mark that
// closes the question.
constexpr TextPair kDeleteAskEnd{"? Vehicles in this folder will be moved to Unassigned.",
    "? Превозните средства в тази папка ще бъдат преместени в Неназначени."};
constexpr TextPair kMoveTitle{"Move ", "Преместване на "};
constexpr TextPair kNowhereToMove{"There is no folder to move it to yet. Create one with Create Folder.",
    "Все още няма папка, в която да бъде преместено. Създайте такава със „Създай папка“."};
constexpr TextPair kMovedMany{" vehicles moved to ", " превозни средства са преместени в "};
constexpr TextPair kMovedOne{" moved to ", " е преместено в "};
constexpr TextPair kCouldNotMoveMany{"Could not move ", "Не могат да бъдат преместени "};
constexpr TextPair kCouldNotMoveManyEnd{" vehicles.", " превозни средства."};
// Empty in Bulgarian because that sentence starts with the vehicle's name. For a vehicle named Van
// 3 the English pieces join to "Could not move Van 3. Please try again."
constexpr TextPair kCouldNotMoveOne{"Could not move ", ""};
constexpr TextPair kCouldNotMoveOneEnd{". Please try again.", " не може да бъде преместено. Опитайте отново."};
constexpr TextPair kDoneTooltip{"Exit vehicle selection", "Изход от избора на превозни средства"};
constexpr TextPair kSelectedCount{" selected", ""};
// Stands before the number as kSelectedCount stands after it, each being empty in one language:
// three ticks read "3 selected" or "Избрани: 3".
constexpr TextPair kSelectedCountLead{"", "Избрани: "};
constexpr TextPair kSelectAllVisible{"Select all visible", "Избери всички видими"};
constexpr TextPair kClearVisible{"Clear visible selection", "Изчисти видимия избор"};
constexpr TextPair kMoveSelection{"Move", "Премести"};
constexpr TextPair kDragSelected{"Drag selected vehicles", "Плъзнете избраните превозни средства"};
constexpr TextPair kReorderFolder{"Drag to reorder folder", "Плъзнете, за да пренаредите папката"};

// The default branch takes every rank but 0 and 1, so a rank added later shows grey until it gets
// a case of its own here.
QColor activityColor(const GpsVehicle& vehicle)
{
    switch (gpsVehicleActivityRank(vehicle)) {
    case 0:
        return QColor(0x22, 0xC5, 0x5E);
    case 1:
        return QColor(0xF9, 0x73, 0x16);
    default:
        return QColor(0x9E, 0x9E, 0x9E);
    }
}

// A row's tap target, taking the row's free width: the vehicle's name on at most two lines, its
// speed when reported and its status in grey under it. It is as tall as its lines at its width.
class VehicleRowButton : public QPushButton {
public:
    // An empty speed or status adds no line, so a row has one to three labels. The size overrides
    // below all ask the layout, so a label added here makes the row taller without further
    // changes.
    VehicleRowButton(const QString& name, const QString& speed, const QString& status, QWidget* parent) : QPushButton(parent)
    {
        setFlat(true);
        // With Ignored the row's layout gives the button whatever width is left, however long the
        // name is. The name is then cut to fit instead of widening the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(2, 4, 2, 4);
        column->setSpacing(0);
        auto* title = new ElidedLabel(name, 2, this);
        title->setObjectName(u"gpsVehicleRowName"_s);
        QFont medium = title->font();
        medium.setWeight(QFont::Medium);
        title->setFont(medium);
        column->addWidget(title);
        if (!speed.isEmpty())
            column->addWidget(line(speed, u"gpsVehicleRowSpeed"_s, {}));
        if (!status.isEmpty())
            column->addWidget(line(status, u"gpsVehicleRowStatus"_s, themeOf(parent).scheme.onSurfaceVariant));
        // The labels only show: a press anywhere on the row's text is the button's.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A push button works out its size from its own text and icon, and this one has neither set.
    // Without these overrides the row would get a size that has nothing to do with the labels
    // inside it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // The zero width lets a narrow panel squeeze the row, while the height stays at what the
    // layout needs at least.
    QSize minimumSizeHint() const override { return QSize(0, layout()->minimumSize().height()); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    // The name takes one line or two depending on the width, so the height has to be worked out
    // for the width the row really gets.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

private:
    // An invalid colour, such as the one the speed line passes as {}, sets no sheet, and the label
    // then keeps the colour it takes from the button.
    QLabel* line(const QString& text, const QString& name, const QColor& color)
    {
        auto* label = new ElidedLabel(text, 1, this);
        label->setObjectName(name);
        // Its own sheet: the button's sheet gives the labels in it the button's colour.
        if (color.isValid())
            label->setStyleSheet(u"color: "_s + cssColor(color) + u';');
        return label;
    }
};

// Keeps the order of the vehicles, one reference for each. The single move takes the first entry,
// so the list given there must not be empty.
QList<FolderVehicleRef> refsOf(const QList<GpsVehicle>& vehicles)
{
    QList<FolderVehicleRef> refs;
    for (const GpsVehicle& vehicle : vehicles)
        refs.append(FolderVehicleRef{vehicle.id, gpsVehicleKey(vehicle)});
    return refs;
}

} // namespace

// The order counts. rebuild fills widgets from all the build methods and returns early while
// m_bodyLayout is null, so the body is built after the header, search and selection bar. The
// folders are read next, and the last call draws the first view.
GpsVehicleFolderPanel::GpsVehicleFolderPanel(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"gpsVehicleFolderPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildSearch());
    column->addWidget(buildSelectionBar());
    prepareLongPress();
    column->addWidget(buildBody(), 1);
    watchFolders();
    rebuild();
}

// Makes the widgets and their connections only. Texts, icons and visibility come from
// rebuildHeader, so a change of language or palette needs no second build.
QWidget* GpsVehicleFolderPanel::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(u"gpsFolderPanelHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 8, 8, 8);
    m_leading = plainTextLabel(header);
    m_back = new QToolButton(header);
    m_back->setObjectName(u"gpsFolderPanelBack"_s);
    m_back->setAutoRaise(true);
    // Only reports the wish: m_selectedKey is not touched here, and the header keeps the vehicle's
    // name until setVehicles brings another key.
    connect(m_back, &QToolButton::clicked, this, &GpsVehicleFolderPanel::selectionCleared);
    m_title = plainTextLabel(QString(), u"gpsFolderPanelTitle"_s, header);
    m_title->setStyleSheet(u"font-weight: 700;"_s);
    m_count = plainTextLabel(QString(), u"gpsFolderPanelCount"_s, header);
    // Beside the Bulgarian title the count takes a second line rather than widening the panel.
    m_count->setWordWrap(true);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sort = new QToolButton(header);
    m_sort->setObjectName(u"gpsFolderSortMenu"_s);
    m_sort->setPopupMode(QToolButton::InstantPopup);
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setStyleSheet(u"QToolButton { padding: 2px 10px; border-radius: 12px; } QToolButton::menu-indicator { image: none; }"_s);
    auto* menu = new QMenu(m_sort);
    menu->setObjectName(u"gpsFolderSortEntries"_s);
    for (GpsVehicleSortOrder order : {GpsVehicleSortOrder::activity, GpsVehicleSortOrder::alphabetical,
             GpsVehicleSortOrder::speed, GpsVehicleSortOrder::recentlyUpdated}) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(u"gpsSortOrder-"_s + QString::number(static_cast<int>(order)));
        // Clicking the entry that is already checked makes Qt uncheck it. The rebuild after
        // changeSortOrder sets every check mark from the current order again, so exactly the
        // active entry ends up checked.
        action->setCheckable(true);
        // rebuildHeader reads the order back from here to name and check the entry, so it needs no
        // list of its own that would have to match this one.
        action->setData(static_cast<int>(order));
        connect(action, &QAction::triggered, this, [this, order] {
            m_ordering.changeSortOrder(order, m_vehicles);
            rebuild();
        });
    }
    m_sort->setMenu(menu);
    m_create = new QToolButton(header);
    m_create->setObjectName(u"gpsFolderCreate"_s);
    m_create->setAutoRaise(true);
    connect(m_create, &QToolButton::clicked, this, [this] {
        if (!m_folders)
            return;
        // nullopt asks for a new folder, where the Edit entry of a folder's menu passes the
        // existing one. open() returns at once, and the dialog deletes itself when it closes.
        auto* dialog = new GpsFolderDialog(*m_folders, std::nullopt, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    // The panel is narrow (320 px): the title and count stand above the controls.
    auto* headerColumn = new QVBoxLayout();
    headerColumn->setSpacing(4);
    headerRow->addLayout(headerColumn, 1);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(m_leading);
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_count);
    headerColumn->addLayout(titleRow);
    m_selectToggle = new QToolButton(header);
    m_selectToggle->setObjectName(u"gpsFolderSelectToggle"_s);
    m_selectToggle->setAutoRaise(true);
    m_selectToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_selectToggle, &QToolButton::clicked, this, [this] { setSelectionMode(!m_selectionMode); });
    auto* controls = new QHBoxLayout();
    controls->setSpacing(4);
    controls->addStretch(1);
    controls->addWidget(m_selectToggle);
    controls->addWidget(m_sort);
    controls->addWidget(m_create);
    headerColumn->addLayout(controls);
    return header;
}

QWidget* GpsVehicleFolderPanel::buildSearch()
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"gpsVehicleSearch"_s);
    // Its clear button shows only while there is text.
    m_search->setClearButtonEnabled(true);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The search text is the application's: every search field shows it, also on coming back.
    m_searchState = std::make_unique<GpsVehicleSearchFieldState>(m_account);
    // Done before textChanged is connected, so filling in the stored text runs no handler during
    // construction.
    m_search->setText(m_searchState->text());
    // This handler and the listener below feed each other. Each compares before it writes: a text
    // already stored is not stored again, and a text already in the field is not set again, so one
    // change cannot go round in circles.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_searchState->text() != text)
            m_searchState->setText(text);
        rebuild();
    });
    m_searchHold = m_account.listen(gpsVehicleSearchTextProvider, [this] {
        // Changed elsewhere: taken over with the cursor at its end.
        const QString text = m_account.read(gpsVehicleSearchTextProvider);
        // setText moves the cursor to the end. Skipping it for an equal text leaves the cursor
        // where it is when the change came from typing in the middle of this very field.
        if (m_search->text() != text) {
            m_search->setText(text);
            m_search->setCursorPosition(int(text.size()));
        }
    });
    auto* searchStrip = new QWidget(this);
    auto* searchRow = new QHBoxLayout(searchStrip);
    searchRow->setContentsMargins(10, 4, 10, 8);
    searchRow->addWidget(m_search);
    return searchStrip;
}

QWidget* GpsVehicleFolderPanel::buildSelectionBar()
{
    // Under the search while selection mode is on: the count, select all visible, Move, Cancel.
    m_selectionBar = new QWidget(this);
    m_selectionBar->setObjectName(u"gpsFolderSelectionBar"_s);
    m_selectionBar->setAutoFillBackground(true);
    // The count and the buttons share a line while they fit; in the narrow column the buttons,
    // which cannot shrink below their texts, take a line of their own under the count.
    auto* barMargins = new QHBoxLayout(m_selectionBar);
    barMargins->setContentsMargins(10, 4, 6, 4);
    auto* barFlow = new FlowLayout;
    barMargins->addLayout(barFlow);
    m_selectionCount = plainTextLabel(QString(), u"gpsFolderSelectionCount"_s, m_selectionBar);
    barFlow->addWidget(m_selectionCount);
    auto* actions = new QWidget(m_selectionBar);
    auto* barRow = new QHBoxLayout(actions);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QToolButton(actions);
    m_selectAll->setObjectName(u"gpsFolderSelectAll"_s);
    m_selectAll->setAutoRaise(true);
    connect(m_selectAll, &QToolButton::clicked, this, [this] {
        const QSet<QString> visible = selectableVisibleKeys();
        // An empty set counts as contained in any other, hence the first test. With A and B
        // visible and A and C ticked, the first click gives A, B and C; the next takes A and B
        // away and leaves C, which the search hides.
        if (!visible.isEmpty() && m_selectedKeys.contains(visible))
            m_selectedKeys.subtract(visible);
        else
            m_selectedKeys.unite(visible);
        rebuild();
    });
    barRow->addWidget(m_selectAll);
    m_selectionMove = new QPushButton(actions);
    m_selectionMove->setObjectName(u"gpsFolderSelectionMove"_s);
    connect(m_selectionMove, &QPushButton::clicked, this, &GpsVehicleFolderPanel::moveSelection);
    barRow->addWidget(m_selectionMove);
    m_selectionCancel = new QToolButton(actions);
    m_selectionCancel->setObjectName(u"gpsFolderSelectionCancel"_s);
    m_selectionCancel->setAutoRaise(true);
    connect(m_selectionCancel, &QToolButton::clicked, this, [this] { setSelectionMode(false); });
    barRow->addWidget(m_selectionCancel);
    barFlow->addWidget(actions);
    m_selectionBar->hide();
    return m_selectionBar;
}

// One timer serves all rows. A row's press stores its key and starts the timer, its release stops
// it, and a press held for 500 ms turns selection mode on with that row ticked. It is made before
// the body, whose rows connect to it.
void GpsVehicleFolderPanel::prepareLongPress()
{
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        // Checked again when the time is up, because selection mode or a move of this vehicle may
        // have started since the press.
        if (m_selectionMode || m_pendingKeys.contains(m_longPressKey))
            return;
        // Makes the row's clicked handler ignore a click that ends this press. Selection mode is
        // on by then, so such a click would untick the vehicle that has just been ticked.
        m_longPressDone = true;
        m_selectionMode = true;
        m_selectedKeys.insert(m_longPressKey);
        rebuild();
    });
}

QWidget* GpsVehicleFolderPanel::buildBody()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"gpsFolderPanelScroll"_s);
    // The body follows the width of the visible area, so the rows are fitted to it and long names
    // are cut rather than scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_body->setObjectName(u"gpsFolderPanelBody"_s);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(8, 4, 8, 8);
    m_bodyLayout->setSpacing(8);
    scroll->setWidget(m_body);
    return scroll;
}

GpsVehicleFolderPanel::~GpsVehicleFolderPanel() = default;

// Connects the panel to the folder notifier, at the start and again after each invalidation. It
// draws nothing itself, so callers follow it with rebuild.
void GpsVehicleFolderPanel::watchFolders()
{
    // The next read may return another notifier. The old connection is dropped first, so that an
    // earlier notifier cannot go on triggering rebuilds and a repeated one is not connected twice.
    QObject::disconnect(m_folderChanges);
    // Being queued, the call does not replace m_subscription while its own callback is still
    // running. With the panel as its context, it is dropped if the panel is destroyed before its
    // turn.
    m_subscription = m_account.listen(gpsFolderGroupsProvider, [this] {
        // Invalidated (the Retry of a failed load): read the new state on the next turn.
        QMetaObject::invokeMethod(this, [this] { watchFolders(); rebuild(); }, Qt::QueuedConnection);
    });
    // A plain pointer to what the provider returned, replaced on every call. Code that waits for a
    // dialog's answer therefore reads m_folders again afterwards instead of keeping the earlier
    // value.
    m_folders = &m_account.read(gpsFolderGroupsProvider);
    m_folderChanges = connect(&m_folders->changes(), &GpsFolderStateChanges::changed, this, [this] { rebuild(); });
}

// Replaces the whole list. The selected key is taken as given even if no listed vehicle has it;
// the lookups by key decide later whether there is something to show.
void GpsVehicleFolderPanel::setVehicles(QList<GpsVehicle> vehicles, std::optional<QString> selectedKey)
{
    m_vehicles = std::move(vehicles);
    m_selectedKey = std::move(selectedKey);
    // Ticks of vehicles no longer listed go with them.
    QSet<QString> listed;
    for (const GpsVehicle& vehicle : std::as_const(m_vehicles))
        listed.insert(gpsVehicleKey(vehicle));
    // m_pendingKeys is left alone on purpose of its own rule: each move adds its keys at the start
    // and removes the same keys when it ends, whether or not the vehicles are still listed.
    m_selectedKeys.intersect(listed);
    rebuild();
}

// Texts and colours are written into the widgets when they are made, so a new language or palette
// needs a rebuild. The test of m_body covers events that arrive while the constructor is still at
// work. The rebuild sets palettes on child widgets only, so it does not call itself through this
// event.
void GpsVehicleFolderPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_body && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        rebuild();
}

// Null means there is nothing to list: no notifier, a first load still running, or a failed load.
// The pointer leads into the folder state, which can change with the next load, so callers ask for
// it anew each time and do not store it.
const QList<GpsFolderWithVehicles>* GpsVehicleFolderPanel::loadedGroups() const
{
    if (!m_folders)
        return nullptr;
    // While the folders load again the panel keeps showing what it had.
    const AsyncValue<QList<GpsFolderWithVehicles>>& state = m_folders->state();
    if (const auto* groups = state.valueOrNull())
        return groups;
    // A load that is running carries the earlier state with it. Its value is used when it had one,
    // so a reload does not make the list flash back to the loading mark.
    return state.isLoading() && state.previous() ? state.previous()->valueOrNull() : nullptr;
}

// No target means the Unassigned section, with its translated name. A target that is not among the
// loaded folders gives an empty string.
QString GpsVehicleFolderPanel::folderName(const std::optional<QString>& target) const
{
    if (!target)
        return AppStrings::of(this)(commonTexts::unassigned);
    if (const auto* groups = loadedGroups())
        for (const GpsFolderWithVehicles& group : *groups)
            if (group.folder.id == *target)
                return group.folder.name;
    return QString();
}

// Sets everything in the header, search field and selection bar that depends on state, language or
// theme. It also runs while the folders are loading or have failed, so it uses the vehicle list
// but never the folders.
void GpsVehicleFolderPanel::rebuildHeader()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The folder icon and title give way to the back button and the vehicle's name only when the
    // key is found in the list, not merely when a key is set.
    const std::optional<GpsVehicle> selected = findGpsVehicleByKey(m_vehicles, m_selectedKey);
    m_leading->setPixmap(materialIconOf(materialIcon::folder, theme.scheme.primary, 20).pixmap(20, 20));
    m_leading->setVisible(!selected);
    m_back->setIcon(materialIconOf(materialIcon::arrowBack, theme.scheme.onSurface, 20));
    m_back->setVisible(selected.has_value());
    setLabelText(m_title, selected ? gpsVehicleShownName(*selected, s.language()) : s(commonTexts::vehicles));
    const QString query = m_search->text();
    // Without a search the count is the total; with one it is matches against total, so 3 matches
    // among 12 vehicles read "3 / 12".
    if (query.isEmpty())
        setLabelText(m_count, QString::number(m_vehicles.size()) + s(commonTexts::vehiclesCount));
    else
        setLabelText(m_count, QString::number(filterGpsVehiclesBySearch(m_vehicles, query).size()) + u" / "_s
                                  + QString::number(m_vehicles.size()));
    m_sort->setToolTip(s(kSortVehiclesTooltip));
    m_sort->setText(s(gpsVehicleSortOrderLabel(m_ordering.sortOrder())));
    m_sort->setIcon(materialIconOf(materialIcon::filterList, theme.scheme.onSurfaceVariant, 16));
    for (QAction* action : m_sort->menu()->actions()) {
        const auto order = static_cast<GpsVehicleSortOrder>(action->data().toInt());
        action->setText(s(gpsVehicleSortOrderLabel(order)));
        action->setChecked(order == m_ordering.sortOrder());
    }
    m_create->setToolTip(s(kCreateFolder));
    m_create->setIcon(materialIconOf(materialIcon::libraryAdd, theme.scheme.primary, 20));
    m_search->setPlaceholderText(GpsVehicleSearchFieldState::hint(s.language()));
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18));
    m_selectToggle->setText(s(m_selectionMode ? commonTexts::done : gpsSharedTexts::select));
    m_selectToggle->setToolTip(s(m_selectionMode ? kDoneTooltip : gpsSharedTexts::selectVehicles));
    m_selectToggle->setIcon(materialIconOf(m_selectionMode ? materialIcon::doneAll : materialIcon::selectAll, theme.scheme.primary, 16));
    m_selectionBar->setVisible(m_selectionMode);
    QPalette tint = m_selectionBar->palette();
    tint.setColor(QPalette::Window, withAlpha(theme.scheme.primary, 0.08));
    m_selectionBar->setPalette(tint);
    // Every selected key counts, also those the search hides.
    setLabelText(m_selectionCount, s(kSelectedCountLead) + QString::number(m_selectedKeys.size()) + s(kSelectedCount));
    const QSet<QString> visible = selectableVisibleKeys();
    // The same test as in the click handler of m_selectAll, so the tooltip and icon announce what
    // the next click will do. The two must be changed together.
    const bool allVisible = !visible.isEmpty() && m_selectedKeys.contains(visible);
    m_selectAll->setEnabled(!visible.isEmpty());
    m_selectAll->setToolTip(s(allVisible ? kClearVisible : kSelectAllVisible));
    // The button shows only an icon, so the tooltip also serves as the name that assistive
    // technology reads out.
    m_selectAll->setAccessibleName(m_selectAll->toolTip());
    m_selectAll->setIcon(materialIconOf(allVisible ? materialIcon::close : materialIcon::selectAll, theme.scheme.onSurfaceVariant, 18));
    m_selectionMove->setText(s(kMoveSelection));
    // The count stands level with the buttons beside it (their height comes with the style sheet).
    QWidget* actions = m_selectionMove->parentWidget();
    // Applies the style sheet before the height is asked for. A widget that has not been shown yet
    // would otherwise answer with a size that leaves the sheet's padding out.
    actions->ensurePolished();
    m_selectionCount->setMinimumHeight(actions->sizeHint().height());
    m_selectionMove->setIcon(materialIconOf(materialIcon::compareArrows, theme.scheme.primary, 16));
    m_selectionMove->setEnabled(!m_selectedKeys.isEmpty());
    m_selectionCancel->setToolTip(s(gpsSharedTexts::cancelSelection));
    m_selectionCancel->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
}

// Leaving the mode drops all ticks, also those of rows the search hides, so nothing ticked earlier
// can slip into a later selection.
void GpsVehicleFolderPanel::setSelectionMode(bool on)
{
    m_selectionMode = on;
    if (!on)
        m_selectedKeys.clear();
    rebuild();
}

// remove returns true when the key was in the set, so one call both tests and unticks, and the
// insert runs only for a key that was not ticked.
void GpsVehicleFolderPanel::toggleTicked(const QString& key)
{
    if (!m_selectedKeys.remove(key))
        m_selectedKeys.insert(key);
    rebuild();
}

// Visible means that the vehicle matches the search; vehicles in collapsed folders count too,
// although their rows are not drawn. Vehicles with a move under way are left out, so select all
// does not pick them up.
QSet<QString> GpsVehicleFolderPanel::selectableVisibleKeys() const
{
    QSet<QString> keys;
    for (const GpsVehicle& vehicle : filterGpsVehiclesBySearch(m_vehicles, m_search->text()))
        if (const QString key = gpsVehicleKey(vehicle); !m_pendingKeys.contains(key))
            keys.insert(key);
    return keys;
}

// Collects every ticked vehicle in list order, including those hidden by the search. All folders
// are offered, and Unassigned as well, because the ticked vehicles can come from different places.
void GpsVehicleFolderPanel::moveSelection()
{
    const auto* groups = loadedGroups();
    QList<GpsVehicle> selected;
    for (const GpsVehicle& vehicle : m_vehicles)
        if (m_selectedKeys.contains(gpsVehicleKey(vehicle)))
            selected.append(vehicle);
    if (!groups || selected.isEmpty())
        return;
    const AppStrings& s = AppStrings::of(this);
    chooseAndMove(s(kMoveTitle) + QString::number(selected.size()) + s(commonTexts::vehiclesCount), true, *groups, selected);
}

// Shared by the move of one row and the move of a selection. The vehicles are copied into the
// handler, since the list can be replaced while the dialog is open.
void GpsVehicleFolderPanel::chooseAndMove(const QString& title, bool offerUnassigned, const QList<GpsFolderWithVehicles>& offered,
    const QList<GpsVehicle>& vehicles)
{
    auto* chooser = new GpsFolderChooserDialog(title, offerUnassigned, offered, this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // The chooser can still be read here although it deletes itself on closing: Qt defers that
    // deletion to the event loop, after the accepted signal has been handled.
    connect(chooser, &QDialog::accepted, this, [this, chooser, vehicles] {
        const std::optional<QString> chosen = chooser->chosen();
        if (!chosen)
            return;
        // The chooser's answer has three forms: no value means nothing was chosen, an empty id
        // means Unassigned and leaves the target unset, and any other id names a folder.
        std::optional<QString> target;
        if (!chosen->isEmpty())
            target = *chosen;
        // The name is looked up now and travels with the move, so the message at the end names the
        // folder as it was called when it was chosen.
        moveVehiclesWithFeedback(vehicles, folderName(target), target);
    });
    chooser->open();
}

// The single way to bring the panel up to date, and cheap to reason about: it empties the body and
// fills it with one of four views, namely loading, failed, nothing found or the sections. It may
// be called from any handler, even one belonging to a widget it removes.
void GpsVehicleFolderPanel::rebuild()
{
    if (!m_bodyLayout)
        return;
    // Comes before the sections are built, because buildGpsFolderSections works from the same
    // m_ordering.
    m_ordering.assignStickyVehicleOrder(m_vehicles);
    rebuildHeader();
    // The sections are made anew, none of them the drop target.
    m_dropTargetId.reset();
    m_dropCount = 0;
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        // Later: the rebuild may run inside a click of one of these rows.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // The old widget lives on until the event loop deletes it. Without its name it cannot
            // be found in place of the new section that carries the same name.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // Frees only the layout's item, such as a stretch or the wrapper around a widget; the
        // widget itself goes through deleteLater above.
        delete item;
    }
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<GpsFolderWithVehicles>* groups = loadedGroups();
    // Only when there is neither a list nor an error is the load taken to be running; this also
    // covers the time before there is a notifier.
    if (!groups && !(m_folders && m_folders->state().hasError())) {
        auto* loading = plainTextLabel(u"…"_s, u"gpsFoldersLoading"_s, m_body);
        loading->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(loading);
        m_bodyLayout->addStretch(1);
        return;
    }
    if (!groups) {
        auto* failed = new QWidget(m_body);
        failed->setObjectName(u"gpsFoldersError"_s);
        auto* errorColumn = new QVBoxLayout(failed);
        auto* icon = plainTextLabel(failed);
        icon->setPixmap(materialIconOf(materialIcon::errorOutline, theme.scheme.error, 40).pixmap(40, 40));
        icon->setAlignment(Qt::AlignCenter);
        errorColumn->addWidget(icon);
        auto* text = plainTextLabel(s(kFoldersLoadError), failed);
        text->setAlignment(Qt::AlignCenter);
        errorColumn->addWidget(text);
        auto* retry = variantButton(u"gpsFoldersRetry"_s, s(commonTexts::retry), "text", failed);
        // The panel does not load anything here. The invalidation reaches the listener set in
        // watchFolders, which fetches the folders again and rebuilds on the next turn.
        connect(retry, &QPushButton::clicked, this, [this] { m_account.invalidate(gpsFolderGroupsProvider); });
        errorColumn->addWidget(retry, 0, Qt::AlignCenter);
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(failed);
        m_bodyLayout->addStretch(1);
        return;
    }
    const QString query = m_search->text();
    // The local result has to live until the sections are made, since sectionWidget gets pointers
    // to the groups inside it.
    const GpsFolderPanelSections sections = buildGpsFolderSections(m_vehicles, *groups, query, m_ordering);
    if (sections.nothingFound) {
        auto* empty = new QWidget(m_body);
        empty->setObjectName(u"gpsFolderPanelNothingFound"_s);
        auto* emptyColumn = new QVBoxLayout(empty);
        auto* icon = plainTextLabel(empty);
        icon->setPixmap(materialIconOf(materialIcon::searchOff, theme.scheme.onSurfaceVariant, 48).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(icon);
        for (const TextPair& line : {gpsSharedTexts::noVehiclesFound, commonTexts::tryAnother}) {
            auto* label = plainTextLabel(s(line), empty);
            label->setAlignment(Qt::AlignCenter);
            emptyColumn->addWidget(label);
        }
        m_bodyLayout->addWidget(empty);
        m_bodyLayout->addStretch(1);
        return;
    }
    QList<QWidget*> built;
    for (const GpsFolderSection& section : sections.folders)
        built.append(sectionWidget(&section.group, section.vehicles, !query.isEmpty()));
    // Unassigned comes last and only when it has vehicles, unlike a folder, which can be shown
    // empty with a hint.
    if (!sections.unassigned.isEmpty())
        built.append(sectionWidget(nullptr, sections.unassigned, !query.isEmpty()));
    for (QWidget* section : built) {
        m_bodyLayout->addWidget(section);
        // At once, not on the layout's next turn: the list never shows half built.
        section->show();
    }
    m_bodyLayout->addStretch(1);
}

// A null group stands for the Unassigned section, which has no drag handle, no menu and no
// collapsing. The group is read only during this call; whatever a handler needs later is copied.
QWidget* GpsVehicleFolderPanel::sectionWidget(const GpsFolderWithVehicles* group, const QList<GpsVehicle>& vehicles, bool searching)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* frame = new QFrame(m_body);
    const QString sectionId = group ? group->folder.id : kUnassignedId.toString();
    frame->setObjectName(group ? u"gps-folder-"_s + group->folder.id : u"gps-folder-unassigned"_s);
    frame->setProperty("sectionId", sectionId);
    frame->setAcceptDrops(true);
    frame->installEventFilter(this);
    const QColor color = group ? parseFolderColor(group->folder.color) : QColor::fromRgba(0xFF9E9E9E);
    frame->setProperty("restingBorder", u"1px solid "_s + cssColor(withAlpha(color, 0.5)));
    // The selector names this frame, so the border stays off the frames and labels inside it. The
    // border text comes from the restingBorder property, which keeps it available on the frame
    // after the sheet has been changed.
    frame->setStyleSheet(u"QFrame#"_s + frame->objectName() + u" { border: "_s + frame->property("restingBorder").toString()
                         + u"; border-radius: 8px; }"_s);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    auto* header = new QWidget(frame);
    header->setObjectName(u"gpsFolderHeader"_s);
    header->setAutoFillBackground(true);
    QPalette tint = header->palette();
    tint.setColor(QPalette::Window, withAlpha(color, 0.14));
    header->setPalette(tint);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 4, 4, 4);
    // Never true for Unassigned, so its rows are always built; its toggle button gets no click
    // handler either.
    const bool collapsed = group && group->folder.isCollapsed;
    if (group && !searching) {
        // Only while every folder is listed: the handle drags the folder to another place.
        auto* handle = plainTextLabel(header);
        handle->setObjectName(kReorderHandlePrefix.toString() + group->folder.id);
        handle->setProperty("folderId", group->folder.id);
        handle->setToolTip(s(kReorderFolder));
        handle->setCursor(Qt::OpenHandCursor);
        handle->setPixmap(materialIconOf(materialIcon::dragIndicator, theme.scheme.onSurfaceVariant, 18).pixmap(18, 18));
        handle->installEventFilter(this);
        headerRow->addWidget(handle);
    }
    auto* icon = plainTextLabel(header);
    const char16_t glyph = group ? materialIcon::folder : materialIcon::moveToInbox;
    icon->setPixmap(materialIconOf(glyph, color, 18).pixmap(18, 18));
    headerRow->addWidget(icon);
    auto* toggle = new QPushButton(group ? group->folder.name : s(commonTexts::unassigned), header);
    toggle->setObjectName(u"gpsFolderToggle"_s);
    toggle->setFlat(true);
    toggle->setStyleSheet(u"text-align: left; font-weight: 600; border: none; background: transparent;"_s);
    headerRow->addWidget(toggle, 1);
    auto* count = plainTextLabel(QString::number(vehicles.size()), u"gpsFolderCount"_s, header);
    // The number of rows passed in, which during a search is the number of matches and not the
    // size of the folder.
    count->setProperty("listedCount", int(vehicles.size()));
    count->setStyleSheet(u"color: "_s + cssColor(theme.scheme.onSurfaceVariant) + u';');
    headerRow->addWidget(count);
    if (group) {
        // A copy for the handlers below. They run long after this call, when the group that the
        // pointer leads to is gone.
        const GpsFolder folder = group->folder;
        auto* expand = plainTextLabel(header);
        expand->setPixmap(materialIconOf(collapsed ? materialIcon::expandMore : materialIcon::expandLess,
            theme.scheme.onSurfaceVariant, 18).pixmap(18, 18));
        headerRow->addWidget(expand);
        // Asks for the opposite of the state the section was built with: one built expanded asks
        // for collapsed. Two quick clicks before the next rebuild therefore ask for the same state
        // twice instead of undoing each other. The new look arrives through the folder state's
        // changed signal.
        connect(toggle, &QPushButton::clicked, this, [this, folder] {
            if (m_folders)
                startOwnedTask(this, u"gpsFolderCollapse"_s,
                    [notifier = m_folders, folder] { return notifier->setFolderCollapsed(folder.id, !folder.isCollapsed); });
        });
        auto* more = iconToolButton(u"gpsFolderMenu"_s, materialIcon::moreVert, theme.scheme.onSurfaceVariant, QString(), header);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
        auto* menu = new QMenu(more);
        menu->setObjectName(u"gpsFolderMenuEntries"_s);
        QAction* edit = menu->addAction(materialIconOf(materialIcon::edit, theme.scheme.onSurface, 18), s(commonTexts::edit));
        edit->setObjectName(u"edit"_s);
        QAction* remove = menu->addAction(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18), s(commonTexts::deleteText));
        remove->setObjectName(u"delete"_s);
        connect(edit, &QAction::triggered, this, [this, folder] {
            if (!m_folders)
                return;
            auto* dialog = new GpsFolderDialog(*m_folders, folder, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
        connect(remove, &QAction::triggered, this, [this, folder] { confirmDeleteFolder(folder); });
        more->setMenu(menu);
        headerRow->addWidget(more);
    }
    column->addWidget(header);
    if (!collapsed) {
        for (const GpsVehicle& vehicle : vehicles)
            column->addWidget(rowWidget(vehicle, group ? std::optional<QString>(group->folder.id) : std::nullopt));
        if (group && vehicles.isEmpty()) {
            auto* hint = plainTextLabel(s(kDragHere), u"gpsFolderEmptyHint"_s, frame);
            hint->setStyleSheet(u"font-style: italic; padding: 8px 12px; color: "_s + cssColor(theme.scheme.onSurfaceVariant) + u';');
            column->addWidget(hint);
        }
    }
    return frame;
}

// Draws one vehicle as it stands now. Pending, selected and ticked are read once, so any change to
// these sets needs a rebuild before the row shows it. The folder id, unset for Unassigned, is
// needed later to leave the vehicle's own folder out of the choice.
QWidget* GpsVehicleFolderPanel::rowWidget(const GpsVehicle& vehicle, const std::optional<QString>& folderId)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString key = gpsVehicleKey(vehicle);
    const bool pending = m_pendingKeys.contains(key);
    const bool selected = m_selectedKey && *m_selectedKey == key;
    const bool ticked = m_selectedKeys.contains(key);
    auto* row = new QFrame(m_body);
    row->setObjectName(u"gpsVehicleRow"_s);
    row->setProperty("vehicleKey", key);
    row->installEventFilter(this);
    // A tick is shown in preference to the selection: a row that is both gets the look of a ticked
    // one. A row that is neither has no sheet.
    if (ticked)
        row->setStyleSheet(u"QFrame#gpsVehicleRow { background: "_s + cssColor(withAlpha(theme.scheme.secondary, 0.16))
                           + u"; border-left: 3px solid "_s + cssColor(theme.scheme.secondary) + u"; }"_s);
    else if (selected)
        row->setStyleSheet(u"QFrame#gpsVehicleRow { background: "_s + cssColor(withAlpha(theme.scheme.primary, 0.12))
                           + u"; border-left: 3px solid "_s + cssColor(theme.scheme.primary) + u"; }"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 2, 4, 2);
    if (m_selectionMode) {
        auto* check = new QCheckBox(row);
        check->setObjectName(u"gpsVehicleRowCheck"_s);
        // Set before toggled is connected. The other way round, building a ticked row would untick
        // it and start another rebuild from within this one.
        check->setChecked(ticked);
        connect(check, &QCheckBox::toggled, this, [this, key] { toggleTicked(key); });
        line->addWidget(check);
    }
    auto* dot = plainTextLabel(row);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(u"background: "_s + cssColor(activityColor(vehicle)) + u"; border-radius: 5px;"_s);
    line->addWidget(dot);
    const AppStrings& strings = AppStrings::of(this);
    QString name = gpsVehicleShownName(vehicle, strings.language());
    // The plate is added only when it says something new. The name "Van 3" with plate "AB 12"
    // gives "Van 3  ·  AB 12", while a vehicle named after its plate shows it once. Both sides are
    // trimmed, so stray spaces do not count as a difference.
    if (!vehicle.plate.trimmed().isEmpty() && vehicle.plate.trimmed() != vehicle.name.trimmed())
        name += u"  ·  "_s + vehicle.plate.trimmed();
    // Rounded to a whole number, so 63.6 shows as 64. A reported speed of 0 is shown too; only a
    // missing one gives the empty text that leaves the line out.
    const QString speed = vehicle.speed ? QString::number(qRound(*vehicle.speed)) + strings(sharedTexts::kmPerHour) : QString();
    // The name takes two lines before it gives way to the row's badge and move button in the
    // narrow panel; what is cut stands whole in its tooltip.
    auto* open = new VehicleRowButton(name, speed, gpsVehicleStatusLabel(strings.language(), vehicle), row);
    open->setObjectName(u"gpsVehicleRowOpen"_s);
    open->setStyleSheet(u"QPushButton { text-align: left; border: none; background: transparent; padding: 0px; }"_s);
    connect(open, &QPushButton::pressed, this, [this, key, pending] {
        // Cleared before the early return below. After a long press selection mode is on, and if
        // the flag stayed set, the following taps would be ignored instead of ticking their rows.
        m_longPressDone = false;
        if (pending || m_selectionMode)
            return;
        m_longPressKey = key;
        m_longPress->start();
    });
    // Qt signals released before clicked, so a short tap stops the timer first and is then handled
    // as a plain click.
    connect(open, &QPushButton::released, m_longPress, &QTimer::stop);
    connect(open, &QPushButton::clicked, this, [this, key] {
        if (m_longPressDone)
            return;
        // In selection mode a tap ticks the row; it works while the row's move runs too.
        if (m_selectionMode)
            toggleTicked(key);
        else
            Q_EMIT vehicleSelected(key);
    });
    line->addWidget(open, 1);
    // The end of the row depends on its state. A row being moved shows only the mark, without a
    // button that could start a second move; in selection mode the drag handle is given to ticked
    // rows alone; otherwise the badge and move button appear.
    if (pending) {
        line->addWidget(plainTextLabel(u"…"_s, u"gpsVehicleRowPending"_s, row));
    } else if (m_selectionMode) {
        if (ticked) {
            auto* handle = plainTextLabel(row);
            handle->setObjectName(u"gps-vehicle-drag-handle-"_s + key);
            handle->setToolTip(s(kDragSelected));
            handle->setPixmap(materialIconOf(materialIcon::dragIndicator, theme.scheme.onSurfaceVariant, 18).pixmap(18, 18));
            line->addWidget(handle);
        }
    } else {
        // The provider's first two letters in its colour: blue for RangeGPS, green for the others.
        const QColor providerColor = vehicle.provider == GpsProvider::rangeGps ? QColor(0x3B, 0x82, 0xF6) : QColor(0x22, 0xC5, 0x5E);
        auto* badge = plainTextLabel(gpsProviderDisplayName(vehicle.provider).left(2), u"gpsVehicleProviderBadge"_s, row);
        badge->setStyleSheet(u"color: "_s + cssColor(providerColor) + u"; background: "_s + cssColor(withAlpha(providerColor, 0.14))
                             + u"; border-radius: 4px; padding: 1px 4px; font-size: 11px; font-weight: 600;"_s);
        // A small badge in the middle of the row, not a bar as tall as the row.
        line->addWidget(badge, 0, Qt::AlignVCenter);
        auto* move = iconToolButton(u"gpsVehicleMove"_s, materialIcon::compareArrows, theme.scheme.onSurfaceVariant, s(kMoveVehicle), row);
        // The vehicle and its folder are copied as they were when the row was made, so the handler
        // does not depend on the list that a later update replaces.
        connect(move, &QToolButton::clicked, this, [this, vehicle, folderId] { chooseFolderAndMove(vehicle, folderId); });
        line->addWidget(move);
    }
    return row;
}

// Opens the row's menu of details, sharing and geofences. The panel carries out none of these
// itself; each entry only emits a signal.
void GpsVehicleFolderPanel::showRowMenu(QWidget* row, const QString& key)
{
    // Looked up anew, because the vehicle may have left the list since the row was made; in that
    // case no menu opens.
    const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(m_vehicles, key);
    if (!vehicle)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(u"gpsVehicleRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* details = menu->addAction(materialIconOf(materialIcon::infoOutline, theme.scheme.onSurface, 18), s(commonTexts::details));
    details->setObjectName(u"details"_s);
    QAction* share = menu->addAction(materialIconOf(materialIcon::share, theme.scheme.onSurface, 18), s(gpsSharedTexts::shareLocation));
    share->setObjectName(u"share"_s);
    QAction* geofence = menu->addAction(materialIconOf(materialIcon::locationOn, theme.scheme.onSurface, 18), s(gpsSharedTexts::geofences));
    geofence->setObjectName(u"geofence"_s);
    // The menu stays open while the list can be replaced, so this entry and the next hold a copy
    // of the vehicle. The geofence entry needs only the key.
    connect(details, &QAction::triggered, this, [this, v = *vehicle] { Q_EMIT detailsRequested(v); });
    connect(share, &QAction::triggered, this, [this, v = *vehicle] { Q_EMIT shareRequested(v); });
    connect(geofence, &QAction::triggered, this, [this, key] { Q_EMIT geofencesRequested(key); });
    menu->popup(row->mapToGlobal(row->rect().center()));
}

// Offers every folder but the vehicle's own, so a move always leads somewhere else.
void GpsVehicleFolderPanel::chooseFolderAndMove(const GpsVehicle& vehicle, const std::optional<QString>& currentFolder)
{
    const auto* groups = loadedGroups();
    if (!groups)
        return;
    QList<GpsFolderWithVehicles> offered;
    for (const GpsFolderWithVehicles& group : *groups)
        if (!currentFolder || group.folder.id != *currentFolder)
            offered.append(group);
    const AppStrings& s = AppStrings::of(this);
    // A vehicle in no folder while there are no folders has nowhere to go: no empty chooser.
    if (!currentFolder && offered.isEmpty()) {
        showSnackMessage(this, s(kNowhereToMove));
        return;
    }
    // Unassigned is offered only to a vehicle that is in a folder. With a single folder that
    // already holds the vehicle, the list of folders is empty but the chooser still has Unassigned
    // to offer.
    chooseAndMove(s(kMoveTitle) + vehicle.name, currentFolder.has_value(), offered, {vehicle});
}

// Runs a move from start to message: marks the vehicles pending, writes the change, clears the
// marks and reports the result. The arguments are taken by value because they have to last beyond
// this call, in the task and in the Retry action.
void GpsVehicleFolderPanel::moveVehiclesWithFeedback(QList<GpsVehicle> vehicles, QString folderName, std::optional<QString> target)
{
    QList<GpsVehicle> moving;
    // Vehicles that are already being moved are dropped, so two writes for the same vehicle do not
    // overlap. When three are given and one is pending, two are moved and the message counts two.
    for (const GpsVehicle& vehicle : vehicles)
        if (!m_pendingKeys.contains(gpsVehicleKey(vehicle)))
            moving.append(vehicle);
    if (moving.isEmpty() || !m_folders)
        return;
    // Marked before the task starts, so a second request made meanwhile finds them pending.
    for (const GpsVehicle& vehicle : moving)
        m_pendingKeys.insert(gpsVehicleKey(vehicle));
    rebuild();
    QPointer<GpsVehicleFolderPanel> self(this);
    GpsFolderGroupsNotifier* notifier = m_folders;
    // A row's own move (its action, or one vehicle dropped outside selection mode) goes through
    // the single-vehicle write.
    const bool single = moving.size() == 1 && !m_selectionMode;
    // Whether the move is single was settled before the task began, since selection mode can
    // change while the write is waiting.
    startOwnedTask(this, u"gpsFolderMove"_s, [self, notifier, moving, folderName, target, single]() -> QCoro::Task<void> {
        // Kept outside the try block so that success and failure pass through the same clean-up
        // below. A return from the handler would leave the vehicles pending.
        std::exception_ptr failure;
        try {
            if (single) {
                auto writing = notifier->moveVehicle(target, refsOf(moving).first());
                co_await std::move(writing);
            } else {
                auto writing = notifier->moveVehicles(target, refsOf(moving));
                co_await std::move(writing);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The panel may have been destroyed during the write. Nothing of it is touched before this
        // test.
        if (!self)
            co_return;
        for (const GpsVehicle& vehicle : moving)
            self->m_pendingKeys.remove(gpsVehicleKey(vehicle));
        // Only a successful move of several vehicles ends selection mode. After a failure the
        // ticks stay, ready for another try, and moving a single ticked vehicle leaves the mode on
        // as well.
        if (!failure && moving.size() > 1 && self->m_selectionMode) {
            self->m_selectionMode = false;
            self->m_selectedKeys.clear();
        }
        // Runs even when no message can be shown, so the pending marks disappear in any case.
        self->rebuild();
        MessageHost* host = MessageHost::of(self.data());
        if (!host)
            co_return;
        const AppStrings& s = AppStrings::of(self.data());
        host->dismissCurrent();
        const bool one = moving.size() == 1;
        if (!failure) {
            const QString text = one ? moving[0].name + s(kMovedOne) + folderName
                                     : QString::number(moving.size()) + s(kMovedMany) + folderName;
            host->showMessage(text, MessageHost::Tone::success, std::chrono::seconds(2));
            co_return;
        }
        QString text;
        if (one)
            text = s(kCouldNotMoveOne) + moving[0].name + s(kCouldNotMoveOneEnd);
        else
            text = s(kCouldNotMoveMany) + QString::number(moving.size()) + s(kCouldNotMoveManyEnd);
        MessageExtras extras;
        extras.closeButton = true;
        extras.actionText = s(commonTexts::retry);
        // The message can outlast the panel, so the action checks the pointer first. It then goes
        // through the whole method again, which leaves out vehicles that another move has taken up
        // meanwhile.
        extras.action = [self, moving, folderName, target] {
            if (self)
                self->moveVehiclesWithFeedback(moving, folderName, target);
        };
        host->showMessage(text, MessageHost::Tone::error, MessageHost::displayTime, std::move(extras));
    });
}

// Asks first, then deletes. The texts are made before the task starts, so the reference to the
// folder is not needed once this method returns; the task keeps only the id.
void GpsVehicleFolderPanel::confirmDeleteFolder(const GpsFolder& folder)
{
    const AppStrings& s = AppStrings::of(this);
    const QString message = s(commonTexts::deleteQuestion) + u'"' + folder.name + u'"' + s(kDeleteAskEnd);
    QPointer<GpsVehicleFolderPanel> self(this);
    const QString title = s(kDeleteFolder);
    const QString confirm = s(commonTexts::deleteText);
    startOwnedTask(this, u"gpsFolderDelete"_s, [self, title, message, confirm, id = folder.id]() -> QCoro::Task<void> {
        auto asking = showConfirmDialog(self.data(), title, message, confirm);
        const std::optional<bool> answer = co_await std::move(asking);
        // A dialog closed without an answer gives no value, which differs from true and so counts
        // as a refusal. The panel and the notifier are tested here because both can change while
        // the question is open.
        if (!self || answer != true || !self->m_folders)
            co_return;
        // The folder stays when the backend refuses: say so and show the folders as stored.
        GpsFolderGroupsNotifier* notifier = self->m_folders;
        // C++ does not allow co_await inside a catch block, so the failure is carried out of it
        // and the reload below can be awaited.
        std::exception_ptr failure;
        try {
            auto deleting = notifier->deleteFolder(id);
            co_await std::move(deleting);
        } catch (...) {
            failure = std::current_exception();
        }
        // After a successful deletion nothing is drawn here: changes to the folders reach the
        // panel through the signal connected in watchFolders.
        if (!failure || !self)
            co_return;
        if (MessageHost* host = MessageHost::of(self.data()))
            host->showMessage(AppStrings::of(self.data())(commonTexts::errorPrefix) + failureText(failure), MessageHost::Tone::error);
        // Runs whether or not there was a host to show the message, so the list does not depend on
        // the message being shown.
        auto reloading = notifier->reload();
        co_await std::move(reloading);
    });
}

} // namespace quorvane
