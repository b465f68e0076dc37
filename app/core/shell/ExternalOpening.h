#pragma once

// The seams through which the application hands things to the operating system, without widgets:
// screens open through them (core/ui/SystemOpener.h has the desktop's implementation and the
// actions over them), and logic that fetches or names documents fills them.

#include "core/runtime/AsyncGuard.h"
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
    // Asks where to save a file (a save dialog titled `title` with `suggestedName` chosen); none
    // when the user cancels. An opener without a dialog chooses nothing.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* context, QString title, QString suggestedName)
    {
        Q_UNUSED(context);
        Q_UNUSED(title);
        Q_UNUSED(suggestedName);
        co_return std::nullopt;
    }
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

    // Valid while the source lives: it may end (with its account or its screen) while a document
    // is fetched, and is asked nothing afterwards once this expired.
    AsyncGuard::Ticket lifetime() const { return m_lifetime.ticket(); }

private:
    AsyncGuard m_lifetime;
};

} // namespace quorvane
