#pragma once

// The parties section of the work-order editor: in an own order the ordering party ("Supplier")
// with its contractor, in a forwarded order the supplier and the carrier side by side from 700 px.
// Each party is a customer picked from the suggestions, the shipper sheet or the supplier search,
// or a typed name that the save turns into a customer; under it the party's contact person. All
// values live in the editor's form fields; the section only shows and edits them.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/CustomerRecords.h"
#endif
#include "work_orders/api/WorkOrderEditorFields.h"
#include "work_orders/editor/WorkOrderPartiesStepState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorvane {

class CustomerListPages;

class PartyListErrorField;
class PartyListLoadingField;
class PendingPartyNotice;
class ProviderContainer;
class ProviderSubscription;

// The supplier search: the customers whose name holds the text, read afresh from the backend, and
// the one the user chooses among them. An empty text, no match and a failed read are told in a
// message and give none; the chooser is a dialog unless the caller hands another.
using ShipperChoice = std::function<QCoro::Task<std::optional<Customer>>(QWidget* context, QList<Customer> matches)>;
QCoro::Task<std::optional<Customer>> pickCustomerFromNameSearch(QPointer<QWidget> context, ProviderContainer& account,
    QString text, ShipperChoice choose = {});
// The dialog "Select shipper": one row per customer, Cancel gives none.
QCoro::Task<std::optional<Customer>> chooseShipperInDialog(QWidget* context, QList<Customer> matches);

// The sheet's list of the company's customers with a search over name and VAT number; a tap on a
// row reports the customer, closing the sheet is the caller's.
class ShipperPickerSheet : public QWidget {
public:
    ShipperPickerSheet(ProviderContainer& account, std::function<void(const Customer&)> pick, QWidget* parent = nullptr);
    ~ShipperPickerSheet() override;

private:
    void fill();

    ProviderContainer& m_account;
    std::function<void(const Customer&)> m_pick;
    QLineEdit* m_search = nullptr;
    QWidget* m_rows = nullptr;
    QBoxLayout* m_rowsLayout = nullptr;
    // The customers the query finds, read from the backend a page at a time as the rows scroll.
    CustomerListPages* m_pages = nullptr;
};

// Opens the sheet over `context` (70 % of the window high); the picked customer, none when it was
// dismissed.
QCoro::Task<std::optional<Customer>> openShipperPickerSheet(QPointer<QWidget> context, ProviderContainer& account);

// The customers a party field offers: those whose name holds the trimmed text typed last, any
// letter case (the first ones by name before any typing and after the clear button), read from the
// backend in the customer list's order, the first page of them, again at each change of the
// customers and at reloadCustomerLists. `offer` gets every state of it (CustomerListPages::offered).
// Owned by `owner`.
CustomerListPages* offerPartyFieldCustomers(ProviderContainer& account, const EditorPartyField& field, QObject* owner,
    std::function<void(const AsyncValue<QList<Customer>>& customers)> offer);

class TripPartyPicker : public QWidget {
public:
    // What the section shows: the parties with their contacts, or only the contacts, for a screen
    // whose party fields stand elsewhere.
    enum class Shows { partiesAndContacts, contactsOnly };
    // `leading` (the order's basic fields) stands beside the party field of an own order.
    TripPartyPicker(ProviderContainer& account, QWidget* leading, QWidget* parent = nullptr, Shows shows = Shows::partiesAndContacts);
    ~TripPartyPicker() override;

    WorkOrderPartiesStepState& state() { return *m_state; }
    void hideCarrierNameSuggestions();
    void hideSupplierNameSuggestions();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Side = WorkOrderPartiesStepState::Side;
    struct SideView {
        Side side;
        QString key;
        EditorPartyField field;
        QLineEdit* input = nullptr;
        QWidget* fieldBox = nullptr;
        PartyListLoadingField* loadingField = nullptr;
        PartyListErrorField* errorField = nullptr;
        QProgressBar* loading = nullptr;
        PendingPartyNotice* note = nullptr;
        QWidget* noteBox = nullptr;
        EditorPartyContact contact;
        QWidget* contactBox = nullptr;
    };

    QWidget* buildSide(SideView& view, QWidget* parent);
    QWidget* buildContact(SideView& view, QWidget* parent);
    void refresh();
    void showCustomers(SideView& view, const AsyncValue<QList<Customer>>& customers);
    void searchPressed(Side side);
    void place();
    SideView* viewOf(Side side);

    ProviderContainer& m_account;
    bool m_forwarder = false;
    std::unique_ptr<WorkOrderPartiesStepState> m_state;
    std::vector<std::unique_ptr<SideView>> m_views;
    QBoxLayout* m_split = nullptr;
    QBoxLayout* m_ownRow = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_ownField = nullptr;
    ShipperChoice m_choose;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
};

} // namespace quorvane
