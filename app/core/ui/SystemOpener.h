#pragma once

#include "core/runtime/TextPair.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

// What the application hands to the operating system: web links to the browser, local files to
// their default application. A seam, so tests never launch anything.
class SystemOpener {
public:
    struct Result {
        Result(bool succeeded = false, QString openerMessage = {}, std::optional<TextPair> own = std::nullopt)
            : success(succeeded), message(std::move(openerMessage)), ownMessage(own)
        {
        }

        bool success = false;
        QString message; // the opener's message when it failed
        // The opener's own failure, in both languages; when set it is shown in place of `message`.
        std::optional<TextPair> ownMessage;

        QString messageIn(Language language) const { return ownMessage ? ownMessage->pick(language) : message; }
    };

    virtual ~SystemOpener() = default;
    virtual bool canOpenUrl(const QUrl& url) = 0;
    // Opens the link outside the application (the system browser).
    virtual bool openUrl(const QUrl& url) = 0;
    virtual Result openFile(const QString& localPath) = 0;
    // Offers to save a file that is not opened directly (a type that could run code).
    virtual QCoro::Task<> offerToSave(QWidget* context, const QString& localPath) = 0;
};

// QDesktopServices (xdg-open on Linux desktops) and a save dialog.
class DesktopSystemOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl& url) override;
    bool openUrl(const QUrl& url) override;
    Result openFile(const QString& localPath) override;
    QCoro::Task<> offerToSave(QWidget* context, const QString& localPath) override;
};

// The download step of a stored document, supplied by the documents area: a local copy of the
// document (from its cache or freshly downloaded) and the cache generation that sign-out and
// company switches advance.
class DocumentFileSource {
public:
    virtual ~DocumentFileSource() = default;
    // The local path of the document at `storedAddress`; throws on failure.
    virtual QCoro::Task<QString> openDocumentFile(QString storedAddress, QString fallbackFileName) = 0;
    virtual std::uint64_t cacheGeneration() const = 0;
};

// Opens an http or https link in the system browser; anything else is refused with a message.
// False when it was not opened. Never throws.
QCoro::Task<bool> openExternalLink(QWidget* context, QString link, SystemOpener& opener);

// Fetches the stored document to a local file under the "Opening document..." indicator and opens
// it with the system's default application when its type is safe to open; other types are offered
// for saving. Failures are shown as a message; a result that arrives after the screen closed or the
// account changed is dropped silently. With `errorPrefix` a failure is said in the error colour
// with that prefix.
QCoro::Task<> openDocumentWithSystem(QWidget* context, QString storedAddress, DocumentFileSource& source,
                                     SystemOpener& opener, std::optional<TextPair> errorPrefix = std::nullopt);

// The public web map whose search page `openInMaps` falls back to (path "/maps/search/").
inline constexpr char defaultWebMapBase[] = "https://www.google.com";

// Opens a place in the system's maps application ("geo:" address), or else in a web map search
// opened outside the application. Coordinates win when both are given; with one missing the
// address text is used. Says "No address or coordinates provided", "Could not open the maps app"
// or "Failed to open maps: ..." (only while `context` lives) and answers false; never throws.
bool openInMaps(QWidget* context, SystemOpener& opener, std::optional<QString> address,
                std::optional<double> latitude, std::optional<double> longitude,
                const QString& webMapBase = QString::fromLatin1(defaultWebMapBase));

// A number as its shortest plain decimal text, a whole number with ".0" (42.0, 23.5).
QString plainNumberText(double value);

// Puts `text` on the clipboard and says "Copied to clipboard" (replacing a message on screen).
void copyTextToClipboard(QWidget* context, const QString& text);

} // namespace quorvane
