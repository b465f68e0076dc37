#pragma once

// Fonts and pictures for the documents the application writes (work orders, driver
// instructions, invoices, payslips). Each loader walks a fixed chain of sources and never fails:
// a font always comes back, a picture or nothing. Pictures are loaded once per address while the
// resources live; a failed load is forgotten so that the next request tries again.

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class ServiceClient;

// Whether the bytes can be a TrueType or OpenType font: at least 12 bytes starting with
// 00 01 00 00, "OTTO" or "true".
bool isTrueTypeFontData(const QByteArray& bytes);

// A font the PDF writer draws with: a family registered from font bytes, or a built-in face.
struct PdfFont {
    QString family;
    // Which source gave it ("NotoSans-Regular.ttf", "download", "Times-Roman", ...), for tests.
    QString source;
    bool builtIn = false;

    // The font at `points` (on a 72 dpi device a point is one unit), bold weight when asked.
    QFont at(double points, bool bold = false) const;
};

struct PdfResourceSettings {
    // The font files, tried in this order; missing or damaged files are skipped.
    QStringList regularFontFiles;
    QStringList boldFontFiles;
    // Downloads tried after the files (only when every file failed); empty addresses are skipped.
    QList<QUrl> regularFontDownloads;
    QList<QUrl> boldFontDownloads;
    // Pictures larger than this, or slower than the time limit, are left out.
    qint64 maxImageBytes = 8 * 1024 * 1024;
    qint64 maxFontBytes = 16 * 1024 * 1024;
    std::chrono::milliseconds downloadTimeout{15000};

    // The files in assets/fonts of the checkout or installation when present, else the copies the
    // Debian packages fonts-noto-core and fonts-inter install.
    static PdfResourceSettings defaults();
};

class PdfResources {
public:
    // Downloads end by the settings' time limit on `clock`, which must outlive the resources.
    PdfResources(PdfResourceSettings settings, Clock& clock);
    ~PdfResources();
    PdfResources(const PdfResources&) = delete;
    PdfResources& operator=(const PdfResources&) = delete;

    QCoro::Task<PdfFont> loadPdfRegularFont();
    QCoro::Task<PdfFont> loadPdfBoldFont();
    // Only http and https addresses are fetched; a missing or empty address gives nothing at once.
    QCoro::Task<std::optional<QImage>> loadPdfImage(std::optional<QString> address);

    bool hasCachedImage(const QString& address) const;
    const PdfResourceSettings& settings() const { return m_settings; }

private:
    struct ImageEntry;
    QCoro::Task<PdfFont> loadChain(QStringList files, QList<QUrl> downloads, bool bold);
    QCoro::Task<std::optional<QByteArray>> download(QUrl url, qint64 maxBytes);
    QCoro::Task<void> runImageLoad(QString address, std::shared_ptr<ImageEntry> entry);
    std::optional<QString> registerFont(const QByteArray& bytes);

    PdfResourceSettings m_settings;
    std::unique_ptr<ServiceClient> m_service;
    QHash<QString, std::shared_ptr<ImageEntry>> m_images;
    QHash<QByteArray, QString> m_registeredFamilies;
};

} // namespace quorvane
