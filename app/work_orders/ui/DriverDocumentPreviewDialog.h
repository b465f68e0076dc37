#pragma once

// The frame in which a driver's uploaded PDF is shown page by page for review: the pages are
// downloaded from the validated location and rendered off the event loop (110 dpi, at most 20
// pages), the close button is refused while a decision is being saved.

#include "work_orders/api/DriverDocumentPreview.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

// The pages of a PDF as images, rendered on a thread of its own. FormatError "Too many scan pages"
// beyond `maxPages`, "The document could not be read." when it is not a PDF.
QCoro::Task<QList<QImage>> renderScanPages(QByteArray pdf, int dpi = kScanPageDpi, int maxPages = kMaxScanPages);

// The people area reviews drivers' scans in this frame (PeopleExtensions::driverDocumentFrame).
class DriverDocumentPreviewDialog : public QDialog, public DriverDocumentFrame {
public:
    DriverDocumentPreviewDialog(DriverDocument document, QString companyId, DriverDocumentHooks hooks,
        QWidget* parent = nullptr);
    ~DriverDocumentPreviewDialog() override;

    QDialog* dialog() override { return this; }
    // Loads and shows the pages; the review content calls it again for a retry.
    QCoro::Task<void> load() override;
    void setBusy(bool busy) override;
    static constexpr int kMaxPageWidth = 720;
    static constexpr double kMaxZoom = 4;
    static constexpr double kZoomStep = 0.5;
    // 1 (pages at most 720 px wide) to 4.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Content of the review around the pages: above them (a notice) and below them, after a line.
    void addAbovePages(QWidget* widget) override;
    void addFooter(QWidget* widget) override;
    // Called after each load with the pages shown (0 after a failure).
    void setLoadFinished(std::function<void(int pageCount)> callback) override { m_loadFinished = std::move(callback); }
    bool busy() const { return m_busy; }
    int pageCount() const { return m_pageCount; }
    // Sizes the dialog for its window.
    void fitTo(const QSize& window) override;

    // Escape and the window's close are refused while busy.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showMessage(const QString& text);
    void retranslate();

    DriverDocument m_document;
    QString m_companyId;
    DriverDocumentHooks m_hooks;
    bool m_busy = false;
    double m_zoom = 1;
    int m_pageCount = 0;
    QPushButton* m_close = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_pages = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_retry = nullptr;
    QVBoxLayout* m_layout = nullptr;
    std::function<void(int)> m_loadFinished;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
