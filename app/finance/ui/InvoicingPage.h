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

class InvoicingPageActions;
class InvoicingScreenModel;
class ProviderSubscription;

class InvoicingPage : public QWidget {
    Q_OBJECT
public:
    explicit InvoicingPage(const PageContext& context, QWidget* parent = nullptr);
    ~InvoicingPage() override;

private:
    void buildScreen();
    // The invoice and note counts and the backend's matches of the typed text, into the model.
    void followCountsAndSearch();

    class Documents;

    PageContext m_context;

    std::unique_ptr<Documents> m_documents;
    std::unique_ptr<InvoicingScreenModel> m_model;
    QPointer<InvoicingScreen> m_screen;
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<ProviderSubscription> m_settingsWatch;
    std::unique_ptr<ProviderSubscription> m_progressWatch;
    std::unique_ptr<ProviderSubscription> m_currencyWatch;
    std::unique_ptr<ProviderSubscription> m_ratesWatch;
    std::unique_ptr<ProviderSubscription> m_invoiceCountWatch;
    std::unique_ptr<ProviderSubscription> m_noteCountWatch;
    std::unique_ptr<ProviderSubscription> m_debitNotesWatch;
    std::unique_ptr<ProviderSubscription> m_creditNotesWatch;
    std::optional<qint64> m_noteCount;
    QMetaObject::Connection m_invoiceCountConnection;
    QTimer* m_searchTimer = nullptr;
    QString m_searchedText;
    bool m_rebuildQueued = false;
    std::unique_ptr<InvoicingPageActions> m_actions;
};

} // namespace quorvane
