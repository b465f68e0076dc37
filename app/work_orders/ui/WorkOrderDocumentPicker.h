#pragma once

// Choosing the documents to attach to work orders: the naming (a document type, a name the
// company saved before, the file's own name or a new one), whether the recipients of the tracking
// link see them, and the files themselves, checked for type and size before anything is read.
// The bulk action takes documents only (10 MB each); one work order also takes photos and scans
// that are cropped into a PDF (50 MB each).

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"
#include "work_orders/documents/AttachmentNames.h"

#include <QDialog>
#include <QFrame>
#include <QUrl>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ProviderContainer;

inline constexpr qint64 kUnchangedDocumentMaxBytes = 10'485'760;
inline constexpr qint64 kCropReadyImageMaxBytes = 52'428'800;

// One chosen file; its content is read only when it is uploaded.
struct PickedWorkOrderFile {
    QString path;
    QString name;
    qint64 size = 0;
};

struct PickedAttachments {
    QList<PickedWorkOrderFile> files;
    std::optional<QString> label;
    std::optional<QString> labelKey;
    bool sharedExternally = false;

    QStringList paths() const;
};

struct WorkOrderPickMode {
    QStringList extensions;
    qint64 maxBytes = kUnchangedDocumentMaxBytes;
};
WorkOrderPickMode workOrderPickMode(bool allowCropReadyImages);

// The four document types in their fixed order, then one choice per saved name.
QList<DocumentNameOption> attachmentLabelOptions(Language language, const QStringList& savedNames);

// The chosen paths as picked files. ArgumentError "<name> exceeds the <n> MB limit." for a file
// above the mode's limit, "<name> is not a supported file type." for another extension.
QList<PickedWorkOrderFile> checkPickedFiles(const QStringList& paths, const WorkOrderPickMode& mode);
// Files dragged onto the dialog, read the same way: folders and other non-files are left out;
// ArgumentError "No files were dropped." when none is left, "<name> is not a supported format."
// for another extension, "<name> exceeds the <n> MB limit." above the mode's limit.
QList<PickedWorkOrderFile> checkDroppedFiles(const QList<QUrl>& urls, const WorkOrderPickMode& mode);

// The dialog's area for files dragged from the desktop: a drop reads them and closes the dialog.
class WorkOrderAttachDropZone : public QFrame {
    Q_OBJECT
public:
    explicit WorkOrderAttachDropZone(QWidget* parent);
    bool dragging() const { return m_dragging; }
    void setReading(bool reading);
    // Called with the dropped addresses once a drop ended.
    std::function<void(QList<QUrl>)> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setDragging(bool dragging);
    void restyle();

    bool m_dragging = false;
    bool m_reading = false;
    QLabel* m_icon = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_text = nullptr;
};

class WorkOrderAttachDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString targetLabel;
        QString nameHint;
        QList<DocumentNameOption> labelOptions;
        // None: the default list of supported formats.
        std::optional<QString> supportedFormats;
        // The types and limit that dropped files are read against.
        WorkOrderPickMode mode;
    };

    WorkOrderAttachDialog(Options options, QWidget* parent);

    // The naming and sharing chosen; the files are chosen after the dialog closed.
    PickedAttachments choice() const;
    void showError(const QString& text);
    // The files of the drop that closed the dialog; empty when "Choose Files" closed it.
    const QList<PickedWorkOrderFile>& droppedFiles() const { return m_dropped; }

private:
    void labelChoiceChanged();
    void follow();
    void readDrop(const QList<QUrl>& urls);

    Options m_options;
    QComboBox* m_choice = nullptr;
    QLabel* m_customTitle = nullptr;
    QLineEdit* m_custom = nullptr;
    QCheckBox* m_share = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_choose = nullptr;
    WorkOrderAttachDropZone* m_dropZone = nullptr;
    bool m_reading = false;
    QList<PickedWorkOrderFile> m_dropped;
};

// The dialog, then the system chooser in the mode's types and limit. None when cancelled, when
// nothing was chosen or when `context` went away; a refused file is said as "Error selecting
// files: <reason>" and gives none.
QCoro::Task<std::optional<PickedAttachments>> pickWorkOrderDocuments(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, QString nameHint, QString targetLabel, QString title, bool allowCropReadyImages = false);

} // namespace quorvane
