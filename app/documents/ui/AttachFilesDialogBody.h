#pragma once

// The "Attach Files" dialog itself; showAttachFilesDialog opens it.

#include "documents/api/AttachFilesDialog.h"

#include <QDialog>
#include <QList>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class AttachDropZone;

// Where the files come from once the dialog closed without a drop.
enum class AttachFileSource { takePhoto, photos, pickFiles };

class AttachFilesDialogBody : public QDialog {
    Q_OBJECT
public:
    AttachFilesDialogBody(AttachFilesOptions options, QWidget* parent);

    // The naming and sharing chosen; the files are chosen after the dialog closed.
    AttachFilesResult choice() const;
    // The files of the drop that closed the dialog; empty when "Choose Files" closed it.
    const QList<PickedAttachmentFile>& droppedFiles() const { return m_dropped; }
    // The source chosen by the button that closed the dialog.
    AttachFileSource source() const { return m_source; }
    // Reads dropped files: the dialog closes with them, or shows why they were refused.
    void readDrop(const QList<QUrl>& urls);

private:
    void labelChoiceChanged();
    void follow();
    void showError(const QString& text);
    void growToFit();
    QString choiceValue() const;

    AttachFilesOptions m_options;
    QComboBox* m_choice = nullptr;
    QLabel* m_customTitle = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_share = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_takePhoto = nullptr;
    QPushButton* m_photos = nullptr;
    AttachFileSource m_source = AttachFileSource::pickFiles;
    AttachDropZone* m_dropZone = nullptr;
    bool m_reading = false;
    QList<PickedAttachmentFile> m_dropped;
};

} // namespace quorvane
