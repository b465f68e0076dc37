#pragma once

// The "Review email" dialog of a finance document: recipient, subject, the message shown as the
// mail or edited as rich text, and the files to attach with the running size against the Gmail
// limits; and the small dialogs of the e-mail flows (the waiting dialog, the optimised files).

#ifndef Q_MOC_RUN
#include "core/format/RichTextHtml.h"
#include "finance/documents/DocumentEmail.h"
#endif

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class RichTextField;

// The labels of the e-mail dialogs: plain text always (names, subjects and addresses come from
// data), and the error line under a field, hidden while empty.
QLabel* emailPlainLabel(const QString& text, const QString& name, QWidget* parent, bool wrap = true);
QLabel* emailErrorLabel(const QString& name, QWidget* parent);
// The icon of an attached file by the ending of its lower-cased name: ".pdf" the PDF icon, an image
// ending (".png", ".jpg", ".jpeg", ".gif", ".webp") the image icon, anything else the file icon.
char16_t attachmentIconFor(const QString& fileName);
// Under an attachment's file name: its kind, then " · " and its size when it has one.
QString attachmentSubtitle(const QString& kindLabel, qint64 sizeBytes);

class DocumentEmailDialog : public QDialog {
    Q_OBJECT
public:
    DocumentEmailDialog(DocumentEmailRequest request, Language language, QWidget* parent);

    // Filled when the user sent; none after Cancel.
    std::optional<DocumentEmailResult> result() const { return m_result; }
    // The HTML that would go out now: the prepared mail until the message is edited.
    QString currentBodyHtml() const;
    bool edited() const { return m_edited; }
    void setEditing(bool editing);

protected:
    // Side by side from 700 wide, one column below.
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMessagePane(QVBoxLayout* pane);
    void buildAttachmentsPane(QVBoxLayout* pane);
    void refresh();
    void send();
    void messageChanged();

    DocumentEmailRequest m_request;
    Language m_language;
    QSet<QString> m_primaryIds;
    QSet<QString> m_supportingIds;
    bool m_optimise = false;
    bool m_edited = false;
    bool m_messageError = false;
    DeltaDocument m_initialDelta;
    std::optional<DocumentEmailResult> m_result;

    QBoxLayout* m_body = nullptr;
    QLineEdit* m_to = nullptr;
    QLabel* m_toError = nullptr;
    QLineEdit* m_subject = nullptr;
    QLabel* m_subjectError = nullptr;
    QToolButton* m_previewButton = nullptr;
    QToolButton* m_editButton = nullptr;
    QStackedWidget* m_messageStack = nullptr;
    QTextBrowser* m_preview = nullptr;
    RichTextField* m_editor = nullptr;
    QLabel* m_bodyError = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_estimate = nullptr;
    QLabel* m_warning = nullptr;
    QCheckBox* m_optimiseBox = nullptr;
    QCheckBox* m_primaryCategory = nullptr;
    QCheckBox* m_supportingCategory = nullptr;
    QCheckBox* m_workOrderCategory = nullptr;
    QPushButton* m_fitButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QHash<QString, QCheckBox*> m_primaryRows;
    QHash<QString, QCheckBox*> m_supportingRows;
    bool m_refreshing = false;
};

// Opened without a nested loop; a tap outside does not close it. None when cancelled.
QCoro::Task<std::optional<DocumentEmailResult>> showDocumentEmailDialog(QWidget* context, DocumentEmailRequest request);

// A waiting dialog with a spinner above `message` that a tap outside or Escape does not close; not
// awaited. With `onCancel` it has a Cancel button that calls it (the flow stops at its next
// check). The answer closes it (once).
std::function<void()> showEmailProgressDialog(QWidget* context, const QString& message,
    std::function<void()> onCancel = {});

// "Review optimized email files": true only for "Send Email".
QCoro::Task<bool> showOptimisedAttachmentsReview(QWidget* context, AttachmentPreparation preparation);

// The e-mail flows' view of a screen: `base`'s messages, these waiting dialogs, the dialogs above
// and the company-details check of the account's document session.
DocumentEmailSurface documentEmailSurface(QPointer<QWidget> screen, FinanceRowActionSurface base, ProviderContainer& account);
// The same over a screen's own floating messages.
DocumentEmailSurface documentEmailSurface(QPointer<QWidget> screen, ProviderContainer& account);

} // namespace quorvane
