#pragma once

#include "core/runtime/TextPair.h"

#include <QColor>
#include <QString>
#include <Qt>

namespace quorvane {

struct GenericTableColumn {
    QString id;
    TextPair label;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The rows a table shows, by index: identity, the text of a cell, and the sort key of a cell
// (the text unless a subclass gives its own). The rest is what a table may add: the colour of a
// cell's text, its own order of rows, a second line and a row's own background.
class GenericTableRows {
public:
    virtual ~GenericTableRows() = default;
    virtual int count() const = 0;
    virtual QString id(int row) const = 0;
    virtual QString text(int row, const QString& columnId) const = 0;
    virtual QString sortKey(int row, const QString& columnId) const { return text(row, columnId); }
    // Invalid: the table's text colour.
    virtual QColor textColor(int, const QString&) const { return {}; }
    // Whether compare() orders the rows by the column, in place of comparing sort keys.
    virtual bool ordersBy(const QString&) const { return false; }
    // The order of two rows by a column (negative: a first).
    virtual int compare(int, int, const QString&) const { return 0; }
    // A second, smaller line under a cell's text (empty: one line).
    virtual QString secondLine(int, const QString&) const { return {}; }
    // A row's own background (a note's tint), under the selection and highlight; invalid: the
    // table's stripes.
    virtual QColor background(int) const { return {}; }
};

} // namespace quorvane
