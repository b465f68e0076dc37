#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/PickerOptions.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SuggestionOverlay;
struct CustomerTrailer;
template<typename Row>
class CarrierAssetPages;

// The optional trailer of a truck in the vehicle forms: one of the company's trailers chosen from
// the list under the field (which starts with "No trailer"), or a plate typed freely. It stores
// nothing of its host's: every choice and every edit is reported as (trailer id, plate):
// (id, plate) for a trailer of the fleet, (none, none) for "No trailer", an emptied or cleared
// field, (none, text) for a typed plate that is no trailer of the fleet.
class TrailerPickerField : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const std::optional<QString>& trailerId, const std::optional<QString>& plate)>;

    // Follows the account's live trailers; without an account it offers only "No trailer".
    // Disabled (field, clear button and list) while `enabled` is false.
    TrailerPickerField(ProviderContainer* account, std::optional<QString> selectedTrailerId, Changed onChanged,
        bool enabled = true, QWidget* parent = nullptr);
    ~TrailerPickerField() override;

    // The host's trailer: the field shows its plate from the list, or `storedPlate` (the plate kept
    // with the vehicle) while the list does not have it. No report.
    void setSelectedTrailerId(const std::optional<QString>& trailerId, const std::optional<QString>& storedPlate = {});
    QLineEdit* input() const { return m_input; }
    // The customer whose saved trailers come first (starred); a page of the company's other saved
    // trailers holding the typed text (asked of the backend once typing rests) follows the fleet's. None (the vehicle forms): the fleet's trailers only.
    void setCustomerId(const std::optional<QString>& customerId);
    // The entries offered for the current text.
    QList<TrailerOption> offered() const;
    bool isSuggestionListShown() const;
    void choose(const TrailerOption& option);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void trailersChanged();
    void textEdited(const QString& text);
    void report(const std::optional<QString>& trailerId, const std::optional<QString>& plate);
    void showSuggestions();
    void hideSuggestions();
    void restyle();

    ProviderContainer* m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::unique_ptr<CarrierAssetPages<CustomerTrailer>> m_saved;
    std::optional<QString> m_customerId;
    Changed m_onChanged;
    QList<TrailerOption> m_options;
    std::optional<QString> m_selectedId;
    std::optional<QString> m_storedPlate;
    QLineEdit* m_input = nullptr;
    QAction* m_searchIcon = nullptr;
    SuggestionOverlay* m_overlay = nullptr;
};

} // namespace quorvane
