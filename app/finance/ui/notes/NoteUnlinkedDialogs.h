#pragma once

// The two questions a note without a known original invoice raises before it is stored: which
// direction an unlinked note adjusts, and whether to store a note whose invoice is not in the app.

#include "domain/catalogue/FinanceRecords.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace quorvane {

// "Classify unlinked note": a chosen row answers its payment type; Cancel or closing answers none.
class ClassifyUnlinkedNoteDialog : public QDialog {
public:
    explicit ClassifyUnlinkedNoteDialog(QWidget* parent = nullptr);
    std::optional<PaymentType> choice() const { return m_choice; }

private:
    std::optional<PaymentType> m_choice;
};

// "Original invoice not found": accepted only by "Save unlinked". The number and the document
// word are shown as plain text.
// Neither declares signals of its own, so neither is run through moc (which cannot read the
// record enums).
class OriginalInvoiceNotFoundDialog : public QDialog {
public:
    OriginalInvoiceNotFoundDialog(const QString& number, const QString& documentWord, QWidget* parent = nullptr);
    QString message() const;

private:
    QLabel* m_text = nullptr;
};

} // namespace quorvane
