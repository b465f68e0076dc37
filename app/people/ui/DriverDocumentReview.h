#pragma once

// "Driver documents for review" of one work order and the review of one scan: the pages in the
// shared driver-document frame with approval, or a request for a new scan with a note of what to
// fix.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/DriverDocumentUploads.h"
#endif

#include <QFrame>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class DriverDocumentFrame;
class ProviderSubscription;

class DriverDocumentsReviewSection : public QWidget {
    Q_OBJECT
public:
    DriverDocumentsReviewSection(PageContext context, QString tripId, QWidget* parent = nullptr);
    ~DriverDocumentsReviewSection() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* row(const DriverDocumentUpload& upload, QWidget* parent);

    PageContext m_context;
    QString m_tripId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_layout;
    bool m_rebuildPending = false;
};

// The action panel under the pages: approval, or rejection with its note.
class DriverDocumentReviewPanel : public QFrame {
    Q_OBJECT
public:
    DriverDocumentReviewPanel(DriverDocumentUpload upload, DriverDocumentsRepository& repository,
        DriverDocumentFrame* frame);
    ~DriverDocumentReviewPanel() override;

    void setPageCount(int pages);
    bool submitting() const { return m_submitting; }
    // Approves (true) or asks for a new scan with the note (false).
    QCoro::Task<void> submit(bool approve);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    DriverDocumentUpload m_upload;
    DriverDocumentsRepository& m_repository;
    DriverDocumentFrame* m_frame;
    int m_pages = 0;
    bool m_rejecting = false;
    bool m_submitting = false;
    std::optional<TextPair> m_error;
    QLabel* m_errorLabel;
    QWidget* m_noteBox;
    QLabel* m_noteLabel;
    QPlainTextEdit* m_note;
    QPushButton* m_switch;
    QPushButton* m_submit;
};

// Opens the review of `upload` as a modal dialog (a tap outside does not close it); after a
// successful review the section's list and the work orders reload.
QCoro::Task<void> openDriverDocumentReview(QWidget* context, PageContext people, QString tripId,
    DriverDocumentUpload upload);

} // namespace quorvane
