#pragma once

// The compact list's filters: the Filter button with its dot, and the sheet of status, date-range
// and sort chips with Clear Filters.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/lists/InvoiceListDisplay.h"
#endif

#include <QPushButton>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class Clock;

// "Filter", or "Filters" with a small dot in the primary colour while filters are active.
class InvoiceFilterButton : public QPushButton {
    Q_OBJECT
public:
    explicit InvoiceFilterButton(bool active, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_active = false;
};

// The custom range of the compact filters.
class InvoiceDateRangePicker {
public:
    virtual ~InvoiceDateRangePicker() = default;
    // None when the picker was dismissed.
    virtual QCoro::Task<std::optional<DateTimeRange>> pickDateRange(DateTimeRange initial) = 0;
};

class InvoiceFilterSheet : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        CompactListFilters filters;
        // The clock the date chips count from.
        const Clock* clock = nullptr;
        // None: the custom range chip is not offered.
        InvoiceDateRangePicker* rangePicker = nullptr;
    };
    explicit InvoiceFilterSheet(Dependencies dependencies, QWidget* parent = nullptr);
    const CompactListFilters& filters() const { return m_deps.filters; }

signals:
    void changed(const quorvane::CompactListFilters& filters);

private:
    void rebuild();
    void set(CompactListFilters filters);
    QCoro::Task<void> pickCustom();

    Dependencies m_deps;
    QVBoxLayout* m_column = nullptr;
};

// The sheet titled "Filters" over the window of `context`, each change told to `changed`; ends
// when the user closes it.
QCoro::Task<void> showInvoiceFilterSheet(QWidget* context, InvoiceFilterSheet::Dependencies dependencies,
    std::function<void(const CompactListFilters&)> changed);

} // namespace quorvane
