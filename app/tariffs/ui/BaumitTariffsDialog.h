#pragma once

// The Baumit tariff catalogue of the tariff company: per plant tab, the destinations with the base,
// toll and total price in force on a chosen day, found by a search over their normalised names
// (Latin and Cyrillic spellings alike) and, when asked, only those with an incomplete price; each
// opens its price history and the destination editor. Another sign-in empties it for good.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitSuggestions.h"
#include "tariffs/logic/BaumitTariffs.h"
#endif

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <functional>

#include <memory>

#include <qcoro/qcorotask.h>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

inline constexpr TextPair kBaumitAccessText{"Baumit tariffs are available only to authorized TORLEK Logistics office users.",
    "Тарифите Баумит са достъпни само за упълномощени офис потребители на TORLEK Logistics."};
inline constexpr TextPair kBaumitValidFrom{"Valid from", "В сила от"};
inline constexpr TextPair kBaumitAddDestination{"Add destination", "Добавяне на дестинация"};
inline constexpr TextPair kBaumitDestinationLabel{"Destination (include region for villages)", "Дестинация (с район за селата)"};
inline constexpr TextPair kBaumitBaseLabel{"Base transport price", "Основна транспортна цена"};
inline constexpr TextPair kBaumitTollLabel{"Toll charge", "Тол такса"};
TextPair baumitPlantName(BaumitPlant plant);

// Where the dialog's files come from and go: the workbook to import, and the path the template is
// saved to (empty: cancelled).
struct BaumitTariffFiles {
    AttachmentChooser chooseWorkbook;
    std::function<QCoro::Task<QString>(QWidget* context, QString title, QString fileName)> chooseSavePath;
};
// The system's file dialogs.
BaumitTariffFiles systemBaumitTariffFiles();

class BaumitTariffsDialog : public QDialog {
    Q_OBJECT
public:
    BaumitTariffsDialog(ProviderContainer& account, BaumitTariffFiles files, QWidget* parent = nullptr);
    ~BaumitTariffsDialog() override;

    void setRatesDate(QDate day);
    bool busy() const { return m_busy; }
    const std::optional<BaumitTariffCatalogue>& catalogue() const { return m_catalogue; }
    // Reloads the catalogue, then opens the editor for the reloaded `destination` (none: a new one).
    void openEditor(std::optional<BaumitDestination> destination);
    // The same for a new destination named as `suggestion` suggests, from its first loading day.
    void addSuggestion(const BaumitDestinationSuggestion& suggestion);
    const QList<BaumitDestinationSuggestion>& suggestions() const { return m_suggestions; }
    void openHistory(const BaumitDestination& destination);
    // Picks a workbook, reads it on a worker and shows its import review.
    void importWorkbook();
    // Builds the empty workbook in the interface language and saves it where the user chooses.
    void downloadTemplate();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Loads the catalogue into `self`: false when it failed, the dialog went or a newer load or
    // another account took over.
    static QCoro::Task<bool> load(QPointer<BaumitTariffsDialog> self, bool withDiscovery = false);
    void startLoad();
    void accountChanged();
    void pickRatesDate();
    void present();
    void presentList();
    QWidget* suggestionCard(const BaumitDestinationSuggestion& suggestion, bool actionable);

    ProviderContainer& m_account;
    std::optional<QString> m_screenUser;
    std::optional<BaumitTariffCatalogue> m_catalogue;
    // The shown catalogue with its search keys, worked out once per load.
    std::optional<BaumitDestinationSearch> m_destinationSearch;
    // The Baumit work orders last read for destinations the tariff lacks, and what they suggest.
    std::optional<BaumitWorkOrderSet> m_discovery;
    QList<BaumitDestinationSuggestion> m_suggestions;
    QString m_notice;
    BaumitPlant m_plant = BaumitPlant::yambol;
    QDate m_ratesDate;
    QString m_query;
    bool m_incompleteOnly = false;
    bool m_busy = true;
    QString m_error;
    int m_generation = 0;
    BaumitTariffFiles m_files;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_intro = nullptr;
    QTabBar* m_tabs = nullptr;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_template = nullptr;
    QToolButton* m_refresh = nullptr;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_incomplete = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace quorvane
