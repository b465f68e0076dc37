#pragma once

// A note's amount fields that the user may override: the base, the VAT amount and the final amount.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include "finance/ui/notes/AmountOverrideField.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class InvoiceEditorText;

// "VAT amount" over the lines' VAT.
class VatAmountField : public AmountOverrideField {
    Q_OBJECT
public:
    VatAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent = nullptr);
};

// "Final amount" over VAT plus net.
class FinalAmountField : public AmountOverrideField {
    Q_OBJECT
public:
    FinalAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent = nullptr);
};

} // namespace quorvane
