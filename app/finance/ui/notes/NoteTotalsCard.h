#pragma once

// A note's totals card, with its amount fields.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include "finance/ui/notes/NoteAmountFields.h"

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class NoteEditorFields;

// "Totals": subtotal, the rate or the lines' own VAT, the two overrides, the imported-total
// comparison, the adjustment and the total, worked out again on every change of its texts.
class NoteTotalsCard : public QFrame {
    Q_OBJECT
public:
    // `changed` hears the tax-rate text after every change made in the card.
    NoteTotalsCard(NoteEditorFields& fields, std::function<void(const QString&)> changed, QWidget* parent = nullptr);
    // After the lines or the currency changed.
    void refresh();
    bool validate();

private:
    void announce();
    NoteEditorFields& m_fields;
    std::function<void(const QString&)> m_changed;
    QLabel* m_subtotal = nullptr;
    QWidget* m_rateRow = nullptr;
    QLineEdit* m_rate = nullptr;
    QLabel* m_rateMessage = nullptr;
    QWidget* m_linesVatRow = nullptr;
    QLabel* m_linesVat = nullptr;
    VatAmountField* m_vatField = nullptr;
    FinalAmountField* m_finalField = nullptr;
    QFrame* m_comparison = nullptr;
    QLabel* m_comparisonText = nullptr;
    QPushButton* m_usePdf = nullptr;
    QPushButton* m_useCalculated = nullptr;
    QString m_pdfTotalText;
    QWidget* m_adjustmentRow = nullptr;
    QLabel* m_adjustment = nullptr;
    QLabel* m_total = nullptr;
};

} // namespace quorvane
