#pragma once

// The live PDF preview card beside the invoice and debit-note editors: a header with the refresh
// button, a place for the editor's incomplete-details banner, and a body that shows the
// generating, error or empty view while no PDF is on show, and the read-only viewer otherwise.
// The views follow a PreviewPaneModel; the pane does not render.

#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace quorvane {

class PdfPageView;
class PreviewPaneModel;

// Which document the pane previews: it names the document in the empty view.
enum class PreviewPaneDocument { invoice, debitNote };

class InvoicePreviewPane : public QWidget {
    Q_OBJECT
public:
    // `refresh` runs for the Refresh and Retry buttons (the editor builds the request).
    InvoicePreviewPane(PreviewPaneModel& model, std::function<void()> refresh, QWidget* parent = nullptr,
        PreviewPaneDocument document = PreviewPaneDocument::invoice);
    ~InvoicePreviewPane() override;

    // The editor's banner goes between the header and the body.
    void setBanner(QWidget* banner);

private:
    void follow();

    PreviewPaneModel& m_model;
    std::function<void()> m_refresh;
    QStackedWidget* m_body = nullptr;
    QWidget* m_bannerSlot = nullptr;
    PdfPageView* m_viewer = nullptr;
};

} // namespace quorvane
