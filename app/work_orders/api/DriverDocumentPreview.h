#pragma once

// What the driver-document preview reads and how it sizes: the document's stored place, checked
// before anything is downloaded, and the frame's size on wide and narrow windows. The download
// and the review content come from the driver-document features; until they exist their hooks
// find nothing.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include "core/runtime/TextPair.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace quorvane {

class DocumentLocation;

inline constexpr int kScanPageDpi = 110;
inline constexpr int kMaxScanPages = 20;

struct DriverDocument {
    QString displayName;
    QString bucket;
    QString path;
};

// The document's location when it is a company document bucket, a clean path and a path inside
// the company's own folder; FormatError "Unsupported document location" otherwise.
DocumentLocation driverDocumentLocation(const DriverDocument& document, const QString& companyId);

struct DriverDocumentHooks {
    // The stored bytes of a validated reference ("storage://bucket/path").
    std::function<QCoro::Task<QByteArray>(QString reference)> download = [](QString) -> QCoro::Task<QByteArray> {
        co_return QByteArray();
    };
    // When given, a failed load shows this text with a "Retry" button instead of the reason.
    std::optional<TextPair> failureText;
};

// A dialog of 1000 px by 90 % of the window on windows at least 600 px wide; the whole window
// otherwise.
QSize driverDocumentPreviewSize(const QSize& window, bool* fullScreen = nullptr);

// The frame a driver's scan is reviewed in: a dialog that shows the document's pages, with room
// for the review's notice above them and its decision below them; its close is refused while
// the review is busy.
class DriverDocumentFrame {
public:
    virtual ~DriverDocumentFrame() = default;
    virtual QDialog* dialog() = 0;
    // Loads and shows the pages.
    virtual QCoro::Task<void> load() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void addAbovePages(QWidget* widget) = 0;
    virtual void addFooter(QWidget* widget) = 0;
    // Called after each load with the pages shown (0 after a failure).
    virtual void setLoadFinished(std::function<void(int pageCount)> callback) = 0;
    virtual void fitTo(const QSize& window) = 0;
};

} // namespace quorvane
