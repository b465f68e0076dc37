#pragma once

// The invoice templates at the editor's notes: the three buttons under the notes, and the load,
// manage, edit and save dialogs. Every change goes through the account's templates controller; a
// failed write keeps its dialog open with the error.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class InvoiceEditorText;
class ProviderContainer;

// "Load template", "Manage templates" and "Save as template" (enabled while the trimmed notes are
// not empty); a loaded template replaces the notes, then `loaded` runs.
QWidget* makeInvoiceTemplateButtons(ProviderContainer& account, InvoiceEditorText& notes, std::function<void()> loaded,
    QWidget* parent);

// The chosen template's content (its use counted first); none when closed.
QCoro::Task<std::optional<QString>> showLoadInvoiceTemplateDialog(QWidget* context, ProviderContainer& account);
QCoro::Task<void> showManageInvoiceTemplatesDialog(QWidget* context, ProviderContainer& account);
// True when the template was written.
QCoro::Task<bool> showEditInvoiceTemplateDialog(QWidget* context, ProviderContainer& account, InvoiceTemplate value);
QCoro::Task<bool> showSaveInvoiceTemplateDialog(QWidget* context, ProviderContainer& account, QString content);

} // namespace quorvane
