#pragma once

// The Austroterm table import: the e-mail's pasted table (HTML or columns) read into one order an
// order number, the loading factory and day chosen for all of them, each order priced from the
// Austroterm tariff and shown as a card with its unloading stops; selected orders can be combined
// into one work order and split again.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#endif

#include "core/runtime/TextPair.h"
#include "tariffs/ui/TariffOrderImportDialog.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AustrotermOrderImport;
struct ImportedOrderCard;
class ProviderContainer;
class ProviderSubscription;

class AustrotermOrderImportDialog : public TariffOrderImportDialog {
    Q_OBJECT
public:
    AustrotermOrderImportDialog(ProviderContainer& account, QDate today, AttachmentChooser chooser, QWidget* parent = nullptr);
    ~AustrotermOrderImportDialog() override;

    const QList<ImportedAustrotermOrder>& orders() const { return m_orders; }
    void readTable();
    // The picked PNG or JPEG screenshot read by the hosted model.
    void uploadScreenshot();
    void setFactory(std::optional<AustrotermOrigin> factory);
    void combineSelected();
    void splitOrder(int index);
    // Every selected unsaved order saved as a work order; each card shows its number or issue.
    void saveSelected();
    // The comments of the orders that have none yet, shown on their cards once read.
    void loadComments();
    // Another sign-in empties the dialog for good.
    bool isLocked() const { return m_locked; }
    // Opens a work order by its id; `onTop` keeps this dialog open under it.
    using WorkOrderOpener = std::function<void(const QString& id, bool onTop)>;
    void setWorkOrderOpener(WorkOrderOpener opener) { m_openWorkOrder = std::move(opener); }

protected:
    void present() override;

private:
    // The work orders of the orders' day that look like them, read once the table is read.
    void checkDuplicates();
    // The dialog's save service, made on first use.
    std::shared_ptr<AustrotermOrderImport> importService();
    void useRows(const QList<AustrotermSourceRow>& rows);
    void reprice();
    QWidget* makeCard(int index);
    // The parts of an order's card, top to bottom: what is known of it (its summary, outcome and
    // look-alike work orders), its factory and loading day, own transport or forwarding with the
    // carrier, the vehicle and amounts, the tariff with its override and the comments.
    void addCardState(const ImportedOrderCard& card);
    void addCardLoading(const ImportedOrderCard& card);
    void addCardCarrier(const ImportedOrderCard& card);
    void addCardAmounts(const ImportedOrderCard& card);
    void addCardTariff(const ImportedOrderCard& card);
    QWidget* makeRowBlock(int index, qsizetype position, bool editable, QWidget* card);
    void setOrderFactory(int index, AustrotermOrigin factory);
    void pickLoadingDate(int index);
    void pickDeliveryDate(int index, qsizetype position);
    void editRow(int index, qsizetype position);
    void moveRow(int index, qsizetype position, int step);
    void refreshActions();

    QPushButton* m_screenshot = nullptr;
    QDate m_loadingDate;
    std::optional<AustrotermOrigin> m_factory;
    QList<ImportedAustrotermOrder> m_orders;
    QList<AustrotermTariffMatch> m_matches;
    QList<AustrotermDestination> m_catalogue;
    // The shipper the carrier fields leave out; none while they offer no carriers.
    std::optional<QString> m_carrierShipper;
    WorkOrderOpener m_openWorkOrder;
    std::optional<TextPair> m_error;
    QPushButton* m_read = nullptr;
    QComboBox* m_factoryBox = nullptr;
    QLabel* m_date = nullptr;
    QPushButton* m_combine = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    // Shared with the saves and checks under way, which may outlive the dialog.
    std::shared_ptr<AustrotermOrderImport> m_import;
    bool m_locked = false;
    QLabel* m_errorLabel = nullptr;
};

} // namespace quorvane
