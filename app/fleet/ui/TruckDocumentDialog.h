#pragma once

#ifndef Q_MOC_RUN
#include "fleet/logic/TruckDocuments.h"
#endif

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
struct TextPair;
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
    // What the date picker sets; none removes the date (and hides the reminder).
    void setExpiryDate(std::optional<QDate> date);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets a text now and again whenever the language changes.
    void text(std::function<void(const AppStrings&)> set);
    // A label whose text is the pair's, in the language of the moment.
    void textOf(QLabel* label, const TextPair& pair);
    QLabel* captionFor(QWidget* parent, const TextPair& pair);
    // The form's parts: the kind, its custom name and the title; the expiry with its reminder;
    // the notes, the files and the saving state.
    void addKindAndTitleFields(QVBoxLayout* form, QWidget* body);
    void addExpiryFields(QVBoxLayout* form, QWidget* body);
    void addNotesAndFiles(QVBoxLayout* form, QWidget* body);
    QCoro::Task<void> chooseExpiryDate();
    void updateFiles();
    void updateKind();
    void updateExpiry();
    void applyColours();
    void setSaving(bool saving);
    // The vehicle's plate as the attach dialog names it; empty while the fleet list is not read.
    QString truckPlate() const;

    ProviderContainer& m_account;
    QString m_truckId;
    std::optional<TruckDocument> m_document;
    QList<PickedDocumentFile> m_files;
    // The number of files the current add began with, kept while a retry saves what is left.
    int m_batchSize = 0;
    std::optional<QDate> m_expiryDate;
    bool m_saving = false;
    std::vector<std::function<void(const AppStrings&)>> m_texts;

    QComboBox* m_kind = nullptr;
    QWidget* m_customRow = nullptr;
    QLineEdit* m_customName = nullptr;
    QLabel* m_customNameError = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleError = nullptr;
    QPushButton* m_expiry = nullptr;
    QToolButton* m_expiryAction = nullptr;
    QWidget* m_reminderRow = nullptr;
    QLineEdit* m_reminder = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_fileTiles = nullptr;
    QVBoxLayout* m_fileTilesLayout = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_titleIcon = nullptr;
    QLabel* m_reminderHelp = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the dialog over `context` (adding when `document` is none); true after a successful save,
// none when it was closed without one.
QCoro::Task<std::optional<bool>> showTruckDocumentDialog(QWidget* context, ProviderContainer& account, QString truckId,
    std::optional<TruckDocument> document = std::nullopt, std::optional<QString> initialCustomName = std::nullopt);

} // namespace quorvane
