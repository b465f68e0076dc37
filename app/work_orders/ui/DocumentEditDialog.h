#pragma once

// The name and document type of a file attached to a work order. Save stores both and closes;
// a failed save keeps the dialog open with its inputs and the message.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QDialog>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class DocumentEditDialog : public QDialog {
    Q_OBJECT
public:
    // TripCustomAttachmentsNotifier::updateAttachment of the work order's list.
    using Update = std::function<QCoro::Task<void>(QString id, QString label, std::optional<QString> labelKey)>;

    DocumentEditDialog(TripCustomAttachment attachment, Update update, Language language, QWidget* parent = nullptr);

    bool saving() const { return m_saving; }

protected:
    void reject() override;

private:
    void saveAttachmentEdit();
    void refresh();

    TripCustomAttachment m_attachment;
    Update m_update;
    Language m_language;
    bool m_saving = false;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    AsyncGuard m_guard;
};

} // namespace quorvane
