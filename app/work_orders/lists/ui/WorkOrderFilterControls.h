#pragma once

// The small controls the work-order filter sheet is made of: the invoice choice, a row per
// multi-value filter, a From / To pair of dates and an outlined action button. They hold no
// state: each shows what it is given and reports changes through its actions.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/views/WorkOrderFilterSheetRules.h"
#endif

#include <QDate>
#include <QFrame>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace quorvane {

// Day/month/year without leading zeros: 5/3/2025.
QString dateFilterText(QDate date, Language language);
struct DateFilterRange {
    std::optional<QDate> from;
    std::optional<QDate> to;
    friend bool operator==(const DateFilterRange&, const DateFilterRange&) = default;
};
// The range after `picked` replaced the start (or the end); a start after the end moves the
// other bound to the picked day.
DateFilterRange applyPickedFilterDate(DateFilterRange range, QDate picked, bool start);
// The picker's days: from 1 January 2020 to 730 days after today.
std::pair<QDate, QDate> dateFilterPickerBounds(QDate today);

class InvoiceStatusFilterChips : public QWidget {
    Q_OBJECT
public:
    InvoiceStatusFilterChips(TripInvoiceFilter current, std::function<void(TripInvoiceFilter)> onChanged, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QList<QPushButton*> m_chips;
};

class ValueFilterRow : public QFrame {
    Q_OBJECT
public:
    ValueFilterRow(QString title, QStringList values, std::function<void()> onTap, std::function<void()> onClear,
        QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

class DateFilterButton : public QPushButton {
    Q_OBJECT
public:
    DateFilterButton(QString label, std::optional<QDate> date, std::function<void()> onClear, QWidget* parent = nullptr);
};

class DateRangeFilterFields : public QWidget {
    Q_OBJECT
public:
    // The date picker for the start (or the end): initial day, first and last selectable day;
    // none when cancelled.
    using Picker = std::function<QCoro::Task<std::optional<QDate>>(bool start, QDate initial, QDate first, QDate last)>;
    // `today` (required) reads the account's clock: the picker's bounds count from it.
    DateRangeFilterFields(DateFilterRange range, std::function<void(DateFilterRange)> onChanged, Picker picker,
        std::function<QDate()> today, QWidget* parent = nullptr);
    // A tap on From (start) or To.
    QCoro::Task<void> pick(bool start);

private:
    DateFilterRange m_range;
    std::function<void(DateFilterRange)> m_onChanged;
    Picker m_picker;
    std::function<QDate()> m_today;
};

} // namespace quorvane
