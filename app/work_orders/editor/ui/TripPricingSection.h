#pragma once
// The price fields of the editor's pricing step: a fixed price or a price per kilometre for an own
// work order, the supplier price and the carrier cost for a forwarded one, with the price last used
// on the same route as a one-click chip and the kilometres filled from the calculated route. Every
// value lives in the editor's pricing; the section only owns its text fields.
#include <QString>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class RouteDraftController;
class RoutePriceSuggestionFollower;
enum class RoutePriceSuggestionKind;

class TripPricingSection : public QWidget {
public:
    // `typeChanged` runs after the pricing type was chosen, for the step to lay out its fields again.
    // `inlineCurrency`: the currency's labelled field stands right-aligned above the prices (where
    // no section header carries the compact one).
    TripPricingSection(ProviderContainer& account, RouteDraftController& draft, std::function<void()> typeChanged,
        QWidget* parent = nullptr, bool inlineCurrency = false);
    ~TripPricingSection() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* amountField(const QString& objectName, bool kilometers, std::function<void(double)> onChanged);
    QWidget* chipSlot(RoutePriceSuggestionKind target);
    void showChips();
    void applySuggestion(RoutePriceSuggestionKind target);
    void syncAmountFields();
    void scheduleAfterFrame();
    void autoFillDistance();

    ProviderContainer& m_account;
    RouteDraftController& m_draft;
    std::function<void()> m_typeChanged;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    std::unique_ptr<RoutePriceSuggestionFollower> m_suggestions;
    int m_draftListener = -1;
    bool m_forwarder = false;
    bool m_scheduled = false;
    // The refused text with a minus sign last told of (a field may ask twice about one edit).
    QString m_negativeTold;
    std::optional<qint64> m_lastAutoDistance;
    QPointer<QLineEdit> m_fixedPrice;
    QPointer<QLineEdit> m_kilometers;
    QPointer<QLineEdit> m_rate;
    QPointer<QLineEdit> m_supplierPrice;
    QPointer<QLineEdit> m_carrierCost;
    QPointer<QLabel> m_total;
    QPointer<QLabel> m_formula;
    // The labels that name the currency, each with its text for a currency code.
    std::vector<std::pair<QPointer<QLabel>, std::function<QString(const QString&)>>> m_currencyLabels;
    std::vector<std::pair<RoutePriceSuggestionKind, QPointer<QWidget>>> m_chipSlots;
};

} // namespace quorvane
