#pragma once

// The Baumit table import: the shipper's pasted rows read into one order a loading day, plant and
// transport group, priced from the tariff, each shown as a card with its stops, price and the
// fields that keep it from being saved. It closes once every order it saved is saved, and on
// another sign-in.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "tariffs/logic/BaumitImportOrders.h"
#endif

#include "core/runtime/TextPair.h"
#include "tariffs/ui/TariffOrderImportFlow.h"

#include <QByteArray>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;

namespace quorvane {

template<typename T>
class AsyncValue;
class BaumitOrderImport;
struct BaumitImportConfig;
class GeminiOcrClient;
struct ImportedOrderCard;

// The import's name and what it does, as the dialog and the ways to a new work order show them.
inline constexpr TextPair baumitOrderImportTitle{"Import Baumit table", "Импорт на таблица Баумит"};
inline constexpr TextPair baumitOrderImportIntro{"Paste Baumit rows or upload a screenshot, then review and save the orders.",
    "Поставете редове от Баумит или качете снимка, прегледайте и запазете заявките."};

// The Baumit orders' types and calls in the import's flows.
struct BaumitOrderImportKind {
    using Order = ImportedBaumitOrder;
    using Row = BaumitSourceRow;
    using Import = BaumitOrderImport;
    using Config = BaumitImportConfig;

    static QList<Row> readPasted(const QString& text);
    static QCoro::Task<QList<Row>> readScreenshot(GeminiOcrClient& model, QByteArray image);
    static const AsyncValue<std::optional<Config>>& config(ProviderContainer& account);
    static std::shared_ptr<Import> makeImport(ProviderContainer& account);
    // The customers the contact persons are read from.
    static void prepareSave(Import& import, ProviderContainer& account);
    static bool awaitsComments(const Order& order);
    static void fillComments(QList<Order>& orders, const std::optional<QString>& comment, const Config& config);
};

extern template class TariffOrderImportFlow<BaumitOrderImportKind>;

class BaumitOrderImportDialog : public TariffOrderImportFlow<BaumitOrderImportKind> {
    Q_OBJECT
public:
    BaumitOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent = nullptr);
    ~BaumitOrderImportDialog() override;

    void changeInput();
    // Opens a work order by its id once the dialog closed for it.
    void setWorkOrderOpener(std::function<void(const QString& id)> opener) { m_openWorkOrder = std::move(opener); }

protected:
    void addInputControls(QHBoxLayout* buttons) override;
    void addStatusLines(QVBoxLayout* layout) override;
    void presentControls(const AppStrings& strings) override;
    QWidget* makeCard(int index) override;
    void useRows(QList<BaumitSourceRow> rows) override;
    void startingSave() override;
    void saveEnded(bool saved) override;

private:
    // Closes the dialog with the count of imported work orders once every order of `pending`
    // (their keys) is saved and nothing failed; else it stays with each order's outcome.
    void closeWhenAllSaved(const QSet<QString>& pending);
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
    QList<BaumitSourceRow> m_rows;
    std::function<void(const QString& id)> m_openWorkOrder;
    QPushButton* m_change = nullptr;
    QLabel* m_summary = nullptr;
    // "S saved · U not saved" after a save that left orders.
    QLabel* m_outcome = nullptr;
    bool m_saveAttempted = false;
    // The keys of the orders the save under way was asked to save.
    QSet<QString> m_pending;
};

} // namespace quorvane
