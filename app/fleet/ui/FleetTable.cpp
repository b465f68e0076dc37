/*
 * Shows the visible vehicles in a GenericTable, with text, filtering and some cell drawing of its
 * own. setVehicles joins the vehicles with their row, maintenance and snapshot data into one list
 * of entries, indexes it by id and hands it to the table wrapped as FleetRows. The filter rules
 * and the cell delegates are made once in the constructor and look at the current list each time
 * they are asked. User actions leave as signals, except driver assignment, which is started here
 * through the fleet extension.
 */
#include "fleet/ui/FleetTable.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppStrings.h"
#include "core/ui/GenericTable.h"
#include "core/util/PreferenceKeys.h"
#include "fleet/api/FleetExtensions.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetTableColumns.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/ui/FleetTableCellDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// A value over a caption of up to two lines.
constexpr int kRowHeight = 56;

// The vehicles' rows in the language they were given in.
class FleetRows : public GenericTableRows {
public:
    // Shares ownership of its list, so rows the table still holds stay readable after FleetTable
    // has moved on to a newer list. The clock is a bare pointer and must outlive the rows.
    FleetRows(std::shared_ptr<const QList<FleetTableEntry>> entries, Language language, const Clock* clock)
        : m_entries(std::move(entries)), m_language(language), m_clock(clock)
    {
    }
    int count() const override { return int(m_entries->size()); }
    QString id(int row) const override { return (*m_entries)[row].truck.id; }
    // Now is read as the text is asked for; the table does not refresh as time passes.
    QString text(int row, const QString& column) const override
    {
        return fleetTableText((*m_entries)[row], column, m_language, m_clock->now());
    }

private:
    std::shared_ptr<const QList<FleetTableEntry>> m_entries;
    Language m_language;
    const Clock* m_clock;
};
// The filters go by the texts the cells show, in the table's language and at the clock's now.
class FleetTableRules : public GenericTableRules {
public:
    // Keeps references to FleetTable's own members, not copies, so rules built once see each new
    // list and clock. The parameter types must match those members exactly: with a conversion in
    // between, the reference would bind to a temporary and dangle.
    FleetTableRules(const QWidget& table, const std::shared_ptr<const QList<FleetTableEntry>>& entries, const Clock* const& clock)
        : m_table(table), m_entries(entries), m_clock(clock)
    {
    }

    std::optional<bool> rowPasses(int row, const QHash<QString, QSet<QString>>& filters) const override
    {
        const FleetTableEntry& entry = (*m_entries)[row];
        const Language language = AppStrings::of(&m_table).language();
        const Instant now = m_clock->now();
        return fleetTableColumnFilterMatch(filters, [&](const QString& column) { return fleetTableText(entry, column, language, now); });
    }

private:
    const QWidget& m_table;
    const std::shared_ptr<const QList<FleetTableEntry>>& m_entries;
    const Clock* const& m_clock;
};

} // namespace

// The list starts empty but not null, because the rows, the rules and entryOf all dereference it
// without a check.
FleetTable::FleetTable(ProviderContainer* account, QWidget* parent)
    : QWidget(parent), m_account(account), m_entries(std::make_shared<const QList<FleetTableEntry>>())
{
    setObjectName(QStringLiteral("fleetTable"));
    GenericTable::Options options;
    options.tableId = QStringLiteral("truck_table");
    QList<QString> keys;
    for (const FleetTableColumn& column : fleetTableColumns()) {
        const QString key = QString::fromLatin1(column.key);
        keys.append(key);
        options.columns.append({key, column.header});
        options.defaultColumnWidths.insert(key, column.defaultWidth);
        if (column.hiddenByDefault)
            options.defaultHiddenColumns.insert(key);
    }
    options.sortable = false; // the fleet list query orders the rows
    options.filterable = true;
    options.rowHeight = kRowHeight;
    // Built before any vehicles arrive; the rules need a clock only when there is a row to test,
    // and setVehicles sets the clock before it stores a list.
    options.rules = std::make_shared<FleetTableRules>(*this, m_entries, m_clock);
    if (m_account) {
        options.preferences = m_account->read(localPreferenceStoreProvider);
        // The scope is read once, here, so the zoom key stays that of the account the table was
        // built with.
        options.zoomKey = scopedPreferenceKey(u"truck_table_zoom", m_account->read(storageScopeKeyProvider));
    }
    m_table = new GenericTable(options, this);
    m_table->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    const auto lookup = [this](const QString& id) { return entryOf(id); };
    // Each key must be among fleetTableColumns: a missing one gives indexOf -1, and its delegate
    // would land on column 0. A key at index 2 belongs to view column 3.
    for (const char* custom : {"plateNumber", "vehicle_type", "operator", "odometer", "next_full_service_km"}) {
        const QString key = QString::fromLatin1(custom);
        // The view does not take ownership of a delegate, so the table is made its parent.
        auto* delegate = new FleetTableCellDelegate(key, lookup, this);
        m_table->view()->setItemDelegateForColumn(int(keys.indexOf(key)) + 1, delegate); // column 0 holds the check boxes
        connect(delegate, &FleetTableCellDelegate::assignRequested, this, [this](const QString& id) {
            // The id is looked up only when the request comes, so a vehicle that has left the list
            // meanwhile is ignored.
            const FleetTableEntry* entry = entryOf(id);
            if (!entry || !m_account)
                return;
            ProviderContainer& account = *m_account;
            const std::shared_ptr<FleetExtensions> fleet = account.read(fleetExtensionsPoint);
            if (!fleet)
                return;
            // The truck is copied because the entry pointer dies with the list, which setVehicles
            // may replace while the task runs. The captured shared pointer keeps the extension
            // alive, whereas the account is held by reference and must outlast the task.
            startOwnedTask(this, QStringLiteral("fleetTableAssignment"), [this, &account, fleet, truck = entry->truck] {
                return fleet->assignDriver(this, account, truck);
            });
        });
    }
    connect(m_table, &GenericTable::selectionChanged, this, &FleetTable::selectionChanged);
    connect(m_table, &GenericTable::rowViewRequested, this, &FleetTable::openRequested);
    connect(m_table, &GenericTable::rowEditRequested, this, &FleetTable::editRequested);
    connect(m_table, &GenericTable::rowDeleteRequested, this, &FleetTable::deleteRequested);
}

FleetTable::~FleetTable() = default;

QCoro::Task<void> FleetTable::loadSettings()
{
    return m_table->loadSettings();
}

// The pointer leads into the current list and is good only until the next setVehicles; null when
// the id is unknown.
const FleetTableEntry* FleetTable::entryOf(const QString& id) const
{
    const int index = m_indexById.value(id, -1);
    return index >= 0 ? &(*m_entries)[index] : nullptr;
}

// Without an account the entries are built with no vehicle rows. The clock is kept by address, so
// it must live on after the call.
void FleetTable::setVehicles(const QList<Truck>& visible, const FleetListInputs& inputs, const Clock& clock)
{
    m_clock = &clock;
    const QList<FleetVehicleRow> rows = m_account ? m_account->read(fleetVehicleRowsProvider) : QList<FleetVehicleRow>();
    auto entries = std::make_shared<const QList<FleetTableEntry>>(
        buildFleetTableEntries(visible, rows, inputs.maintenanceRows.get(), inputs.snapshot.get()));
    m_indexById.clear();
    m_indexById.reserve(entries->size());
    // If an id occurs twice, the later index replaces the earlier one, and lookups find the last
    // entry.
    for (int i = 0; i < entries->size(); ++i)
        m_indexById.insert((*entries)[i].truck.id, i);
    // The index is filled first, since the move leaves the local pointer null. From here the rules
    // read the new list while the table still holds the old rows, so showRows has to follow
    // directly.
    m_entries = std::move(entries);
    showRows();
}

// A FleetRows keeps the language it was made with, so a language change needs a new one over the
// same entries. Before the first setVehicles this hands over an empty list, and no text is asked
// for.
void FleetTable::showRows()
{
    const std::shared_ptr<const QList<FleetTableEntry>> entries = m_entries;
    const Language language = AppStrings::of(this).language();
    m_table->setRows(std::make_shared<FleetRows>(entries, language, m_clock));
}

void FleetTable::setSelectedIds(const QSet<QString>& ids)
{
    m_table->setSelectedIds(ids);
}

void FleetTable::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        showRows();
}

} // namespace quorvane
