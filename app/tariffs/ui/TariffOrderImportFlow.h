#pragma once

// The flows of a customer's table import over its own kind of orders: the pasted table or a
// picked screenshot read into rows, the orders' look-alike work orders and comments read, and the
// selected orders saved. `Kind` names the customer's types and the calls that differ:
//   Order, Row, Import (the save service, with findDuplicates(orders) and saveOrders(orders,
//   config, progress)), Config (the customer's import configuration); readPasted(text),
//   readScreenshot(model, image), config(account), makeImport(account), prepareSave(import,
//   account), awaitsComments(order) and fillComments(orders, comment, config).
// Defined for the two customers in TariffOrderImportFlow.cpp.

#include "tariffs/ui/TariffOrderImportDialog.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

struct ImportedOrderCard;

template<typename Kind>
class TariffOrderImportFlow : public TariffOrderImportDialog {
public:
    using Order = typename Kind::Order;
    using Row = typename Kind::Row;
    using Import = typename Kind::Import;

    const QList<Order>& orders() const { return m_orders; }
    void readTable() override;
    void uploadScreenshot() override;
    void saveSelected() override;
    // The comments of the orders that have none yet, shown on their cards once read.
    void loadComments();

protected:
    TariffOrderImportFlow(ProviderContainer& account, AttachmentChooser chooser, TariffOrderImportProfile profile,
        QWidget* parent);

    // The rows of a table or a screenshot made into the shown orders.
    virtual void useRows(QList<Row> rows) = 0;
    // Before a save starts, with the orders as they are sent.
    virtual void startingSave() {}
    // After a save ended (the orders taken from it when `saved`, else the error set): the dialog
    // presents itself and does what the customer does next.
    virtual void saveEnded(bool saved) = 0;

    // The work orders of the orders' days that look like them, read once the table is read.
    void checkDuplicates();
    // The dialog's save service, made on first use.
    std::shared_ptr<Import> importService();
    // The shipper the carrier fields leave out, from the configuration; none while locked.
    void readCarrierShipper();
    // A card's frame with its Selected box (which `selectable` enables) and bold title; `toggled`
    // runs after the box changed the order.
    ImportedOrderCard startCard(int index, bool enabled, bool editable, bool selectable, const QString& title,
        std::function<void()> toggled);
    // Open work order on `card`, running `open`.
    void addOpenButton(const ImportedOrderCard& card, bool enabled, std::function<void()> open);
    // A flat button a look-alike work order of `card`'s order, by its number (with the open icon
    // when `withIcon`); `open` takes the work order's id.
    void addDuplicateLinks(const ImportedOrderCard& card, bool enabled, bool withIcon, std::function<void(const QString& id)> open);
    // The box that asks for another order beside the look-alike work orders.
    void addAllowDuplicate(const ImportedOrderCard& card);
    // The carrier field of `card`'s order with the message shown while `unpicked` holds; a typed
    // text goes into the order through `typed`, a chosen carrier is stored and shown.
    void addCarrierField(const ImportedOrderCard& card, bool (*unpicked)(const Order&),
        void (*typed)(Order&, const QString&));
    int orderCount() const override { return int(m_orders.size()); }

    QList<Order> m_orders;
    // The shipper the carrier fields leave out; none while they offer no carriers.
    std::optional<QString> m_carrierShipper;
    // Shared with the saves and checks under way, which may outlive the dialog.
    std::shared_ptr<Import> m_import;
};

} // namespace quorvane
