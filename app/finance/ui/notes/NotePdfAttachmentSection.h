#pragma once

// A note's PDF: the attachment section and the dialog that previews the saved PDF.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace quorvane {

class PdfPageView;

// "Attachments" with the note's stored PDF as a tile that opens it; no space at all without one.
class NotePdfAttachmentSection : public QWidget {
    Q_OBJECT
public:
    NotePdfAttachmentSection(const std::optional<QString>& fileUrl, const QString& number, const QString& title,
        std::function<void(const QString& fileUrl)> open, QWidget* parent = nullptr);
};

// "Preview saved PDF": the pages of bytes the caller rendered, with nothing to print or share.
class SavedPdfPreviewDialog : public QDialog {
    Q_OBJECT
public:
    SavedPdfPreviewDialog(const QByteArray& pdf, QWidget* parent);
    int pageCount() const;

private:
    PdfPageView* m_view = nullptr;
};

} // namespace quorvane
