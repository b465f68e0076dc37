/*
 * Fills the picker's list with the live vehicles under provider and account headings, and carries
 * out the truck page's link actions. refill() rebuilds the whole list from m_vehicles for the
 * current query; each row carries an index into that list, which pick() turns back into a vehicle.
 * The link actions read what they need from the provider container at the moment of the call, and
 * the clearing of a link ends by loading the links again.
 */
#include "gps/ui/GpsVehiclePicker.h"
#include "core/shell/CommonTexts.h"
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

// A missing or blank label gives way to the provider's name, so the heading of such an account
// reads "name • name".
QString accountText(const GpsVehicle& vehicle)
{
    const QString label = vehicle.accountLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? gpsProviderDisplayName(vehicle.provider) : label;
}

// The id alone is not enough: it counts as the same vehicle only within the same provider and
// account.
bool sameVehicle(const GpsVehicle& a, const GpsVehicle& b)
{
    return a.id == b.id && a.provider == b.provider && a.accountId == b.accountId;
}


} // namespace

GpsVehiclePickerDialog::GpsVehiclePickerDialog(QList<GpsVehicle> vehicles, std::optional<GpsVehicle> current, QWidget* parent)
    : GpsSearchPickerDialog(u"gpsVehiclePicker"_s, QString(), 560, parent), m_vehicles(std::move(vehicles)), m_current(std::move(current))
{
    // The base constructor cannot reach this override, since a virtual call made there stays in
    // the base; the first fill has to happen here, once the members are set.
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
        // The line breaks keep a match within one field: with plate "AB" and name "12", the query
        // "b1" finds nothing. The text is lowered and the comparison is case-sensitive, so the
        // query must be in lower case too.
        const QString haystack = (vehicle.plate + u'\n' + vehicle.name + u'\n' + provider + u'\n' + accountText(vehicle)).toLower();
        if (!query.isEmpty() && !haystack.contains(query))
            continue;
        // Sections are told apart by this text alone, so two accounts of one provider with the
        // same label share a heading.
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
        // Enabled but not selectable, so a heading cannot be chosen as a vehicle.
        heading->setFlags(Qt::ItemIsEnabled);
        for (int index : members.value(section)) {
            const GpsVehicle& vehicle = m_vehicles[index];
            const QString name = gpsVehicleShownName(vehicle, AppStrings::of(this).language());
            // The plate leads unless it is blank or merely repeats the name; then the shown name
            // stands on both lines.
            const QString title = vehicle.plate.trimmed().isEmpty() || vehicle.plate == vehicle.name ? name : vehicle.plate.trimmed();
            auto* item = new QTreeWidgetItem(m_list, QStringList{title + u'\n' + name});
            item->setIcon(0, satellite);
            // The position in the full list, not in the filtered one: if only the third vehicle
            // matches, its row stores 2.
            item->setData(0, Qt::UserRole, index);
            if (m_current && sameVehicle(*m_current, vehicle))
                item->setSelected(true);
        }
    }
    showTexts(s(kPickerSelectVehicle), s(commonTexts::noLiveVehicles), sections.isEmpty());
}

QCoro::Task<std::optional<GpsVehicle>> showGpsVehiclePickerDialog(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles)
{
    return awaitPickerChoice(new GpsVehiclePickerDialog(std::move(vehicles), std::move(current), context));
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
    // Read when saving, so accounts switched on or off since the picker opened are taken into
    // account.
    const QList<GpsAccount> enabled = m_account.read(gpsLiveStateProvider).enabledAccounts;
    auto linking =
        m_account.read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, std::move(truckId), std::move(vehicle), language);
    co_await std::move(linking);
}

QCoro::Task<void> GpsTruckPageLinkActions::clearLink(QString truckId)
{
    // Taken before the first wait, so that nothing after it goes through this object; the
    // container itself has to outlive the whole task.
    ProviderContainer* account = &m_account;
    BackendGpsFleetLinkRepository& repository = account->read(backendGpsFleetLinkRepositoryProvider);
    auto reading = repository.fetchTruckProviderLinksOf(truckId);
    const QList<GpsTruckProviderLink> links = co_await std::move(reading);
    // Older data may hold two active links of one truck: the oldest goes first.
    const GpsTruckProviderLink* oldest = nullptr;
    // A dated link beats an undated one, and on a tie the one listed first stays. With no date,
    // day 5 and day 2 in turn, the choice moves from the first to the second to the third.
    for (const GpsTruckProviderLink& link : links)
        if (link.isActive && (!oldest || (link.createdAt && (!oldest->createdAt || *link.createdAt < *oldest->createdAt))))
            oldest = &link;
    // One call switches off one link, so a second active one remains until the next call. The
    // pointer stays valid over the wait because the list lives in this coroutine.
    if (oldest) {
        auto switching = repository.deactivateTruckProviderLink(oldest->id);
        co_await std::move(switching);
    }
    // Runs even if there was no active link to switch off, but not after a failed switch-off,
    // whose exception goes to the caller.
    auto reloading = reloadGpsFleetLinks(*account);
    co_await std::move(reloading);
}

QString GpsTruckPageLinkActions::vehicleKey(const GpsVehicle& vehicle) const
{
    return gpsVehicleKey(vehicle);
}

} // namespace quorvane
