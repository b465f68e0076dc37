#pragma once

// The rows of the invoice table as an item model: a selection column, then the visible columns;
// cell texts, colours and backgrounds (zebra rows, tinted notes, the selection) by the invoice
// table's rules.

#ifndef Q_MOC_RUN
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/FinanceDocumentRows.h"
#endif

#include <QAbstractTableModel>
#include <QSet>

#include <functional>

namespace quorvane {

class InvoiceAmountConversionCache;

// The header's box: ticked when every shown row with an id is selected, mixed when some are,
// else unticked.
Qt::CheckState invoiceHeaderCheckState(const QList<Invoice>& shown, const QSet<QString>& selected);

class InvoiceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Inputs {
        QList<Invoice> rows;
        QList<InvoiceTableColumn> columns; // the visible ones, in order
        QSet<QString> selected;
        std::function<std::optional<Instant>(const Invoice&)> dueDateOf;
        std::function<PaymentType(const Invoice&)> paymentTypeOf;
        Language language = Language::english;
        bool dark = false;
        Instant now;
        QString sortColumn;
        bool ascending = false;
        QSet<QString> filteredColumns;
        double zoom = 1; // scales the status cell's dot
        // The net and gross of a row in another currency get a second line in this one: the
        // converted amount once known (before that, 0 net and the row's own gross).
        QString baseCurrency;
        const InvoiceAmountConversionCache* conversions = nullptr;
    };

    using QAbstractTableModel::QAbstractTableModel;
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    const Invoice& rowAt(int row) const { return m_inputs.rows.at(row); }
    // The column id at a model column; empty for the selection column.
    QString columnId(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The background of a row: the selection colour, else a note's tint, else the zebra colour of
    // odd rows.
    static QColor rowBackground(const Invoice& row, int index, bool selected, bool dark);
    // The document type column's text colour of a note row; none for an invoice.
    static QColor documentTypeColour(const Invoice& row, bool dark);

private:
    QString cellText(const Invoice& row, const InvoiceTableColumn& column) const;
    Inputs m_inputs;
};

} // namespace quorvane
