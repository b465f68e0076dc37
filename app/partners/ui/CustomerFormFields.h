#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class CustomerLabelsSection;
class ProviderContainer;

// The customer form's fields, each with its caption above and its message below: name, e-mail,
// phone, IBAN, VAT number, MOL (with its note) and a two-line address, then the labels block.
// The phone, IBAN and VAT fields filter what is typed; the checks run only when asked. `wide`
// puts the fields in two columns (name to IBAN on the left, the rest on the right).
class CustomerFormFields : public QWidget {
    Q_OBJECT
public:
    CustomerFormFields(ProviderContainer& account, const Customer& initial, bool wide, QWidget* parent = nullptr);

    // Runs every field's check on its text as typed and shows the messages; true when all pass.
    bool validate();

    QString name() const;
    QString email() const;
    QString phone() const;
    QString iban() const;
    QString vatNumber() const;
    QString mol() const;
    QString address() const;
    QList<CustomerLabel> selectedLabels() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QLineEdit* m_iban;
    QLineEdit* m_vat;
    QLineEdit* m_mol;
    QPlainTextEdit* m_address;
    CustomerLabelsSection* m_labels;
    QList<std::pair<QWidget*, QLabel*>> m_messages;
};

} // namespace quorvane
