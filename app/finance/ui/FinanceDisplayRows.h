#pragma once

// Small display pieces of the finance screens (the ranked amount row, the label with its value
// and the link to a figure's source documents are core/ui's): the empty view of an invoice list.

#include "core/ui/FigureRows.h"
#include "core/ui/RankedAmountRow.h"

#include <QFont>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace quorvane {

// "No invoices yet" with its hint under a receipt icon.
class NoInvoicesYetView : public QWidget {
    Q_OBJECT
public:
    explicit NoInvoicesYetView(QWidget* parent = nullptr);
};

} // namespace quorvane
