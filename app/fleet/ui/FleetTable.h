#pragma once

#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class GenericTable;
class ProviderContainer;
struct FleetListInputs;
struct FleetTableEntry;
struct Truck;

// The vehicles of the fleet screen as the shared table "truck_table": fourteen columns (widths and
// hidden ones kept by the table), the rows in the fleet list's order (no column sorting), column
// filters for the life of the screen, the richer cells and the driver assignment of trucks.
class FleetTable : public QWidget {
    Q_OBJECT
public:
    explicit FleetTable(ProviderContainer* account, QWidget* parent = nullptr);
    ~FleetTable() override;

    // The rows, in this order, with the vehicle rows, maintenance rows and states known now. The
    // cells read "now" from `clock` as their text is asked for; it outlives the table.
    void setVehicles(const QList<Truck>& visible, const FleetListInputs& inputs, const Clock& clock);
    void setSelectedIds(const QSet<QString>& ids);
    GenericTable* table() const { return m_table; }
    QCoro::Task<void> loadSettings();

signals:
    void selectionChanged(const QSet<QString>& ids);
    void openRequested(const QString& id);
    void editRequested(const QString& id);
    void deleteRequested(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showRows();
    const FleetTableEntry* entryOf(const QString& id) const;

    ProviderContainer* m_account = nullptr;
    // Given with the rows: there are none before the first setVehicles.
    const Clock* m_clock = nullptr;
    GenericTable* m_table = nullptr;
    std::shared_ptr<const QList<FleetTableEntry>> m_entries;
    QHash<QString, int> m_indexById;
};

} // namespace quorvane
