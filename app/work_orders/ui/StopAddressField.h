#pragma once

// The "Address" block of a stop card: the address input with its suggestions, the stop's address
// status line, and the hand-over of chosen suggestions to the card. An address-book entry or a
// saved address already carries its position, so the place report that follows it is not passed
// on; the entry's company name goes into the stop's company-name input.

#ifndef Q_MOC_RUN
#include "domain/catalogue/AddressRecords.h"
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/ActivityFormRow.h"
#endif

#include <QWidget>

#include <optional>

class QLineEdit;

namespace quorvane {

class AddressSearchField;
class AddressStatusLine;
class ProviderContainer;

// A place chosen for a stop: the address, place id (empty when none), position, country code and
// whether it is only a city or area.
using PickedStopLocation = AddressSelection;

class StopAddressField : public QWidget {
    Q_OBJECT
public:
    // `companyInput`: the stop's company-name input, filled from a chosen entry.
    StopAddressField(ProviderContainer& account, QLineEdit* companyInput, QWidget* parent = nullptr);

    void setRow(const ActivityFormRow& row);
    void setCustomerId(std::optional<QString> customerId);
    AddressSearchField* searchField() const { return m_field; }
    QLineEdit* input() const;
    AddressStatusLine* statusLine() const { return m_status; }

Q_SIGNALS:
    // A suggested place; not after an address-book entry or a saved address, which carry theirs.
    void placeChosen(const PickedStopLocation& place);
    void addressTyped(const QString& text);
    void addressBookEntryChosen(const Address& entry);
    void savedAddressChosen(const CustomerSavedAddress& address);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setCompanyText(const QString& text);

    QLineEdit* m_companyInput;
    AddressSearchField* m_field = nullptr;
    AddressStatusLine* m_status = nullptr;
    QWidget* m_labelled = nullptr;
    bool m_ignoreNextPlacePick = false;
};

} // namespace quorvane
