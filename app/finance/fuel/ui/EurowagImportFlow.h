#pragma once

// The one entry of the fuel-card package import: the package's files (picked or dropped when the
// caller gave none), read under the progress dialog, the company's vehicles loaded, the review
// per truck, and the save as one incoming invoice; it ends with a message and never lets an error
// escape. A change of user, company or company key during any wait ends it with the account
// message before it touches another account's data.

#include "core/shell/PageContext.h"
#include "documents/api/AttachmentFiles.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppModules;
class EurowagPackageImport;

// The picker's limit for one file of a package: 50 MiB.
inline constexpr qint64 kEurowagPickedFileBytes = 50LL * 1024 * 1024;

// ZIP and PDF files, several, each within the limit, read when the package is read.
AttachmentPickOptions eurowagPickOptions();

QCoro::Task<void> importEurowagPackage(PageContext context, QPointer<QWidget> screen, QStringList paths);

std::shared_ptr<EurowagPackageImport> makeEurowagPackageImport();

} // namespace quorvane
