#pragma once

// The invoice editor's totals: the tax rate (unless the lines carry their own VAT), the subtotal,
// the lines' own VAT, the VAT and final-amount overrides, the imported document's total compared,
// the adjustment an overridden total implies, the total, and the total in the company's currency
// and, for leva invoices, in euros. The entries stay while the amounts are worked out again, so
// typing in them keeps the focus.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace quorvane {

class FinalAmountField;
class InvoiceEditorFields;
class VatAmountField;

// What the panel shows, worked out from the form.
struct InvoiceEditorTotals {
    double subtotal = 0;
    double vat = 0;
    // The subtotal plus the VAT.
    double calculatedTotal = 0;
    // The typed total when it reads as a number, else the calculated one.
    double total = 0;
    // The lines' VAT at the typed rate (their own rate or amount where they carry one).
    double linesVat = 0;
    bool linesCarryOwnVat = false;
};
InvoiceEditorTotals invoiceEditorTotals(const InvoiceEditorFields& fields);

class InvoiceTotalsPanel : public QFrame {
    Q_OBJECT
public:
    // The live conversion; none when it gave nothing. Without it the fixed euro rates are used.
    using Convert = std::function<QCoro::Task<std::optional<double>>(QString from, QString to, double amount)>;

    InvoiceTotalsPanel(InvoiceEditorFields& fields, Convert convert, QWidget* parent = nullptr);

    // After any change of the form: the amounts are worked out again and the conversions restart.
    void refresh();
    // The form's check before a save.
    bool validate();

    QSize minimumSizeHint() const override;

private:
    struct ConvertedLine {
        QString label;
        QString target;
        const char* name = nullptr;
        QPointer<QLabel> value;
        QPointer<QProgressBar> busy;
    };
    void makeConvertedLine(ConvertedLine& line);
    void convert(const ConvertedLine& line, double amount, double fallback);

    InvoiceEditorFields& m_fields;
    Convert m_convert;
    QWidget* m_rateRow = nullptr;
    QLabel* m_rateLabel = nullptr;
    QLineEdit* m_rate = nullptr;
    QBoxLayout* m_rateLine = nullptr;
    QBoxLayout* m_rateBox = nullptr;
    QLabel* m_rateMessage = nullptr;
    QLabel* m_subtotal = nullptr;
    QWidget* m_linesVatRow = nullptr;
    QLabel* m_linesVat = nullptr;
    VatAmountField* m_vatField = nullptr;
    FinalAmountField* m_finalField = nullptr;
    QWidget* m_comparison = nullptr;
    QWidget* m_adjustmentRow = nullptr;
    QLabel* m_adjustment = nullptr;
    QLabel* m_total = nullptr;
    QWidget* m_converted = nullptr;
    QList<ConvertedLine> m_convertedLines;
    quint64 m_generation = 0;
};

} // namespace quorvane
