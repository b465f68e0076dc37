#pragma once

#include "core/shell/ExternalOpening.h"

#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

// QDesktopServices (xdg-open on Linux desktops) and a save dialog.
class DesktopSystemOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl& url) override;
    bool openUrl(const QUrl& url) override;
    Result openFile(const QString& localPath) override;
    // The chosen file is replaced only once the whole copy is written: a failed copy (a full disk,
    // an unwritable folder) leaves the file that was there and says so.
    QCoro::Task<> offerToSave(QWidget* context, const QString& localPath) override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* context, QString title, QString suggestedName) override;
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
