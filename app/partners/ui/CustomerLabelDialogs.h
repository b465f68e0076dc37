#pragma once

// The dialogs of a customer's labels: choosing the labels and making a new one.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "core/ui/FlowLayout.h"
#endif

#include <QDialog>
#include <memory>
#include <qcoro/qcorotask.h>

class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// "Select Labels": every company label as a toggle chip, "Create New Label", Cancel and Done.
class SelectCustomerLabelsDialog : public QDialog {
    Q_OBJECT
public:
    SelectCustomerLabelsDialog(ProviderContainer& account, QList<CustomerLabel> all, QList<CustomerLabel> selected,
        QWidget* parent = nullptr);
    ~SelectCustomerLabelsDialog() override;

    const QList<CustomerLabel>& selection() const { return m_selection; }
    const QList<CustomerLabel>& labels() const { return m_all; }
    void toggle(const CustomerLabel& label);

private:
    void rebuildChips();

    ProviderContainer& m_account;
    // The company's labels as they load: a label created from this dialog is offered at once.
    std::unique_ptr<ProviderSubscription> m_labelsSubscription;
    QList<CustomerLabel> m_all;
    QList<CustomerLabel> m_selection;
    QWidget* m_chips;
    FlowLayout* m_flow;
};

// "Create Label": a name and one of the palette colours (the theme's primary colour until one is
// chosen). A blank name does nothing; a failure keeps the dialog open with its error.
class CreateCustomerLabelDialog : public QDialog {
    Q_OBJECT
public:
    explicit CreateCustomerLabelDialog(ProviderContainer& account, QWidget* parent = nullptr);

    void chooseColor(quint32 argb);
    QCoro::Task<void> saveNewLabel();

private:
    void rebuildSwatches();

    ProviderContainer& m_account;
    quint32 m_color;
    QLineEdit* m_name;
    QWidget* m_swatches;
    FlowLayout* m_flow;
};

} // namespace quorvane
