#pragma once

// The parties of the narrow editor: the shipper (the order's own party fields), and above it, for a
// forwarded order, the supplier. Each row picks one of the company's customers or keeps a typed name
// that the save turns into a customer; a typed name carries a note saying so. The rows only show and
// edit the editor's form fields.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif
#include "work_orders/api/WorkOrderEditorFields.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class OrderPartiesCard : public QWidget {
public:
    explicit OrderPartiesCard(ProviderContainer& account, QWidget* parent = nullptr);
    ~OrderPartiesCard() override;

    enum class Row { shipper, supplier };
    // True while the row holds a typed name and no chosen customer.
    bool isNew(Row row) const;

private:
    struct RowView {
        Row row;
        QWidget* block = nullptr;
        QLineEdit* input = nullptr;
        EditorPartyField field;
        QWidget* note = nullptr;
        bool isNew = false;
        bool typed = false;
    };

    void buildRow(RowView& view, QWidget* parent);
    void fillFromForm();
    void partyChanged(RowView& view);
    void nameChanged(RowView& view);
    void typed(RowView& view, const QString& text);
    void picked(RowView& view, const Customer& customer);
    void searchPressed(Row row);
    void showForwarder();
    void showNote(RowView& view);
    RowView& viewOf(Row row);
    const RowView& viewOf(Row row) const;

    ProviderContainer& m_account;
    bool m_writing = false;
    std::vector<std::unique_ptr<RowView>> m_rows;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
};

} // namespace quorvane
