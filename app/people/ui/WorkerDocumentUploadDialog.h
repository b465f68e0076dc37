#pragma once

// The dialog that uploads a worker's document: its kind, expiry and file.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/shell/PageContext.h"
#include "documents/api/AttachmentFiles.h"
#include "domain/workers/Worker.h"
#include "people/api/WorkerDocument.h"
#endif

#include <QDate>
#include <QDialog>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvane {

struct WorkerDocumentRequest {
    WorkerDocumentType type = WorkerDocumentType::drivingLicense;
    std::optional<QString> customName;
    std::optional<QDate> expiryDate;
};

class WorkerDocumentUploadDialog : public QDialog {
    Q_OBJECT
public:
    WorkerDocumentUploadDialog(QDate today, QWidget* parent = nullptr);
    const WorkerDocumentRequest& request() const { return m_request; }
    void setType(WorkerDocumentType type);
    void setExpiryDate(std::optional<QDate> date);
    // "Choose Files": refuses a custom type without a name and stays open; else accepts.
    void choose();

private:
    void refresh();
    QCoro::Task<void> pickDate();

    QDate m_today;
    WorkerDocumentRequest m_request;
    QComboBox* m_type;
    QWidget* m_customBox;
    QLineEdit* m_customName;
    QLabel* m_expiry;
    QToolButton* m_clear;
};

} // namespace quorvane
