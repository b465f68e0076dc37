#pragma once

// The invoicing screen of the signed-in account: its state over the account's combined list,
// table settings, selection and view mode, for as long as the page is shown.

#include "core/shell/PageContext.h"
#include "finance/ui/InvoicingScreen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace quorvane {

class InvoicingScreenModel;
class OriginalInvoiceLookup;
class ProviderSubscription;

class InvoicingPage : public QWidget {
    Q_OBJECT
public:
    explicit InvoicingPage(const PageContext& context, QWidget* parent = nullptr);
    ~InvoicingPage() override;

private:
    // The row menu's, the delete dialog's and the selection bar's handlers.
    void wireDocumentActions(const PageContext& context, InvoicingScreen::Dependencies& screen);
    void buildScreen();
    // The invoice and note counts and the backend's matches of the typed text, into the model.
    void followCountsAndSearch();

    PageContext m_context;

    std::unique_ptr<InvoicingScreenModel> m_model;
    QPointer<InvoicingScreen> m_screen;
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<ProviderSubscription> m_settingsWatch;
    std::unique_ptr<ProviderSubscription> m_progressWatch;
    std::unique_ptr<ProviderSubscription> m_invoiceCountWatch;
    std::unique_ptr<ProviderSubscription> m_noteCountWatch;
    std::unique_ptr<ProviderSubscription> m_debitNotesWatch;
    std::unique_ptr<ProviderSubscription> m_creditNotesWatch;
    std::optional<qint64> m_noteCount;
    QMetaObject::Connection m_invoiceCountConnection;
    QTimer* m_searchTimer = nullptr;
    QString m_searchedText;
    bool m_rebuildQueued = false;
    // One bulk e-mail at a time, across screen rebuilds.
    // The note action dialog's banner looks original invoices up here.
    std::unique_ptr<OriginalInvoiceLookup> m_noteLookup;
    std::shared_ptr<bool> m_bulkEmailRunning = std::make_shared<bool>(false);
};

} // namespace quorvane
