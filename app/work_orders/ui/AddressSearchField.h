#pragma once

// A stop's address field with the place suggestions of the search.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/AddressRecords.h"
#include "partners/api/StopSuggestions.h"
#endif

#include "work_orders/ui/StopSuggestionFields.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The address input wherever a place is picked: while it has the focus it offers the other
// address-book entries of the stop's company, the customer's (or the company's) saved addresses
// and place predictions; a choice, or a typed coordinate pair, is reported as one selection.
class AddressSearchField : public SuggestionFieldBase {
    Q_OBJECT
public:
    explicit AddressSearchField(ProviderContainer& account, QWidget* parent = nullptr);

    // The customer whose saved addresses are offered; none offers the company's of all customers.
    void setCustomerId(std::optional<QString> customerId) { m_customerId = std::move(customerId); }
    // The company typed for the stop; its address-book entries come first.
    void setCompanyName(std::optional<QString> companyName) { m_companyName = std::move(companyName); }

    const AddressSuggestions& suggestions() const { return m_lists; }
    int suggestionCount() const;

    QCoro::Task<void> loadSuggestions(QString query);
    // Reports a typed coordinate pair; false when the text is not one.
    bool applyTypedCoordinates();
    void chooseAddressBookEntry(const Address& entry);
    QCoro::Task<void> choosePrediction(AddressSelection prediction);
    QCoro::Task<void> chooseSavedAddress(CustomerSavedAddress saved);

signals:
    // Every completed choice, typed coordinates included.
    void placeSelected(const quorvane::AddressSelection& selection);
    // A saved address was chosen and no address-book entry is reported for it.
    void savedAddressSelected(const quorvane::CustomerSavedAddress& saved);
    // An address-book entry was chosen, or found for a chosen saved address.
    void addressBookEntrySelected(const quorvane::Address& entry);
    void changed(const QString& text);

protected:
    // Enter takes the highlighted suggestion while the list is shown (a typed coordinate pair
    // still wins); the arrow keys move the highlight.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void searchTyped(const QString& text) override;
    void focusGained() override;
    void focusLost() override;

private:
    void showSuggestions();
    void clearLists();
    // A chosen place was reported: the lists close and the input lets go of the focus.
    void settleChoice();
    bool listens(void (AddressSearchField::*signal)(const Address&)) const;

    AddressSuggestions m_lists;
    std::optional<QString> m_customerId;
    std::optional<QString> m_companyName;
    bool m_typedCoordinatesApplied = false;
};

} // namespace quorvane
