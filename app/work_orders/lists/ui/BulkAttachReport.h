#pragma once

// How a bulk attachment of documents to selected work orders ends: without errors a short
// success message, otherwise the result dialog with the counts and one line per error.

#include <QStringList>

class QDialog;
class QWidget;

namespace quorvane {

class ProviderContainer;

// The dialog when there were errors (none otherwise, and none when `context` is gone).
QDialog* reportBulkAttachResult(QWidget* context, ProviderContainer& account, const QStringList& errors, int successCount,
                                int totalCount);

} // namespace quorvane
