#pragma once

// The dialogs of the bulk e-mail: the options (address and document types), the progress that
// the user cannot dismiss but can stop before the next mail, and the overview of every document.

#ifndef Q_MOC_RUN
#include "finance/documents/BulkEmailRun.h"
#endif

#include <QDialog>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorvane {

class BulkEmailOptionsDialog : public QDialog {
    Q_OBJECT
public:
    BulkEmailOptionsDialog(int count, Language language, QWidget* parent);
    std::optional<BulkEmailOptionsAnswer> answer() const { return m_answer; }

private:
    void send();

    Language m_language;
    QLineEdit* m_address = nullptr;
    QLabel* m_addressError = nullptr;
    QCheckBox* m_invoices = nullptr;
    QCheckBox* m_workOrders = nullptr;
    QCheckBox* m_attachments = nullptr;
    QLabel* m_typesError = nullptr;
    std::optional<BulkEmailOptionsAnswer> m_answer;
};

QCoro::Task<std::optional<BulkEmailOptionsAnswer>> showBulkEmailOptions(QWidget* context, int count);

class BulkEmailOverviewDialog : public QDialog {
    Q_OBJECT
public:
    BulkEmailOverviewDialog(const BulkEmailOverview& overview, Language language, QWidget* parent);
};

// Opened without waiting; closed by its OK button.
void showBulkEmailOverview(QWidget* context, const BulkEmailOverview& overview);

// The run's dialogs over `screen`, with `base`'s messages and the company-details check.
BulkEmailSurface bulkEmailSurface(QPointer<QWidget> screen, FinanceRowActionSurface base, ProviderContainer& account);

} // namespace quorvane
