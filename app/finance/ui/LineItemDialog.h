#pragma once

// The modal dialog that adds or edits one document line of the credit- and debit-note editors:
// description, quantity, unit price and notes. Numbers are filtered as typed and checked on
// Save/Add; a line's manual net and tax amounts stay only while its quantity and price do.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QDialog>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

inline constexpr int kLineItemQuantityDecimals = 6;
inline constexpr int kLineItemPriceDecimals = 6;

struct LineItemDialogTexts {
    QString description;
    QString quantity;
    QString unitPrice;
    QString notes;
    friend bool operator==(const LineItemDialogTexts&, const LineItemDialogTexts&) = default;
};

// The field texts a line opens with (all empty for a new line).
LineItemDialogTexts lineItemDialogTexts(const std::optional<InvoiceLineItem>& line);

// The message of each field that does not pass ("Required", "Invalid number"); none: it passes.
struct LineItemDialogErrors {
    std::optional<TextPair> description;
    std::optional<TextPair> quantity;
    std::optional<TextPair> unitPrice;
    bool passes() const { return !description && !quantity && !unitPrice; }
};
LineItemDialogErrors validateLineItemTexts(const LineItemDialogTexts& texts);

// The line the dialog hands back for texts that pass: the edited line (or a new one at position
// 0) with the typed description, numbers and notes; its manual amounts only while the numbers
// are unchanged.
InvoiceLineItem lineItemFromDialog(const std::optional<InvoiceLineItem>& edited, const LineItemDialogTexts& texts);

class LineItemDialog : public QDialog {
    Q_OBJECT
public:
    LineItemDialog(std::optional<InvoiceLineItem> line, QWidget* parent = nullptr);

    // The finished line once Save/Add passed.
    const std::optional<InvoiceLineItem>& line() const { return m_result; }
    LineItemDialogTexts texts() const;

private:
    void submit();

    std::optional<InvoiceLineItem> m_line;
    std::optional<InvoiceLineItem> m_result;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_unitPrice = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_descriptionError = nullptr;
    QLabel* m_quantityError = nullptr;
    QLabel* m_unitPriceError = nullptr;
};

// The dialog over `context`: the finished line, or none when it was cancelled.
QCoro::Task<std::optional<InvoiceLineItem>> showLineItemDialog(QWidget* context, std::optional<InvoiceLineItem> line);

} // namespace quorvane
