#pragma once

#include "core/runtime/Instant.h"

#include <QDate>

namespace quorvane {

// The company's calendar day of an instant: the day in Bulgaria (Europe/Sofia), whatever the
// machine's zone. The date columns of documents and the month of a number are counted in it.
QDate companyCalendarDay(const Instant& instant);

} // namespace quorvane
