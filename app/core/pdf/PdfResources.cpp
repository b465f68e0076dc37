#include "core/pdf/PdfResources.h"

#include "core/backend/ServiceClient.h"
#include "core/runtime/SignalWait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

QStringList fontFolders()
{
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QDir exe(QCoreApplication::applicationDirPath());
        folders << exe.filePath(QStringLiteral("../assets/fonts")) << exe.filePath(QStringLiteral("../share/quorvane/assets/fonts"));
    }
    return folders;
}

QStringList fontFiles(const QStringList& names, const QStringList& systemCopies)
{
    QStringList files;
    for (const QString& folder : fontFolders()) {
        for (const QString& name : names)
            files << QDir(folder).filePath(name);
    }
    files << systemCopies;
    return files;
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

bool isFetchable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

bool isTrueTypeFontData(const QByteArray& bytes)
{
    if (bytes.size() < 12)
        return false;
    const QByteArrayView head(bytes.constData(), 4);
    return head == QByteArrayView("\x00\x01\x00\x00", 4) || head == "OTTO" || head == "true";
}

QFont PdfFont::at(double points, bool bold) const
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setKerning(true);
    // Text is measured before it is painted, so the two must agree to the fraction of a point.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Latin and Cyrillic need no shaping: without it "office" stays six letters in the PDF's text
    // layer (searchable and copyable) instead of "o" and an "ffi" ligature glyph.
    font.setStyleStrategy(QFont::PreferNoShaping);
    if (builtIn)
        font.setStyleHint(family == u"Helvetica" ? QFont::SansSerif : QFont::Serif);
    return font;
}

PdfResourceSettings PdfResourceSettings::defaults()
{
    PdfResourceSettings settings;
    settings.regularFontFiles = fontFiles({QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("Inter-Regular.otf")},
        {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
            QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf"),
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")});
    settings.boldFontFiles = fontFiles({QStringLiteral("NotoSans-Bold.ttf"), QStringLiteral("Inter-Bold.otf")},
        {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"),
            QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Bold.otf"),
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")});
    return settings;
}

struct PdfResources::ImageEntry {
    bool done = false;
    std::optional<QImage> image;
    std::unique_ptr<QObject> signal = std::make_unique<QObject>();
};

namespace {

// Fonts and pictures come from any address a document names: no base of their own, one attempt
// each (a failed load is asked again by the next document), redirects followed.
ServiceEndpoint downloadEndpoint(const PdfResourceSettings& settings)
{
    ServiceEndpoint endpoint;
    endpoint.deadline = settings.downloadTimeout;
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

} // namespace

PdfResources::PdfResources(PdfResourceSettings settings, Clock& clock)
    : m_settings(std::move(settings)), m_service(std::make_unique<ServiceClient>(downloadEndpoint(m_settings), clock))
{
}

PdfResources::~PdfResources() = default;

std::optional<QString> PdfResources::registerFont(const QByteArray& bytes)
{
    // Registered once per distinct file: the font database keeps every registration for good.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (const auto known = m_registeredFamilies.constFind(digest); known != m_registeredFamilies.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    m_registeredFamilies.insert(digest, families.first());
    return families.first();
}

QCoro::Task<std::optional<QByteArray>> PdfResources::download(QUrl url, qint64 maxBytes)
{
    if (!isFetchable(url))
        co_return std::nullopt;
    ServiceCall call;
    call.url = std::move(url);
    call.maxBodyBytes = maxBytes;
    std::optional<BackendResponse> answer;
    try {
        auto exchange = m_service->send(std::move(call));
        answer = co_await std::move(exchange);
    } catch (...) {
        // Too slow, too large or unreachable: the document goes without it.
        co_return std::nullopt;
    }
    if (answer->statusCode != 200 || answer->body.isEmpty() || answer->body.size() > maxBytes)
        co_return std::nullopt;
    co_return std::move(answer->body);
}

QCoro::Task<PdfFont> PdfResources::loadChain(QStringList files, QList<QUrl> downloads, bool bold)
{
    for (const QString& path : files) {
        const std::optional<QByteArray> bytes = readFile(path, m_settings.maxFontBytes);
        if (!bytes || !isTrueTypeFontData(*bytes))
            continue;
        if (const std::optional<QString> family = registerFont(*bytes))
            co_return PdfFont{*family, QFileInfo(path).fileName(), false};
    }
    for (const QUrl& url : downloads) {
        const std::optional<QByteArray> bytes = co_await download(url, m_settings.maxFontBytes);
        if (!bytes || !isTrueTypeFontData(*bytes))
            continue;
        if (const std::optional<QString> family = registerFont(*bytes))
            co_return PdfFont{*family, QStringLiteral("download"), false};
    }
    // The writer's built-in faces: the regular chain ends in Times-Roman, the bold one in
    // Helvetica, as a missing published bold font does.
    if (bold)
        co_return PdfFont{QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), true};
    co_return PdfFont{QStringLiteral("Times"), QStringLiteral("Times-Roman"), true};
}

QCoro::Task<PdfFont> PdfResources::loadPdfRegularFont()
{
    return loadChain(m_settings.regularFontFiles, m_settings.regularFontDownloads, false);
}

QCoro::Task<PdfFont> PdfResources::loadPdfBoldFont()
{
    // Bold files pass the same signature test as regular ones: a damaged bold file must not
    // break every document.
    return loadChain(m_settings.boldFontFiles, m_settings.boldFontDownloads, true);
}

bool PdfResources::hasCachedImage(const QString& address) const
{
    return m_images.contains(address);
}

QCoro::Task<void> PdfResources::runImageLoad(QString address, std::shared_ptr<ImageEntry> entry)
{
    std::optional<QImage> image;
    try {
        const std::optional<QByteArray> bytes = co_await download(QUrl(address), m_settings.maxImageBytes);
        if (bytes) {
            QImage decoded = QImage::fromData(*bytes);
            if (!decoded.isNull())
                image = std::move(decoded);
        }
    } catch (...) {
        image.reset();
    }
    entry->image = std::move(image);
    entry->done = true;
    if (!entry->image && m_images.value(address) == entry)
        m_images.remove(address);
    // Wakes the requests that joined this load while it ran.
    entry->signal->setObjectName(QStringLiteral("done"));
}

QCoro::Task<std::optional<QImage>> PdfResources::loadPdfImage(std::optional<QString> address)
{
    if (!address || address->isEmpty())
        co_return std::nullopt;
    std::shared_ptr<ImageEntry> entry = m_images.value(*address);
    if (!entry) {
        entry = std::make_shared<ImageEntry>();
        m_images.insert(*address, entry);
        auto load = runImageLoad(*address, entry);
        if (!entry->done) {
            co_await std::move(load);
        }
    } else if (!entry->done) {
        co_await nextSignal(entry->signal.get(), &QObject::objectNameChanged);
    }
    std::optional<QImage> image = entry->image;
    co_return image;
}

} // namespace quorvane
