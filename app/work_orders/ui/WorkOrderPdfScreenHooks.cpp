/*
 * Carries out the screen's steps of saving with a PDF and hands them out as a shared pointer to
 * their interface. The screen and the progress dialog are held by QPointer, so either may be
 * destroyed while a coroutine waits. The account and the opener are plain references and must
 * outlive the object.
 */
#include "work_orders/ui/WorkOrderPdfScreenHooks.h"

#include "core/runtime/FutureProvider.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/shell/AppStrings.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderPdfStorage.h"

#include <QDialog>
#include <QPointer>

namespace quorvane {

namespace {

constexpr TextPair kSavingWithPdfNote{"Saving work order and generating PDF...", "Запазване на заявката и генериране на PDF..."};

class ScreenPdfSave : public WorkOrderPdfSaveScreen {
public:
    ScreenPdfSave(QWidget* screen, ProviderContainer& account, SystemOpener& opener, Language language)
        : m_screen(screen), m_account(account), m_opener(opener), m_language(language)
    {
    }

    QCoro::Task<WorkOrderPdfService> pdfService() override { return readFuture(m_account, workOrderPdfServiceProvider); }
    QCoro::Task<bool> openPdf(QString reference) override
    {
        StoredPdfOpening opening;
        QPointer<QWidget> guarded = m_screen;
        // Checks the screen at the moment of the call, since it may close while the PDF is being
        // fetched.
        opening.mounted = [guarded] { return !guarded.isNull(); };
        // Returns nullopt on success and otherwise the text to show. The opener is captured by
        // pointer and the language by value, so the callback does not reach back into this object.
        opening.openFile = [opener = &m_opener, language = m_language](const QString& path) -> std::optional<QString> {
            const SystemOpener::Result result = opener->openFile(path);
            if (result.success)
                return std::nullopt;
            return result.messageIn(language);
        };
        opening.showError = [guarded](const QString& text) { showErrorSnackMessage(guarded, text); };
        opening.bulgarian = m_language == Language::bulgarian;
        co_return co_await openStoredWorkOrderPdf(m_account.read(companyDocumentStorageProvider), reference, m_account.clock(), opening);
    }
    void showProgress() override
    {
        // If the screen is gone no dialog opens, m_progress stays null and closeProgress() has
        // nothing to close.
        if (m_screen)
            m_progress = showSavingWithPdfDialog(m_screen);
    }
    void closeProgress() override
    {
        if (m_progress)
            m_progress->close();
    }
    // Left out: the lists are not refreshed here; the saved record reaches them through the
    // editor's hand-over to the loaded lists.
    void refreshWorkOrderViews() override {}

private:
    QPointer<QWidget> m_screen;
    ProviderContainer& m_account;
    SystemOpener& m_opener;
    Language m_language;
    QPointer<QDialog> m_progress;
};

} // namespace

QDialog* showSavingWithPdfDialog(QWidget* context)
{
    return showBlockingProgressDialog(context, AppStrings::of(context)(kSavingWithPdfNote));
}

std::shared_ptr<WorkOrderPdfSaveScreen> workOrderPdfSaveScreen(QWidget* screen, ProviderContainer& account, SystemOpener& opener,
    Language language)
{
    return std::make_shared<ScreenPdfSave>(screen, account, opener, language);
}

} // namespace quorvane
