#pragma once

// The Austroterm table import: the e-mail's pasted table (HTML or columns) read into one order an
// order number, the loading factory and day chosen for all of them, each order priced from the
// Austroterm tariff and shown as a card with its unloading stops; selected orders can be combined
// into one work order and split again. Another sign-in empties it for good.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "tariffs/logic/AustrotermImportOrders.h"
#endif

#include "tariffs/ui/TariffOrderImportFlow.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace quorvane {

template<typename T>
class AsyncValue;
class AustrotermOrderImport;
struct AustrotermImportConfig;
class GeminiOcrClient;
struct ImportedOrderCard;

// The Austroterm orders' types and calls in the import's flows.
struct AustrotermOrderImportKind {
    using Order = ImportedAustrotermOrder;
    using Row = AustrotermSourceRow;
    using Import = AustrotermOrderImport;
    using Config = AustrotermImportConfig;

    static QList<Row> readPasted(const QString& text);
    static QCoro::Task<QList<Row>> readScreenshot(GeminiOcrClient& model, QByteArray image);
    static const AsyncValue<std::optional<Config>>& config(ProviderContainer& account);
    static std::shared_ptr<Import> makeImport(ProviderContainer& account);
    static void prepareSave(Import& /*import*/, ProviderContainer& /*account*/) {}
    static bool awaitsComments(const Order& order);
    static void fillComments(QList<Order>& orders, const std::optional<QString>& comment, const Config& config);
};

extern template class TariffOrderImportFlow<AustrotermOrderImportKind>;

class AustrotermOrderImportDialog : public TariffOrderImportFlow<AustrotermOrderImportKind> {
    Q_OBJECT
public:
    AustrotermOrderImportDialog(ProviderContainer& account, QDate today, AttachmentChooser chooser, QWidget* parent = nullptr);
    ~AustrotermOrderImportDialog() override;

    void setFactory(std::optional<AustrotermOrigin> factory);
    void combineSelected();
    void splitOrder(int index);
    // Opens a work order by its id; `onTop` keeps this dialog open under it.
    using WorkOrderOpener = std::function<void(const QString& id, bool onTop)>;
    void setWorkOrderOpener(WorkOrderOpener opener) { m_openWorkOrder = std::move(opener); }

protected:
    void addInputControls(QHBoxLayout* buttons) override;
    void forgetOrders() override;
    void presentControls(const AppStrings& strings) override;
    QWidget* makeCard(int index) override;
    void useRows(QList<AustrotermSourceRow> rows) override;
    void saveEnded(bool saved) override;

private:
    void reprice();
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

    QDate m_loadingDate;
    std::optional<AustrotermOrigin> m_factory;
    QList<AustrotermTariffMatch> m_matches;
    QList<AustrotermDestination> m_catalogue;
    WorkOrderOpener m_openWorkOrder;
    QComboBox* m_factoryBox = nullptr;
    QLabel* m_date = nullptr;
    QPushButton* m_combine = nullptr;
};

} // namespace quorvane
