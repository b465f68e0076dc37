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
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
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
    };

    WorkOrderAttachDialog(Options options, QWidget* parent);

    // The naming and sharing chosen; the files are chosen after the dialog closed.
    PickedAttachments choice() const;
    void showError(const QString& text);

private:
    void labelChoiceChanged();
    void follow();

    Options m_options;
    QComboBox* m_choice = nullptr;
    QLabel* m_customTitle = nullptr;
    QLineEdit* m_custom = nullptr;
    QCheckBox* m_share = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_choose = nullptr;
};

// The dialog, then the system chooser in the mode's types and limit. None when cancelled, when
// nothing was chosen or when `context` went away; a refused file is said as "Error selecting
// files: <reason>" and gives none.
QCoro::Task<std::optional<PickedAttachments>> pickWorkOrderDocuments(QWidget* context, ProviderContainer& account,
    AttachmentChooser chooser, QString nameHint, QString targetLabel, QString title, bool allowCropReadyImages = false);

} // namespace quorvane
