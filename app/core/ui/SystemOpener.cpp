/*
 * Passes links, documents and map positions to the desktop's applications and copies text to the
 * clipboard, reporting problems as short messages on the calling widget. DesktopSystemOpener does
 * the actual opening, while the free functions take a SystemOpener reference, decide what may be
 * opened and choose the wording. Functions that wait keep the widget in a QPointer and check it
 * again before using it, since the screen can close meanwhile.
 */
#include "core/ui/SystemOpener.h"

#include "core/runtime/FailureText.h"
#include "core/format/DocumentFileNames.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/util/PrivateFiles.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QProcess>

#include <cmath>

namespace quorvane {

namespace {
namespace systemOpenerTexts {
constexpr TextPair linkFailed{"Could not open the link", "Връзката не може да се отвори"};
constexpr TextPair linkError{"Failed to open the link: ", "Връзката не може да се отвори: "};
constexpr TextPair linkRefused{"Only web links (http or https) can be opened.",
                                      "Могат да се отварят само уеб връзки (http или https)."};
constexpr TextPair unsafeType{"This file type is not opened automatically. Save it and open it yourself.",
                                     "Този тип файл не се отваря автоматично. Запазете го и го отворете сами."};
// This and the next text start in lower case because they are shown after a prefix that ends in a
// colon.
constexpr TextPair fileNotFound{"file not found", "файлът не е намерен"};
constexpr TextPair noApplication{"no application opens this file", "няма приложение, което да отваря този файл"};
constexpr TextPair copied{"Copied to clipboard", "Копирано в клипборда"};
constexpr TextPair saveTitle{"Save document", "Запази документа"};
constexpr TextPair saveFailed{"The file could not be saved; the file that was there is unchanged: ",
                              "Файлът не може да се запише; файлът, който беше там, е непроменен: "};
constexpr TextPair mapsNothing{"No address or coordinates provided", "Не са предоставени адрес или координати"};
constexpr TextPair mapsFailed{"Could not open the maps app", "Приложението за карти не може да се отвори"};
constexpr TextPair mapsError{"Failed to open maps: ", "Картите не могат да се отворят: "};
} // namespace systemOpenerTexts

} // namespace

// Web and file addresses pass on their scheme alone; whether a file exists is not looked at here.
bool DesktopSystemOpener::canOpenUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"file")
        return true;
#if defined(Q_OS_LINUX)
    // xdg-open starts for any address and fails later on its own, so an address such as "geo:"
    // counts as openable only when the desktop names an application for its scheme.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // Blocks the calling thread for up to 2 seconds. It also returns false when xdg-mime cannot be
    // started, so a desktop without that tool counts as having no application for the scheme.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    // A clean exit is not enough: empty output means that no application is registered.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

bool DesktopSystemOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// Checks existence first so that a missing file and a missing application give different reasons.
// The reason is a TextPair, put into the user's language only when it is shown.
SystemOpener::Result DesktopSystemOpener::openFile(const QString& localPath)
{
    if (!QFileInfo::exists(localPath))
        return {false, {}, systemOpenerTexts::fileNotFound};
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(localPath)))
        return {true, {}};
    return {false, {}, systemOpenerTexts::noApplication};
}

QCoro::Task<std::optional<QString>> DesktopSystemOpener::chooseSavePath(QWidget* context, QString title,
                                                                         QString suggestedName)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so the guard is tested before the selection is read.
    // Cancelling, a vanished dialog and an empty selection all give nullopt.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().first();
}

// `localPath` is a reference read again after the dialog closes, so the caller has to keep the
// string alive until the task ends, as openDocumentWithSystem() does by awaiting it.
QCoro::Task<> DesktopSystemOpener::offerToSave(QWidget* context, const QString& localPath)
{
    QPointer<QWidget> screen(context);
    const AppStrings& strings = AppStrings::of(context);
    auto choosing = chooseSavePath(context, strings(systemOpenerTexts::saveTitle), QFileInfo(localPath).fileName());
    const std::optional<QString> target = co_await std::move(choosing);
    if (!target)
        co_return;
    // The copy stands first in the condition, so it is made even if the screen has closed
    // meanwhile; only the error message needs the screen. Success is silent.
    if (replaceFileWithCopy(localPath, *target) != FileWriteFailure::none && screen)
        showErrorSnackMessage(screen, strings(systemOpenerTexts::saveFailed) + QFileInfo(*target).fileName());
}

// The allow-list check runs before the opener sees the link. False covers a refused link, no
// application, an exception and an opener that reports failure.
QCoro::Task<bool> openExternalLink(QWidget* context, QString link, SystemOpener& opener)
{
    QPointer<QWidget> screen(context);
    const AppStrings& strings = AppStrings::of(context);
    if (!isAllowedExternalLink(link)) {
        showFloatingSnackMessage(screen, strings(systemOpenerTexts::linkRefused));
        co_return false;
    }
    const QUrl url(link.trimmed());
    try {
        if (!opener.canOpenUrl(url)) {
            showFloatingSnackMessage(screen, strings(systemOpenerTexts::linkFailed));
            co_return false;
        }
        co_return opener.openUrl(url);
    } catch (const std::exception& e) {
        showFloatingSnackMessage(screen, strings(systemOpenerTexts::linkError) + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<> openDocumentWithSystem(QWidget* context, QString storedAddress, DocumentFileSource& source,
                                     SystemOpener& opener, std::optional<TextPair> errorPrefix)
{
    QPointer<QWidget> screen(context);
    const AppStrings& strings = AppStrings::of(context);
    // Taken before the wait, to be compared afterwards: if the cache generation changes while the
    // document is being fetched, the result is outdated and is dropped.
    const std::uint64_t generation = source.cacheGeneration();
    const AsyncGuard::Ticket sourceAlive = source.lifetime();
    QPointer<QDialog> indicator = showOpeningDocumentIndicator(context);
    const auto closeIndicator = [&indicator] {
        if (indicator)
            indicator->done(QDialog::Accepted);
    };

    QString localPath;
    // Holding the exception lets success and failure share the same check and the same closing of
    // the indicator below.
    std::exception_ptr failure;
    try {
        localPath = co_await source.openDocumentFile(storedAddress, QStringLiteral("document"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The order is needed: `source` is a plain reference, so its generation may be read only once
    // sourceAlive has shown that it still exists.
    const bool current = screen && sourceAlive && source.cacheGeneration() == generation;
    closeIndicator();
    // A failure that is no longer current ends silently. Otherwise `errorPrefix` chooses the form:
    // with it an error message that starts with that text, without it an ordinary message with the
    // common text.
    if (failure) {
        if (current && errorPrefix)
            showErrorSnackMessage(screen, strings(*errorPrefix) + failureText(failure, u"unknown error"));
        else if (current)
            showSnackMessage(screen, strings(commonTexts::errorOpeningDocument) + failureText(failure, u"unknown error"));
        co_return;
    }
    if (!current)
        co_return;

    // Judged by the extension of the fetched file's name. A type that does not pass is never given
    // to openFile(); the user is told why and offered a copy to save instead.
    if (!isSafeToOpenWithSystem(documentExtension(documentFileName(localPath)))) {
        showSnackMessage(screen, strings(systemOpenerTexts::unsafeType));
        co_await opener.offerToSave(screen, localPath);
        co_return;
    }
    SystemOpener::Result result;
    try {
        result = opener.openFile(localPath);
    } catch (const std::exception& e) {
        // An exception's text goes into the plain text field, unlike openFile()'s own reasons,
        // which are text pairs.
        result = {false, QString::fromUtf8(e.what())};
    }
    const bool stillCurrent = screen && sourceAlive && source.cacheGeneration() == generation;
    if (!result.success && stillCurrent && errorPrefix)
        showErrorSnackMessage(screen, strings(*errorPrefix) + result.messageIn(strings.language()));
    else if (!result.success && stillCurrent)
        showSnackMessage(screen, strings(commonTexts::errorOpeningDocument) + result.messageIn(strings.language()));
}

// Writes a number without exponent and with at least one decimal: 42 becomes "42.0", 23.3219 stays
// as it is, and 0.00001 does not turn into "1e-05". QString::number() uses a point in every
// locale, so the comma between two coordinates stays unambiguous. Infinity and NaN get no suffix.
QString plainNumberText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

bool openInMaps(QWidget* context, SystemOpener& opener, std::optional<QString> address,
                std::optional<double> latitude, std::optional<double> longitude, const QString& webMapBase)
{
    QPointer<QWidget> screen(context);
    const AppStrings& strings = AppStrings::of(context);
    try {
        // Coordinates win over the address, but only as a pair; with just one of them the address
        // is used.
        const bool hasPosition = latitude && longitude;
        QString query;
        QByteArray geo;
        if (hasPosition) {
            query = plainNumberText(*latitude) + u',' + plainNumberText(*longitude);
            // The position appears twice: 42.5 and 23 give "geo:42.5,23.0?q=42.5,23.0".
            geo = "geo:" + query.toLatin1() + "?q=" + query.toLatin1();
        } else {
            if (!address || address->isEmpty()) {
                showFloatingSnackMessage(screen, strings(systemOpenerTexts::mapsNothing));
                return false;
            }
            query = *address;
            // Without a position the point is 0,0 and the place is carried by the query: "Main St
            // 5" gives "geo:0,0?q=Main%20St%205".
            geo = "geo:0,0?q=" + QUrl::toPercentEncoding(*address);
        }
        const QUrl geoUrl = QUrl::fromEncoded(geo, QUrl::StrictMode);
        // Once an application for geo addresses is reported, its result is final; the web map is
        // tried only when there is none.
        if (opener.canOpenUrl(geoUrl))
            return opener.openUrl(geoUrl);

        // The place text goes only into the query value, encoded: it cannot change the host.
        QUrl web(webMapBase);
        // Replaces any path in `webMapBase`, which therefore supplies just the scheme and host.
        web.setPath(QStringLiteral("/maps/search/"));
        // Encoding keeps the text within one parameter: "A&B" becomes "A%26B" and does not start a
        // second one.
        web.setQuery(QByteArray("api=1&query=") + QUrl::toPercentEncoding(query), QUrl::StrictMode);
        if (web.scheme() == u"https" && web.isValid() && opener.canOpenUrl(web))
            return opener.openUrl(web);
        showFloatingSnackMessage(screen, strings(systemOpenerTexts::mapsFailed));
        return false;
    } catch (const std::exception& e) {
        showFloatingSnackMessage(screen, strings(systemOpenerTexts::mapsError) + QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        showFloatingSnackMessage(screen, strings(systemOpenerTexts::mapsError) + QStringLiteral("unknown error"));
        return false;
    }
}

void copyTextToClipboard(QWidget* context, const QString& text)
{
    // The copy is made even without a widget; `context` is needed only to find where to show the
    // confirmation.
    QGuiApplication::clipboard()->setText(text);
    if (!context)
        return;
    if (MessageHost* host = MessageHost::of(context)) {
        host->dismissCurrent();
        host->showMessage(AppStrings::of(context)(systemOpenerTexts::copied));
    }
}

} // namespace quorvane
