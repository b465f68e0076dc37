#include "fleet/ui/CompactFleetScreen.h"

#include "core/auth/AccountSession.h"
#include "core/data/FleetRows.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetReload.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/ui/FleetSurfaceTheme.h"
#include "fleet/ui/FleetManagementScreen.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"
#include "fleet/ui/FleetSavedViewsMenu.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TractorTrailerList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

constexpr char16_t kCompactTrailerIcon = 0xe642;
constexpr TextPair kSearchLabel{"Search", "Търсене"};
constexpr TextPair kSelectAll{"Select All", "Избиране на всички"};
constexpr TextPair kNoResults{"No results found", "Няма намерени резултати"};
constexpr TextPair kDifferentSearch{"Try a different search term", "Опитайте с различна заявка"};
constexpr TextPair kCannotUndo{"This action cannot be undone.", "Това действие не може да бъде отменено."};
constexpr TextPair kSwipeConfirm{"Are you sure you want to delete this?", "Сигурни ли сте, че искате да изтриете това?"};

enum ContentPage { overviewPage, statePage, listPage, pairsPage };

QColor accentColor(CompactRowAccent accent)
{
    switch (accent) {
    case CompactRowAccent::danger:
        return QColor(0xD0, 0x4B, 0x4B);
    case CompactRowAccent::darkNeutral:
        return QColor(0x64, 0x74, 0x8B);
    case CompactRowAccent::lightNeutral:
        break;
    }
    return QColor(0x94, 0xA3, 0xB8);
}

QLabel* iconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    return label;
}

} // namespace

CompactFleetScreen::CompactFleetScreen(FleetScreenContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(context.account ? context.account->container() : nullptr)
{
    setObjectName(QStringLiteral("compactFleetScreen"));
    new FleetSurfaceTheme(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* sections = new QHBoxLayout;
    sections->setContentsMargins(8, 4, 8, 4);
    const char16_t sectionIcons[] = {materialIcon::dashboard, materialIcon::localShipping, materialIcon::list};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("fleetCompactSection%1").arg(i));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(materialIconOf(sectionIcons[i], themeOf(this).scheme.onSurface, 22));
        button->setMinimumHeight(56);
        button->setFocusPolicy(Qt::NoFocus);
        const QColor primary = themeOf(this).scheme.primary;
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; padding: 4px; }"
                                             "QToolButton:checked { color: %1; font-weight: 600; background: rgba(%2, %3, %4, 30); }")
                                  .arg(primary.name())
                                  .arg(primary.red())
                                  .arg(primary.green())
                                  .arg(primary.blue()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, i] {
            if (m_account)
                m_account->set(fleetSectionProvider, FleetSection(i));
        });
        sections->addWidget(button);
        m_sectionButtons.append(button);
    }
    layout->addLayout(sections);

    m_header = new QStackedWidget(this);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("fleetCompactSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    auto* searchPage = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchPage);
    searchLayout->setContentsMargins(16, 8, 16, 0);
    searchLayout->addWidget(m_search);
    m_header->addWidget(searchPage);
    auto* selectionBar = new QWidget;
    selectionBar->setObjectName(QStringLiteral("fleetCompactSelectionBar"));
    auto* selectionLayout = new QHBoxLayout(selectionBar);
    selectionLayout->setContentsMargins(8, 4, 8, 4);
    m_closeSelection = compactIconButton(this, materialIcon::close, QString(), selectionBar);
    m_closeSelection->setObjectName(QStringLiteral("fleetCompactSelectionClose"));
    m_selectionCount = new QLabel;
    m_selectionCount->setObjectName(QStringLiteral("fleetCompactSelectionCount"));
    m_selectAll = variantButton(QStringLiteral("fleetCompactSelectAll"), QString(), "text", selectionBar);
    m_deleteSelection = compactIconButton(this, materialIcon::deleteOutline, QString(), selectionBar);
    m_deleteSelection->setObjectName(QStringLiteral("fleetCompactDeleteSelected"));
    selectionLayout->addWidget(m_closeSelection);
    selectionLayout->addWidget(m_selectionCount, 1);
    selectionLayout->addWidget(m_selectAll);
    selectionLayout->addWidget(m_deleteSelection);
    m_header->addWidget(selectionBar);
    connect(m_closeSelection, &QToolButton::clicked, this, &CompactFleetScreen::clearSelection);
    connect(m_selectAll, &QPushButton::clicked, this, &CompactFleetScreen::selectAllVisible);
    connect(m_deleteSelection, &QToolButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("compactFleetBulkDelete"), [this] { return deleteSelected(); }); });
    layout->addWidget(m_header);

    m_filterRow = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(m_filterRow);
    filterLayout->setContentsMargins(16, 4, 16, 8);
    m_filter = compactIconButton(this, materialIcon::filterList, QString(), m_filterRow);
    m_filter->setObjectName(QStringLiteral("fleetCompactFilterButton"));
    m_filter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filter->setMinimumWidth(m_filter->width());
    m_filter->setMaximumWidth(QWIDGETSIZE_MAX);
    connect(m_filter, &QToolButton::clicked, this, [this] {
        if (m_account)
            openFleetFilterDialog(this, *m_account);
    });
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("fleetCompactCount"));
    filterLayout->addWidget(m_filter);
    filterLayout->addWidget(new FleetSavedViewsMenu(m_account, m_filterRow));
    filterLayout->addStretch(1);
    filterLayout->addWidget(m_count);
    layout->addWidget(m_filterRow);

    m_chipStrip = new QWidget(this);
    m_chipStrip->setObjectName(QStringLiteral("fleetActiveFilterBar"));
    auto* chipLayout = new QHBoxLayout(m_chipStrip);
    chipLayout->setContentsMargins(16, 0, 16, 4);
    chipLayout->setSpacing(6);
    layout->addWidget(m_chipStrip);

    m_content = new QStackedWidget(this);
    m_overview = new QLabel;
    m_overview->setObjectName(QStringLiteral("fleetCompactOverview"));
    m_overview->setTextFormat(Qt::RichText);
    m_overview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_overview->setContentsMargins(16, 8, 16, 8);
    auto* overviewPageWidget = new QWidget;
    auto* overviewLayout = new QVBoxLayout(overviewPageWidget);
    overviewLayout->addWidget(m_overview);
    overviewLayout->addWidget(new FleetAvailabilitySummary(m_account, m_context.router, overviewPageWidget));
    overviewLayout->addStretch(1);
    m_content->addWidget(overviewPageWidget);

    auto* state = new QWidget;
    auto* stateLayout = new QVBoxLayout(state);
    stateLayout->addStretch(1);
    m_stateTitle = new QLabel;
    m_stateTitle->setObjectName(QStringLiteral("fleetCompactStateTitle"));
    m_stateTitle->setAlignment(Qt::AlignCenter);
    m_stateTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_stateText = new QLabel;
    m_stateText->setObjectName(QStringLiteral("fleetCompactStateText"));
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setWordWrap(true);
    m_stateAction = variantButton(QStringLiteral("fleetCompactStateAction"), QString(), "filled", state);
    stateLayout->addWidget(m_stateTitle);
    stateLayout->addWidget(m_stateText);
    stateLayout->addWidget(m_stateAction, 0, Qt::AlignHCenter);
    stateLayout->addStretch(1);
    m_content->addWidget(state);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("fleetCompactList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    // Room below the last row for the floating add button.
    m_rows->setContentsMargins(12, 4, 12, 100);
    m_rows->setSpacing(8);
    scroll->setWidget(rowsHost);
    m_content->addWidget(scroll);

    // A vehicle of the assignments opens its page; back returns here.
    m_pairs = new TractorTrailerList([this](const Truck& vehicle) {
        if (m_context.router)
            m_context.router->push(QStringLiteral("/transport/fleet/trucks/") + vehicle.id);
    });
    m_content->addWidget(m_pairs);
    layout->addWidget(m_content, 1);

    m_add = variantButton(QStringLiteral("fleetCompactAdd"), QString(), "filled", this);
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.onPrimary, 18));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/add"));
    });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(16, 8, 16, 16);
    addRow->addStretch(1);
    addRow->addWidget(m_add);
    layout->addLayout(addRow);

    m_alerts = newFleetAlertsButton(this);
    connect(m_alerts, &QToolButton::clicked, this, [this] {
        if (m_account)
            openFleetMaintenanceAlerts(this, *m_account, m_context.router, true);
    });
    CompactPageScaffold::Options frame;
    frame.body = body;
    frame.showBackButton = false;
    frame.actions = {m_alerts};
    frame.onRefresh = [this] { return pullToRefresh(); };
    m_scaffold = new CompactPageScaffold(std::move(frame), nullptr, nullptr, this);
    outer->addWidget(m_scaffold);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_account && m_account->read(fleetSearchQueryProvider) != text)
            m_account->set(fleetSearchQueryProvider, text);
    });

    if (m_account) {
        m_search->setText(m_account->read(fleetSearchQueryProvider));
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { refresh(); }));
        const auto operationsChanged = [this] {
            m_listInputs.take(*m_account);
            refresh();
        };
        m_subscriptions.push_back(m_account->listen(fleetOperationsSnapshotProvider, operationsChanged));
        m_subscriptions.push_back(m_account->listen(fleetMaintenanceRowsProvider, operationsChanged));
        m_subscriptions.push_back(m_account->listen(fleetSearchQueryProvider, [this] {
            const QString text = m_account->read(fleetSearchQueryProvider);
            if (m_search->text() != text) {
                m_search->setText(text);
                m_search->setCursorPosition(int(text.size()));
            }
            refresh();
        }));
        FleetFiltersController& filters = m_account->read(fleetFiltersProvider);
        m_subscriptions.push_back(m_account->listen(fleetFiltersProvider));
        connect(&filters, &FleetFiltersController::filtersChanged, this, [this] { refresh(); });
        // The selection empties itself when the section, the search or the filters change.
        m_subscriptions.push_back(m_account->listen(compactFleetSelectionProvider, [this] { refresh(); }));
        m_subscriptions.push_back(
            m_account->listen(fleetSectionProvider, [this] { applySection(int(m_account->read(fleetSectionProvider))); }));
        m_listInputs.take(*m_account);
        m_section = int(m_account->read(fleetSectionProvider));
    }
    retranslate();
    applySection(m_section);
}

CompactFleetScreen::~CompactFleetScreen() = default;

QList<Truck> CompactFleetScreen::visibleVehicles() const
{
    return m_account ? visibleFleetVehicles(*m_account, m_listInputs) : QList<Truck>();
}

void CompactFleetScreen::applySection(int section)
{
    m_section = section;
    for (int i = 0; i < m_sectionButtons.size(); ++i)
        m_sectionButtons[i]->setChecked(i == section);
    refresh();
}

QSet<QString> CompactFleetScreen::selection() const
{
    return m_account ? m_account->read(compactFleetSelectionProvider) : QSet<QString>();
}

void CompactFleetScreen::setSelection(const QSet<QString>& ids)
{
    if (m_account && m_account->read(compactFleetSelectionProvider) != ids)
        m_account->set(compactFleetSelectionProvider, ids); // comes back through the listener
}

void CompactFleetScreen::clearSelection()
{
    setSelection({});
}

void CompactFleetScreen::toggleSelected(const QString& id)
{
    QSet<QString> ids = selection();
    if (!ids.remove(id))
        ids.insert(id);
    setSelection(ids);
}

void CompactFleetScreen::selectAllVisible()
{
    QSet<QString> ids = selection();
    for (const Truck& truck : visibleVehicles())
        ids.insert(truck.id);
    setSelection(ids);
}

QCoro::Task<void> CompactFleetScreen::pullToRefresh()
{
    if (!m_account || m_section == int(FleetSection::overview))
        co_return;
    auto task = reloadFleetVehicles(m_account, QPointer<QObject>(this), true);
    co_await std::move(task);
}

void CompactFleetScreen::refresh()
{
    if (!m_account)
        return;
    setFleetAlertsBadge(m_alerts, int(m_listInputs.context().attention.size()));
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<QList<Truck>>& state = m_account->read(fleetTrucksStreamProvider);
    const QList<Truck> all = state.valueOrNull() ? *state.valueOrNull() : QList<Truck>();
    const QList<Truck> visible = visibleVehicles();
    m_visibleCount = int(visible.size());
    const bool vehicles = m_section == int(FleetSection::vehicles);
    const QSet<QString> chosen = selection();
    const bool selecting = !chosen.isEmpty();

    m_header->setVisible(vehicles);
    m_header->setCurrentIndex(selecting ? 1 : 0);
    m_filterRow->setVisible(vehicles);
    m_selectionCount->setText(QString::number(chosen.size()) + strings(fleetTexts::selected));
    m_selectAll->setEnabled(chosen.size() != visible.size());
    m_add->setVisible(!selecting);
    m_count->setText(QString::number(visible.size()));
    const int active = m_account->read(fleetFiltersProvider).filters().activeFilterCount();
    m_filter->setText(active > 0 ? QString::number(active) : QString());
    m_chipStrip->setVisible(vehicles && active > 0);
    rebuildChips();

    m_overview->setText(fleetOverviewHtml(all, strings));
    if (m_section == int(FleetSection::overview)) {
        m_content->setCurrentIndex(overviewPage);
        return;
    }
    m_stateAction->hide();
    if (state.isLoading() && all.isEmpty()) {
        m_stateTitle->setText(QStringLiteral("…"));
        m_stateText->clear();
        m_content->setCurrentIndex(statePage);
    } else if (state.hasError()) {
        QString message;
        try {
            std::rethrow_exception(state.error());
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        }
        m_stateTitle->setText(strings(fleetTexts::loadError));
        m_stateText->setText(strings(fleetTexts::errorPrefix) + message);
        m_stateAction->setText(strings(fleetTexts::tryAgain));
        m_stateAction->disconnect();
        connect(m_stateAction, &QPushButton::clicked, this, [this] { m_account->invalidate(fleetTrucksStreamProvider); });
        m_stateAction->show();
        m_content->setCurrentIndex(statePage);
    } else if (all.isEmpty()) {
        m_stateTitle->setText(strings(fleetTexts::noTrucks));
        m_stateText->setText(strings(fleetTexts::addFirst));
        m_stateAction->setText(u"+ "_qs + strings(fleetTexts::addVehicle));
        m_stateAction->disconnect();
        connect(m_stateAction, &QPushButton::clicked, this, [this] {
            if (m_context.router)
                m_context.router->go(QStringLiteral("/transport/fleet/add"));
        });
        m_stateAction->show();
        m_content->setCurrentIndex(statePage);
    } else if (visible.isEmpty()) {
        m_stateTitle->setText(strings(kNoResults));
        m_stateText->setText(strings(kDifferentSearch));
        m_content->setCurrentIndex(statePage);
    } else if (vehicles) {
        rebuildRows(visible);
        m_content->setCurrentIndex(listPage);
    } else {
        m_pairs->setVehicles(visible);
        m_content->setCurrentIndex(pairsPage);
    }
}

void CompactFleetScreen::rebuildRows(const QList<Truck>& visible)
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget* host = m_rows->parentWidget();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QSet<QString> chosen = selection();
    const bool selecting = !chosen.isEmpty();
    const QList<TruckViewModel> models = fleetViewModelsOf(m_account, visible, m_listInputs);
    for (qsizetype index = 0; index < visible.size(); ++index) {
        const Truck& truck = visible[index];
        const TruckViewModel& model = models[index];
        const CompactVehicleRowTexts texts = compactVehicleRowTexts(model);
        const bool trailer = !isTruck(truck);
        const QColor tint = trailer ? QColor(0x9C, 0x27, 0xB0) : QColor(0x21, 0x96, 0xF3);
        auto* leading = iconLabel(trailer ? kCompactTrailerIcon : materialIcon::localShipping, tint, 24, host);
        leading->setFixedSize(44, 44);
        leading->setAlignment(Qt::AlignCenter);
        leading->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 10px;")
                                   .arg(tint.red())
                                   .arg(tint.green())
                                   .arg(tint.blue()));
        auto* trailing = new QWidget(host);
        auto* trailingLayout = new QHBoxLayout(trailing);
        trailingLayout->setContentsMargins(0, 0, 0, 0);
        if (truck.workerName) {
            auto* worker = new QLabel(*truck.workerName, trailing);
            worker->setObjectName(QStringLiteral("fleetCompactRowWorker"));
            worker->setWordWrap(true);
            worker->setMaximumWidth(120);
            worker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            trailingLayout->addWidget(worker);
        }
        if (texts.warningCount > 0) {
            const QColor badge = texts.warningAlert ? QColor(0xF4, 0x43, 0x36) : QColor(0xFF, 0x98, 0x00);
            auto* warnings = new QLabel(QString::number(texts.warningCount), trailing);
            warnings->setObjectName(QStringLiteral("fleetWarningBadge"));
            warnings->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 30); border-radius: 8px; "
                                                   "padding: 2px 6px; font-weight: 600;")
                                        .arg(badge.name())
                                        .arg(badge.red())
                                        .arg(badge.green())
                                        .arg(badge.blue()));
            warnings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            trailingLayout->addWidget(warnings, 0, Qt::AlignVCenter);
        }
        const bool selected = chosen.contains(truck.id);
        const char16_t trailingIcon = !selecting ? materialIcon::chevronRight
            : selected                           ? materialIcon::checkCircle
                                                 : char16_t(0xe836); // radio_button_unchecked
        trailingLayout->addWidget(iconLabel(trailingIcon, selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20, trailing));

        auto* card = new ListCard(ListCard::Content{truck.plateNumber, texts.subtitle, texts.detail, accentColor(texts.accent), leading,
                                      trailing},
            host);
        card->setObjectName(QStringLiteral("fleetCompactRow_") + truck.plateNumber);
        card->setSelected(selected);
        SwipeActions::Actions actions;
        actions.confirmationMessage = strings(kSwipeConfirm);
        if (!selecting) {
            QPointer<CompactFleetScreen> self(this);
            const QString id = truck.id;
            actions.onDelete = [self, id] {
                if (self)
                    startOwnedTask(self.data(), QStringLiteral("compactFleetDelete"), [self, id] { return self->deleteOne(id); });
            };
        }
        auto* swipe = new SwipeActions(card, std::move(actions), host);
        const QString id = truck.id;
        connect(card, &ListCard::tapped, this, [this, id] {
            if (!selection().isEmpty())
                toggleSelected(id);
            else if (m_context.router)
                m_context.router->push(QStringLiteral("/transport/fleet/trucks/") + id);
        });
        connect(card, &ListCard::longPressed, this, [this, id] { toggleSelected(id); });
        m_rows->addWidget(swipe);
    }
    m_rows->addStretch(1);
    refreshFromScope(host);
}

void CompactFleetScreen::rebuildChips()
{
    auto* layout = static_cast<QHBoxLayout*>(m_chipStrip->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (!m_account)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const FleetFilters filters = m_account->read(fleetFiltersProvider).filters();
    if (filters.activeFilterCount() == 0)
        return;
    ProviderContainer* account = m_account;
    const auto save = [account](FleetFilters next) {
        FleetFiltersController& controller = account->read(fleetFiltersProvider);
        startOwnedTask(&controller, QStringLiteral("fleetFiltersSave"), [&controller, next] { return controller.save(next); });
    };
    for (const FleetFilterChip& chip : fleetActiveFilterChips(filters, strings.language())) {
        auto* button = new QPushButton(chip.label + QStringLiteral("  ✕"), m_chipStrip);
        button->setObjectName(QStringLiteral("fleetFilterChip_") + chip.id);
        connect(button, &QPushButton::clicked, this, [save, next = chip.without] { save(next); });
        layout->addWidget(button);
    }
    auto* clearAll = variantButton(QStringLiteral("fleetFilterChipsClearAll"), strings(fleetTexts::clearAll), "text", m_chipStrip);
    connect(clearAll, &QPushButton::clicked, this, [save] { save(FleetFilters{}); });
    layout->addWidget(clearAll);
    layout->addStretch(1);
}

QCoro::Task<bool> CompactFleetScreen::confirmDeletion(int count)
{
    const AppStrings& strings = AppStrings::of(this);
    const QString title = strings(count == 1 ? fleetTexts::deleteTruck : fleetTexts::deleteTrucks);
    const QString message = count == 1 ? strings(kCannotUndo)
                                       : strings(TextPair{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "})
            + QString::number(count) + strings(TextPair{" truck(s)?", " камион(а)?"});
    const std::optional<bool> answer = co_await showConfirmDialog(this, title, message, strings(fleetTexts::deleteWord));
    co_return answer == true;
}

QCoro::Task<void> CompactFleetScreen::deleteOne(QString id)
{
    QPointer<CompactFleetScreen> self(this);
    if (!m_account || !co_await confirmDeletion(1) || !self || !m_account)
        co_return;
    auto task = m_account->read(truckActionsControllerProvider).deleteTruck(id);
    const TruckState outcome = co_await std::move(task);
    if (self && outcome.kind == TruckState::Kind::error)
        showErrorSnackMessage(this, AppStrings::of(this)(fleetTexts::errorPrefix) + outcome.message);
    if (self && m_account)
        m_account->invalidate(fleetTrucksStreamProvider);
}

QCoro::Task<void> CompactFleetScreen::deleteSelected()
{
    if (!m_account)
        co_return;
    QList<Truck> targets;
    const QSet<QString> chosen = selection();
    for (const Truck& truck : visibleVehicles()) {
        if (chosen.contains(truck.id))
            targets.append(truck);
    }
    if (targets.isEmpty())
        co_return;
    QPointer<CompactFleetScreen> self(this);
    if (!co_await confirmDeletion(int(targets.size())) || !self || !m_account)
        co_return;
    for (const Truck& truck : targets) {
        auto task = m_account->read(truckActionsControllerProvider).deleteTruck(truck.id);
        const TruckState outcome = co_await std::move(task);
        if (!self || !m_account)
            co_return;
        if (outcome.kind == TruckState::Kind::error)
            showErrorSnackMessage(this, AppStrings::of(this)(fleetTexts::errorPrefix) + truck.plateNumber + QStringLiteral(": ") + outcome.message);
    }
    clearSelection();
    m_account->invalidate(fleetTrucksStreamProvider);
}

void CompactFleetScreen::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const TextPair names[] = {fleetTexts::overview, fleetTexts::vehicles, fleetTexts::assignments};
    for (int i = 0; i < m_sectionButtons.size(); ++i)
        m_sectionButtons[i]->setText(strings(names[i]));
    m_search->setPlaceholderText(strings(kSearchLabel));
    m_selectAll->setText(strings(kSelectAll));
    m_deleteSelection->setToolTip(strings(fleetTexts::deleteWord));
    m_filter->setToolTip(strings(fleetTexts::filterVehicles));
    m_add->setText(strings(fleetTexts::addVehicle));
    m_scaffold->setTitle(strings(fleetTexts::title));
    refresh();
}

void CompactFleetScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

FleetScreenHost::FleetScreenHost(FleetScreenContext context, QWidget* parent)
    : FleetWidthSwitch(QStringLiteral("fleetScreenHost"),
          [context](bool compact, QWidget* host) -> QWidget* {
              // The stored section and layout are taken as soon as they are read.
              if (ProviderContainer* account = context.account ? context.account->container() : nullptr)
                  account->read(fleetViewPreferencesProvider);
              if (compact)
                  return new CompactFleetScreen(context, host);
              return new FleetManagementScreen(context, host);
          },
          parent)
{
}

} // namespace quorvane
