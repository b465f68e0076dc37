#include "gps/ui/GpsVehiclePicker.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsUiTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <type_traits>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kPickerSelectVehicle{"Select GPS vehicle", "Изберете GPS превозно средство"};
constexpr TextPair kPickerSearch{"Search", "Търсене"};
constexpr TextPair kPickerNoLiveVehicles{"No live GPS vehicles are available right now.",
    "В момента няма налични активни GPS превозни средства."};

constexpr TextPair kPickerSelectTruck{"Select Fleet truck", "Изберете камион от автопарка"};
constexpr TextPair kPickerNoTrucks{"No Fleet trucks found.", "Не бяха намерени камиони в автопарка."};

QString accountText(const GpsVehicle& vehicle)
{
    const QString label = vehicle.accountLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? gpsProviderDisplayName(vehicle.provider) : label;
}

bool sameVehicle(const GpsVehicle& a, const GpsVehicle& b)
{
    return a.id == b.id && a.provider == b.provider && a.accountId == b.accountId;
}

// Opens the picker and gives its choice; nothing when cancelled or gone with its screen.
template<typename Dialog>
auto awaitChoice(Dialog* opened) -> QCoro::Task<std::remove_cvref_t<decltype(opened->chosen())>>
{
    QPointer<Dialog> dialog = opened;
    auto opening = openAndAwait(opened);
    co_await std::move(opening);
    if (!dialog)
        co_return std::nullopt;
    auto chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

GpsSearchPickerDialog::GpsSearchPickerDialog(const QString& name, const QString& initialQuery, int width, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name + u"Dialog"_s);
    auto* column = new QVBoxLayout(this);
    m_search = new QLineEdit(initialQuery, this);
    m_search->setObjectName(name + u"Search"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    column->addWidget(m_search);
    auto* list = new QTreeWidget(this);
    list->setObjectName(name + u"List"_s);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QVariant index = item->data(0, Qt::UserRole);
        if (!index.isValid())
            return;
        pick(index.toInt());
        accept();
    });
    column->addWidget(list, 1);
    m_empty = plainTextLabel(QString(), name + u"Empty"_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(name + u"Cancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    resize(width, width);
    // Set last: a change event before the subclass exists must not rebuild its list.
    m_list = list;
}

void GpsSearchPickerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_list && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refill();
}

void GpsSearchPickerDialog::showTexts(const QString& title, const QString& emptyText, bool empty)
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(title);
    m_search->setPlaceholderText(s(kPickerSearch));
    m_cancel->setText(s(kGpsCancel));
    setLabelText(m_empty, emptyText);
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

QString GpsSearchPickerDialog::query() const
{
    return m_search->text().trimmed().toLower();
}

GpsVehiclePickerDialog::GpsVehiclePickerDialog(QList<GpsVehicle> vehicles, std::optional<GpsVehicle> current, QWidget* parent)
    : GpsSearchPickerDialog(u"gpsVehiclePicker"_s, QString(), 560, parent), m_vehicles(std::move(vehicles)), m_current(std::move(current))
{
    refill();
}

void GpsVehiclePickerDialog::refill()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString query = this->query();
    m_list->clear();
    // Sections in the order of their first vehicle; vehicles keep their order inside.
    QStringList sections;
    QHash<QString, QList<int>> members;
    for (int i = 0; i < m_vehicles.size(); ++i) {
        const GpsVehicle& vehicle = m_vehicles[i];
        const QString provider = gpsProviderDisplayName(vehicle.provider);
        const QString haystack = (vehicle.plate + u'\n' + vehicle.name + u'\n' + provider + u'\n' + accountText(vehicle)).toLower();
        if (!query.isEmpty() && !haystack.contains(query))
            continue;
        const QString section = provider + u" • "_s + accountText(vehicle);
        if (!members.contains(section))
            sections.append(section);
        members[section].append(i);
    }
    QFont bold = m_list->font();
    bold.setBold(true);
    const QIcon satellite = materialIconOf(materialIcon::satellite, theme.scheme.onSurfaceVariant, 18);
    for (const QString& section : std::as_const(sections)) {
        auto* heading = new QTreeWidgetItem(m_list, QStringList{section});
        heading->setFont(0, bold);
        heading->setFlags(Qt::ItemIsEnabled);
        for (int index : members.value(section)) {
            const GpsVehicle& vehicle = m_vehicles[index];
            const QString name = gpsVehicleShownName(vehicle, AppStrings::of(this).language());
            const QString title = vehicle.plate.trimmed().isEmpty() || vehicle.plate == vehicle.name ? name : vehicle.plate.trimmed();
            auto* item = new QTreeWidgetItem(m_list, QStringList{title + u'\n' + name});
            item->setIcon(0, satellite);
            item->setData(0, Qt::UserRole, index);
            if (m_current && sameVehicle(*m_current, vehicle))
                item->setSelected(true);
        }
    }
    showTexts(s(kPickerSelectVehicle), s(kPickerNoLiveVehicles), sections.isEmpty());
}

QCoro::Task<std::optional<GpsVehicle>> showGpsVehiclePickerDialog(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles)
{
    return awaitChoice(new GpsVehiclePickerDialog(std::move(vehicles), std::move(current), context));
}

FleetTruckPickerDialog::FleetTruckPickerDialog(QList<Truck> trucks, std::optional<Truck> current, const QString& initialQuery,
    QWidget* parent)
    : GpsSearchPickerDialog(u"gpsFleetTruckPicker"_s, initialQuery, 520, parent), m_trucks(std::move(trucks)), m_current(std::move(current))
{
    refill();
}

void FleetTruckPickerDialog::refill()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString query = this->query();
    m_list->clear();
    const QIcon truckIcon = materialIconOf(materialIcon::localShipping, theme.scheme.onSurfaceVariant, 18);
    int shown = 0;
    for (int i = 0; i < m_trucks.size(); ++i) {
        const Truck& truck = m_trucks[i];
        const QString make = truck.make.value_or(QString()).trimmed();
        const QString model = truck.model.value_or(QString()).trimmed();
        if (!query.isEmpty() && !truck.plateNumber.toLower().contains(query) && !make.toLower().contains(query)
            && !model.toLower().contains(query))
            continue;
        QStringList parts;
        if (!make.isEmpty())
            parts.append(make);
        if (!model.isEmpty())
            parts.append(model);
        const QString subtitle = parts.join(u" • "_s);
        auto* item = new QTreeWidgetItem(m_list, QStringList{subtitle.isEmpty() ? truck.plateNumber : truck.plateNumber + u'\n' + subtitle});
        item->setIcon(0, truckIcon);
        item->setData(0, Qt::UserRole, i);
        if (m_current && m_current->id == truck.id)
            item->setSelected(true);
        ++shown;
    }
    showTexts(s(kPickerSelectTruck), s(kPickerNoTrucks), shown == 0);
}

QCoro::Task<std::optional<Truck>> showFleetTruckPickerDialog(QWidget* context, std::optional<Truck> current,
    QString registration, QList<Truck> trucks)
{
    QList<Truck> offered;
    for (const Truck& truck : trucks)
        if (isTruck(truck))
            offered.append(truck);
    auto choosing = awaitChoice(new FleetTruckPickerDialog(std::move(offered), std::move(current), registration, context));
    co_return co_await std::move(choosing);
}

// --- link actions ----------------------------------------------------------------------------------

QList<GpsVehicle> GpsTruckPageLinkActions::liveVehicles() const
{
    return m_account.read(gpsLiveStateProvider).vehicles;
}

QCoro::Task<std::optional<GpsVehicle>> GpsTruckPageLinkActions::pickVehicle(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles)
{
    return showGpsVehiclePickerDialog(context, std::move(current), std::move(vehicles));
}

QCoro::Task<void> GpsTruckPageLinkActions::saveLink(QString truckId, GpsVehicle vehicle, Language language)
{
    const QList<GpsAccount> enabled = m_account.read(gpsLiveStateProvider).enabledAccounts;
    auto linking =
        m_account.read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, std::move(truckId), std::move(vehicle), language);
    co_await std::move(linking);
}

QCoro::Task<void> GpsTruckPageLinkActions::clearLink(QString truckId)
{
    ProviderContainer* account = &m_account;
    BackendGpsFleetLinkRepository& repository = account->read(backendGpsFleetLinkRepositoryProvider);
    auto reading = repository.fetchTruckProviderLinksOf(truckId);
    const QList<GpsTruckProviderLink> links = co_await std::move(reading);
    // Older data may hold two active links of one truck: the oldest goes first.
    const GpsTruckProviderLink* oldest = nullptr;
    for (const GpsTruckProviderLink& link : links)
        if (link.isActive && (!oldest || (link.createdAt && (!oldest->createdAt || *link.createdAt < *oldest->createdAt))))
            oldest = &link;
    if (oldest) {
        auto switching = repository.deactivateTruckProviderLink(oldest->id);
        co_await std::move(switching);
    }
    auto reloading = reloadGpsFleetLinks(*account);
    co_await std::move(reloading);
}

QString GpsTruckPageLinkActions::vehicleKey(const GpsVehicle& vehicle) const
{
    return gpsVehicleKey(vehicle);
}

} // namespace quorvane
