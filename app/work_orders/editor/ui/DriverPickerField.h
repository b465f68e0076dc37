#pragma once

// The editor's driver name field: the customer's saved drivers (starred), the company's active
// workers and a page of the company's other saved drivers holding the typed text (asked of the
// backend once typing rests) under the field, or a typed name, resolved to one of them
// when the field is left and the name (and phone) point at exactly one. Each worker row shows the
// driver's driving-time status; a picked worker gets the driving-time note under the field.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/DriverDrivingStatus.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SuggestionOverlay;
struct DriverOption;
template<typename Row>
class CarrierAssetPages;

class DriverPickerField : public QWidget {
public:
    explicit DriverPickerField(ProviderContainer& account, QWidget* parent = nullptr);
    ~DriverPickerField() override;

    QLineEdit* input() const { return m_input; }
    void selectOption(const DriverOption& option);
    // The host's own chooser (the narrow step's sheet), run by a search button while the field is
    // empty; it writes the driver itself.
    void setBrowse(std::function<void()> browse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<DriverOption> options() const;
    void followCarrier();
    void showSuggestions();
    void hideSuggestions();
    void syncText();
    void linkSavedDriver();
    void loadDrivingStatuses();
    void showDrivingNote();
    void showListState();
    std::optional<DriverDrivingStatus> statusOf(const std::optional<QString>& workerId) const;

    ProviderContainer& m_account;
    QLineEdit* m_input = nullptr;
    SuggestionOverlay* m_overlay = nullptr;
    QAction* m_browseAction = nullptr;
    std::function<void()> m_browse;
    QWidget* m_note = nullptr;
    QProgressBar* m_loading = nullptr;
    QLabel* m_error = nullptr;
    class DriverAvailabilityBanner* m_banner = nullptr;
    QHash<QString, DriverDrivingStatus> m_statuses;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    std::unique_ptr<CarrierAssetPages<CustomerDriver>> m_saved;
};

} // namespace quorvane
