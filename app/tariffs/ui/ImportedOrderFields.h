#pragma once

// The controls the two order-table imports share on their order cards: the carrier field that
// offers the company's customers the backend's search finds as the suggestions under it, and the
// vehicle and driver texts of an imported order.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/customers/CustomerSearch.h"
#include "work_orders/api/ImportedOrderVehiclePanel.h"
#endif

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCompleter;
class QFrame;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QVBoxLayout;

namespace quorvane {

class CustomersRepository;
class ProviderContainer;

inline constexpr int kCarrierSuggestionLimit = 30;

// One order's card while it is made: its frame and column, the index its widgets are named by,
// and whether the order can be used and changed now.
struct ImportedOrderCard {
    QFrame* frame = nullptr;
    QVBoxLayout* layout = nullptr;
    int index = 0;
    QString id;
    QString errorStyle;
    bool enabled = false;
    bool editable = false;

    // A wrapped line of plain text added to the column; an error is in the error colour, half bold.
    QLabel* line(const QString& text, const QString& name = QString(), bool error = false) const;
};

// A customer that may carry an order for the typed text: not deleted, not the shipper itself, and
// its lower-case name holds the lower-case trimmed `typed`.
bool offeredAsCarrier(const Customer& customer, const QString& shipperCustomerId, const QString& typed);
// The backend's search of those, in the list's order (name then id, descending).
CustomerSearch carrierSearch(const QString& shipperCustomerId, const QString& typed);

// A one-line field for a carrier: typing reports the text and asks the backend's search for the
// first 30 carriers it may mean, shown as the suggestions under it; choosing one reports the
// customer. The owner keeps the values; the field only shows them. Without `customers`, or not
// editable, it suggests nothing.
class CarrierSuggestionField : public QWidget {
    Q_OBJECT
public:
    CarrierSuggestionField(CustomersRepository* customers, QString shipperCustomerId, const QString& text, bool editable,
        QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_field; }
    QCompleter* completer() const { return m_completer; }
    // The suggestions of the last search that answered.
    const QList<Customer>& suggestions() const { return m_offered; }

signals:
    void edited(const QString& text);
    void chosen(const quorvane::Customer& customer);
    // A search answered and its suggestions are shown.
    void suggested();

private:
    void search(const QString& typed);
    void suggest();

    CustomersRepository* m_customers = nullptr;
    QString m_shipperCustomerId;
    AsyncGuard m_searches;
    QList<Customer> m_offered;
    QLineEdit* m_field = nullptr;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_model = nullptr;
};

} // namespace quorvane

namespace quorvane {

// The vehicle and driver of an imported order as typed texts, in the order of the panel.
enum class ImportedVehicleField { truckPlate, trailerPlate, driverName, driverPhone };

// Truck and trailer plates beside driver name and phone; object names `<prefix>TruckPlate`,
// `<prefix>TrailerPlate`, `<prefix>DriverName`, `<prefix>DriverPhone`. Every edit is reported.
QWidget* importedVehicleFields(const QString& prefix, const QString (&values)[4], bool editable,
    std::function<void(ImportedVehicleField field, const QString& text)> edited, QWidget* parent);


// The texts both customers' order cards show alike.
inline constexpr TextPair kImportedOrderExists{"An order already exists for this date, plant and transport group.",
    "Вече има заявка за тази дата, завод и транспортна група."};
inline constexpr TextPair kImportedCarrierPrice{"Carrier price (optional)", "Цена за превозвача (по избор)"};
inline constexpr TextPair kImportedStopUp{"Move unloading stop up", "Премести разтоварването нагоре"};
inline constexpr TextPair kImportedStopDown{"Move unloading stop down", "Премести разтоварването надолу"};

// The vehicle panel of an imported order: the work orders' truck, trailer and driver pickers where
// that area offers them, else the plain fields above. Every edit reports the whole vehicle.
QWidget* importedVehiclePanel(ProviderContainer& account, const QString& prefix, const ImportedOrderVehicle& vehicle,
    bool editable, std::function<void(const ImportedOrderVehicle&)> edited, QWidget* parent);

// An imported order's (Austroterm or Baumit) vehicle as its panel is given it.
template<typename Order>
ImportedOrderVehicle importedVehicleOf(const Order& order, bool forwarded, int revision)
{
    ImportedOrderVehicle vehicle;
    static_cast<ImportedOrderBase&>(vehicle) = order;
    vehicle.key = order.key;
    vehicle.revision = revision;
    vehicle.forwarded = forwarded;
    vehicle.carrierId = order.carrierId;
    return vehicle;
}
template<typename Order>
void storeChosenCarrier(Order& order, const Customer& customer)
{
    order.carrierId = customer.id;
    order.carrierName = customer.name;
    order.carrierText = customer.name;
}

// The look-alike work orders found for `checked` given to the orders of `shown` with the same key
// (the others keep theirs): a check answers for the orders it was asked about.
template<typename Order>
void takeDuplicatesByKey(QList<Order>& shown, const QList<Order>& checked)
{
    for (Order& order : shown)
        for (const Order& each : checked)
            if (each.key == order.key)
                order.duplicates = each.duplicates;
}

// The vehicle panel of `orders[index]`, writing into it; `orders` outlives the panel (both are
// the import dialog's).
template<typename Order>
QWidget* importedOrderVehicleFields(ProviderContainer& account, const QString& prefix, QList<Order>& orders, qsizetype index,
    bool forwarded, int revision, bool editable, QWidget* parent)
{
    return importedVehiclePanel(account, prefix, importedVehicleOf(orders.at(index), forwarded, revision), editable,
        [&orders, index, key = orders.at(index).key](const ImportedOrderVehicle& vehicle) {
            if (index < orders.size() && orders.at(index).key == key)
                static_cast<ImportedOrderBase&>(orders[index]) = vehicle;
        },
        parent);
}

} // namespace quorvane
