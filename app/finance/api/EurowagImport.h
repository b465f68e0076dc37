#pragma once

// The fuel-card package import: one Eurowag package (a ZIP of PDFs, or the cover sheet with its
// PDFs) reviewed per truck and stored as one incoming invoice. Offered by the finance module;
// without it the invoice list and the document imports offer no package.

#include "core/runtime/MeetingPoint.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct PageContext;

class EurowagPackageImport {
public:
    virtual ~EurowagPackageImport() = default;
    // The package of the files at `paths`, or of the files the user chooses when there are none,
    // over `screen`. Ends when the flow ended; every failure is a message, none is thrown.
    virtual QCoro::Task<void> importEurowagPackage(const PageContext& context, QWidget* screen,
        QStringList paths) const = 0;
};

inline const OptionalPoint<EurowagPackageImport> eurowagPackageImportPoint{"eurowagPackageImport"};

} // namespace quorvane
