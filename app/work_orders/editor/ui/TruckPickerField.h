#pragma once

// The editor's truck plate field: the customer's saved trucks (starred), the company's fleet and
// a page of the company's other saved trucks holding the typed text (asked of the backend once
// typing rests) in one searchable list under the field, or any typed plate. What a pick
// writes and fills is TruckPickController's; the field shows the list and the plate.

#include <QWidget>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SuggestionOverlay;
class TruckPickController;
struct Truck;
struct TruckOption;
struct CustomerTruck;
template<typename Row>
class CarrierAssetPages;

class TruckPickerField : public QWidget {
public:
    // The controller outlives the field: the form is made anew while its fills run.
    TruckPickerField(ProviderContainer& account, TruckPickController& controller, QWidget* parent = nullptr);
    ~TruckPickerField() override;

    TruckPickController& controller() { return *m_controller; }
    QLineEdit* input() const { return m_input; }
    // Rows of the list as shown (tests pick by plate).
    bool suggestionsShown() const;
    // A choice made elsewhere (the narrow step's sheet): while the field is empty, a search button
    // runs it, and a truck it yields is picked as if from the list.
    using Browse = std::function<QCoro::Task<std::optional<Truck>>(QWidget* context)>;
    void setBrowse(Browse browse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<TruckOption> options() const;
    void showSuggestions();
    void hideSuggestions();
    void showLists();
    void syncText();

    ProviderContainer& m_account;
    TruckPickController* m_controller;
    QLineEdit* m_input = nullptr;
    QProgressBar* m_loading = nullptr;
    QLabel* m_error = nullptr;
    SuggestionOverlay* m_overlay = nullptr;
    QAction* m_browseAction = nullptr;
    Browse m_browse;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    std::unique_ptr<CarrierAssetPages<CustomerTruck>> m_saved;
};

} // namespace quorvane
