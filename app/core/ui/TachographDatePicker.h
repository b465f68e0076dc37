#pragma once

// The day picker of the tachograph screens. Tachograph days are UTC calendar days, so "today" is
// the UTC date of the clock; the first day a digital tachograph download may hold here is
// 2015-01-01.

#include <QDate>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class Clock;

// The picker opens on the selected day held between 2015-01-01 and today.
QDate tachographPickerInitialDate(QDate selected, QDate today);
// "SELECT DATE" on the selected day; the picked day, or none when cancelled.
QCoro::Task<std::optional<QDate>> pickTachographDate(QWidget* context, const Clock& clock, QDate selected);

} // namespace quorvane
