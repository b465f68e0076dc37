// The note editor page's print and PDF runs: the page as a run sees it (its progress dialog,
// messages and the company-details question) and the stored PDF opened from it.

#include "finance/ui/notes/NoteEditorPage.h"

#include "core/shell/CommonTexts.h"
#include "finance/logic/CompanyDetailsCheck.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/notes/NoteEditorPageParts.h"

#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The incomplete-details question of a note's PDF, asked over its page; the company settings are
// not opened from a note: Edit details shows the editor hint.
class NotePageCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    NotePageCompanyDetailsCheck(QPointer<NoteEditorPage> page, std::shared_ptr<NotePdfAccountServices> account,
        Language language)
        : m_page(std::move(page)), m_account(std::move(account)), m_language(language)
    {
    }

    bool mounted() override { return m_page && !m_page->isClosed(); }
    quint64 sessionGeneration() override { return m_account->sessionGeneration(); }
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) override
    {
        return showCompanyDetailsDialog(m_page, std::move(documents));
    }
    QCoro::Task<bool> openCompanySettings() override { co_return false; }
    void showMessage(QString message) override
    {
        if (m_page)
            m_page->showSnack(NoteSnackKind::error, message);
    }
    Language language() override { return m_language; }

private:
    QPointer<NoteEditorPage> m_page;
    std::shared_ptr<NotePdfAccountServices> m_account;
    Language m_language;
};

// The page as a PDF run sees it: its progress dialog, messages, stored PDF and details question,
// in the language it had when the run began; nothing once it is gone or closed.
class PageNotePdfScreen final : public NotePdfScreen {
public:
    PageNotePdfScreen(NoteEditorPage* page, std::shared_ptr<NotePdfAccountServices> account, Language language,
        std::shared_ptr<LoadingDialogHandle>& progress)
        : m_page(page), m_account(std::move(account)), m_language(language), m_progress(progress)
    {
    }

    bool isShown() override { return m_page && !m_page->isClosed(); }
    Language language() override { return m_language; }
    void showProgress(QString message) override
    {
        if (!m_page)
            return;
        closeLoadingDialogOf(m_progress);
        m_progress = showLoadingDialog(m_page, message);
    }
    void closeProgress() override
    {
        if (m_page)
            closeLoadingDialogOf(m_progress);
    }
    void showMessage(NoteSnackKind kind, QString text) override
    {
        if (m_page)
            m_page->showSnack(kind, text);
    }
    QCoro::Task<void> openStoredPdf(QString fileUrl) override { return openOnPage(m_page, std::move(fileUrl)); }
    QCoro::Task<bool> ensureDetails(CompanyProfile profile, DocumentCounterparty counterparty) override
    {
        QList<DocumentCounterparty> counterparties;
        counterparties.append(std::move(counterparty));
        return ensureCompanyDetailsComplete(std::move(profile),
            std::make_shared<NotePageCompanyDetailsCheck>(m_page, m_account, m_language), std::move(counterparties));
    }

private:
    static QCoro::Task<void> openOnPage(QPointer<NoteEditorPage> page, QString fileUrl)
    {
        if (page) {
            auto opening = page->openStoredPdf(std::move(fileUrl));
            co_await std::move(opening);
        }
    }

    QPointer<NoteEditorPage> m_page;
    std::shared_ptr<NotePdfAccountServices> m_account;
    Language m_language;
    // The page's own handle: read only while the page is there.
    std::shared_ptr<LoadingDialogHandle>& m_progress;
};

} // namespace

void NoteEditorPage::print()
{
    if (m_state->isPrinting || m_state->isInitializing() || !m_services.pdf || !m_services.pdf->printService())
        return;
    run("notePrint", [this]() -> QCoro::Task<void> {
        auto printing = runPrint();
        co_await std::move(printing);
    });
}

void NoteEditorPage::setPrinting(bool printing)
{
    m_state->isPrinting = printing;
    if (printing && !m_closed) {
        m_printProgress = showLoadingDialog(this, AppStrings::of(this)(financeSharedTexts::preparingPrint));
    } else {
        closeLoadingDialogOf(m_printProgress);
    }
    refreshState();
}

void NoteEditorPage::saveAndGeneratePdf()
{
    if (m_state->isInitializing() || m_state->isSaving || !m_services.pdf)
        return;
    run("noteSavePdf", [this]() -> QCoro::Task<void> {
        auto saving = runSaveAndGeneratePdf();
        co_await std::move(saving);
    });
}

NotePdfActionServices NoteEditorPage::pdfActionServices()
{
    return {m_services.pdf, std::make_shared<PageNotePdfScreen>(this, m_services.pdf, language(), m_progress)};
}

QCoro::Task<void> NoteEditorPage::openStoredPdf(QString fileUrl, std::optional<QString> cacheKind)
{
    if (!m_services.pdf)
        co_return;
    const QPointer<NoteEditorPage> self(this);
    const std::shared_ptr<NotePdfAccountServices> account = m_services.pdf;
    const quint64 before = account->sessionGeneration();
    QString error;
    try {
        // Opened only while the page and the company that asked are still there.
        if (account->sessionGeneration() == before)
        {
            auto opening = account->openStoredPdf(fileUrl,
                cacheKind.value_or(m_kind == NoteKind::credit ? u"credit-note"_s : u"debit-note"_s));
            co_await std::move(opening);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = u"unknown error"_s;
    }
    if (self && !error.isEmpty() && !m_closed) {
        showSnack(NoteSnackKind::error, AppStrings::of(this)(commonTexts::prefix) + error);
    }
}

} // namespace quorvane
