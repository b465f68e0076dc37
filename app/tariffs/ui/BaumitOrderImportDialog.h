#pragma once

// The Baumit table import: the shipper's pasted rows read into one order a loading day, plant and
// transport group, priced from the tariff, each shown as a card with its stops, price and the
// fields that keep it from being saved.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "tariffs/logic/BaumitImportOrders.h"
#endif

#include "core/runtime/TextPair.h"
#include "tariffs/ui/TariffOrderImportDialog.h"

#include <QSet>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class BaumitOrderImport;
struct ImportedOrderCard;
class ProviderContainer;
class ProviderSubscription;

class BaumitOrderImportDialog : public TariffOrderImportDialog {
    Q_OBJECT
public:
    BaumitOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent = nullptr);
    ~BaumitOrderImportDialog() override;

    const QList<ImportedBaumitOrder>& orders() const { return m_orders; }
    void readTable();
    // The picked PNG or JPEG screenshot read by the hosted model.
    void uploadScreenshot();
    void changeInput();
    // Every pending order saved as a work order (each card then shows its number or failure).
    void saveSelected();
    // The comments of the orders that have none yet, shown on their cards once read.
    void loadComments();
    // Opens a work order by its id once the dialog closed for it.
    void setWorkOrderOpener(std::function<void(const QString& id)> opener) { m_openWorkOrder = std::move(opener); }

protected:
    void present() override;

private:
    // Closes the dialog with the count of imported work orders once every order of `pending`
    // (their keys) is saved and nothing failed; else it stays with each order's outcome.
    void closeWhenAllSaved(const QSet<QString>& pending);
    // The work orders of the orders' days that look like them, read once the table is read.
    void checkDuplicates();
    // The dialog's save service, made on first use.
    std::shared_ptr<BaumitOrderImport> importService();
    void useRows(QList<BaumitSourceRow> rows);
    QWidget* makeCard(const ImportedBaumitOrder& order, int number);
    // The parts of an order's card, top to bottom: what is known of the order (its rows' problems,
    // price, outcome, look-alike work orders), its comments, the choices (open, save another, own
    // or forwarded, the carrier), the vehicle and amounts, and the stops with their moves.
    void addCardState(const ImportedOrderCard& card, const ImportedBaumitOrder& order);
    void addCardComments(const ImportedOrderCard& card, const ImportedBaumitOrder& order);
    void addCardChoices(const ImportedOrderCard& card, const ImportedBaumitOrder& order);
    void addCardAmounts(const ImportedOrderCard& card, const ImportedBaumitOrder& order);
    void addCardStops(const ImportedOrderCard& card, const ImportedBaumitOrder& order);
    void moveStop(int number, qsizetype position, int step);
    void editSourceRow(int rowIndex);
    void openWorkOrder(const QString& id);

    std::unique_ptr<ProviderSubscription> m_configWatch;
    QPushButton* m_screenshot = nullptr;
    QList<BaumitSourceRow> m_rows;
    QList<ImportedBaumitOrder> m_orders;
    // The shipper the carrier fields leave out; none while they offer no carriers.
    std::optional<QString> m_carrierShipper;
    std::function<void(const QString& id)> m_openWorkOrder;
    std::optional<TextPair> m_error;
    QPushButton* m_read = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    // Shared with the saves and checks under way, which may outlive the dialog.
    std::shared_ptr<BaumitOrderImport> m_import;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_summary = nullptr;
    // "S saved · U not saved" after a save that left orders.
    QLabel* m_outcome = nullptr;
    bool m_saveAttempted = false;
};

} // namespace quorvane
