#pragma once

// The transport hub's Reports card: the transport reports of a period, offered by the insights
// area. Optional: without it the card stays disabled.

#include "core/runtime/MeetingPoint.h"

#include <QDate>

class QWidget;

namespace quorvane {

struct PageContext;

class TransportReports {
public:
    virtual ~TransportReports() = default;
    // The kind picker, the options over [first, last], then the report written and opened; the
    // flow runs on its own, owned by `screen`.
    virtual void open(QWidget* screen, const PageContext& page, QDate first, QDate last) const = 0;
};

inline const OptionalPoint<TransportReports> transportReportsPoint{"transportReports"};

} // namespace quorvane
