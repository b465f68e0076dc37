#pragma once

#ifndef Q_MOC_RUN
#include "fleet/logic/TruckDocuments.h"
#endif

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

// Adds a vehicle document (one per picked file) or edits one. An empty file is refused; when a
// file of several fails, the message names it and the files already saved leave the pick list, so
// that saving again adds only the rest.
class TruckDocumentDialog : public QDialog {
    Q_OBJECT
public:
    TruckDocumentDialog(ProviderContainer& account, QString truckId, std::optional<TruckDocument> document,
        std::optional<QString> initialCustomName = std::nullopt, QWidget* parent = nullptr);

    QCoro::Task<void> pickFiles();
    QCoro::Task<void> save();
    const QList<PickedDocumentFile>& pickedFiles() const { return m_files; }

private:
    void updateFiles();
    void updateKind();

    ProviderContainer& m_account;
    QString m_truckId;
    std::optional<TruckDocument> m_document;
    QList<PickedDocumentFile> m_files;
    bool m_saving = false;

    QComboBox* m_kind = nullptr;
    QLineEdit* m_customName = nullptr;
    QLineEdit* m_title = nullptr;
    QCheckBox* m_hasExpiry = nullptr;
    QDateEdit* m_expiry = nullptr;
    QLineEdit* m_reminder = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_fileList = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
