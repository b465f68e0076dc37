#pragma once

// A read-only view of a PDF's pages, fitted to the width, one under the other, on white: the
// previews of the editors and of saved documents. It keeps the bytes it shows.

#include <QPdfView>

class QBuffer;
class QPdfDocument;

namespace quorvane {

class PdfPageView : public QPdfView {
    Q_OBJECT
public:
    explicit PdfPageView(QWidget* parent = nullptr);
    ~PdfPageView() override;

    // Shows these bytes in place of the previous document.
    void showPdf(const QByteArray& bytes);

private:
    QPdfDocument* m_document = nullptr;
    QBuffer* m_buffer = nullptr;
};

} // namespace quorvane
