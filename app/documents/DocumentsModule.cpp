#include "documents/DocumentsModule.h"

#include "core/runtime/Clock.h"
#include "core/shell/AppModules.h"
#include "core/shell/NavigationEntries.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/shell/ShellProviders.h"
#include "core/util/SofiaTime.h"
#include "documents/scan/HeicConversion.h"
#include "documents/ui/CmrScanScreen.h"
#include "work_orders/api/WorkOrderFollowUps.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

// The platform's chooser of the photos to scan is titled in the platform's words, not translated.
QString cmrImagesChooserTitle()
{
    return QStringLiteral("Choose CMR images");
}

// The attach screen's dialog: Escape and the window's close button go back only while the screen
// may be left (not while its PDF is made or attached).
class ScanScreenDialog : public QDialog {
public:
    using QDialog::QDialog;
    QPointer<CmrScanScreen> screen;

    void reject() override
    {
        if (screen && !screen->canLeave())
            return;
        QDialog::reject();
    }
};

// The save dialog of the scan's PDF: only .pdf files, the suggested name preselected.
QCoro::Task<std::optional<QString>> choosePdfSavePath(QPointer<QWidget> context, QString title, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowTitle(title);
    dialog->setNameFilter(QStringLiteral("*.pdf"));
    dialog->selectFile(suggestedName);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

// The scan screen in attach mode over the whole window, closed once attached or cancelled.
class ScanScreenPhotoScanner : public WorkOrderPhotoScanner {
public:
    explicit ScanScreenPhotoScanner(HeicToPngConverter heicToPng) : m_heicToPng(std::move(heicToPng)) {}

    QCoro::Task<bool> cropAndAttach(QWidget* context, QStringList images, QStringList documents, QString pdfFileName,
        std::function<QCoro::Task<bool>(QStringList files)> upload) const override
    {
        if (!context || !upload)
            co_return false;
        QWidget* window = context->window();
        auto* dialog = new ScanScreenDialog(window);
        dialog->setObjectName(QStringLiteral("cropAndAttachScreen"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->resize(window->size());
        auto attached = std::make_shared<bool>(false);
        CmrScanScreenOptions options;
        options.attachTarget = CmrScanAttachTarget{std::move(images), std::move(documents),
            pdfFileName.isEmpty() ? QStringLiteral("Document.pdf") : std::move(pdfFileName), std::move(upload)};
        options.chooseImages = systemAttachmentChooser(cmrImagesChooserTitle());
        options.heicToPng = m_heicToPng;
        auto* screen = new CmrScanScreen(std::move(options), dialog);
        QObject::connect(screen, &CmrScanScreen::finished, dialog, [dialog, attached](bool done) {
            *attached = done;
            done ? dialog->accept() : dialog->reject();
        });
        dialog->screen = screen;
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        QCoro::Task<int> showing = openAndAwait(dialog);
        const int code = co_await showing;
        co_return code == QDialog::Accepted && *attached;
    }

private:
    HeicToPngConverter m_heicToPng;
};

} // namespace

std::shared_ptr<WorkOrderPhotoScanner> makeScanScreenPhotoScanner(BinaryMessenger* platformMessenger)
{
    return std::make_shared<ScanScreenPhotoScanner>(heicConverterOverChannel(platformMessenger));
}

void registerDocumentsModule(AppModules& modules)
{
    modules.addRoute(pageRoute(QStringLiteral("/cmr-crop"), QStringLiteral("cmrCrop"), RouteAccess::signedIn));
    modules.addPage(QStringLiteral("/cmr-crop"), [](const PageContext& context, const RouterState&) -> QWidget* {
        if (!context.account)
            return nullptr;
        CmrScanScreenOptions options;
        options.chooseImages = context.chooser ? context.chooser : systemAttachmentChooser(cmrImagesChooserTitle());
        options.router = context.router;
        options.heicToPng = heicConverterOverChannel(context.app ? context.app->read(platformMessengerProvider).messenger : nullptr);
        Clock* clock = context.clock;
        options.localNow = [clock] { return clock ? sofiaWallDateTime(clock->now()) : QDateTime(); };
        options.choosePdfPath = [](QWidget* screen, QString title, QString suggested) {
            return choosePdfSavePath(screen, std::move(title), std::move(suggested));
        };
        return new CmrScanScreen(std::move(options), nullptr);
    }, AppModules::PageFrame::navigation);
    // The scanner stands on its own too: photos of a paper document to one cropped PDF, saved
    // where the user chooses. A work order's photo attachments reach it with their target.
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::side, 90, {"sideNavCmrCrop", {"Scan to PDF", "Сканиране в PDF"},
        materialIcon::pictureAsPdf, materialIcon::pictureAsPdf, QStringLiteral("/cmr-crop")});
    navigation.add(NavigationPlace::more, 45, {"moreMenuCmrCrop", {"Scan to PDF", "Сканиране в PDF"},
        materialIcon::pictureAsPdf, materialIcon::pictureAsPdf, QStringLiteral("/cmr-crop")});
    navigation.selectTabFor(QStringLiteral("/cmr-crop"), "navTabMore");
    // Photos attached to one work order are cropped into one PDF first.
    modules.implement(workOrderPhotoScannerPoint, [](Ref& ref) { return makeScanScreenPhotoScanner(ref.read(platformMessengerProvider).messenger); });
}

} // namespace quorvane
