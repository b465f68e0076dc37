#pragma once

// The invoicing screen of the signed-in account: its state over the account's combined list,
// table settings, selection and view mode, for as long as the page is shown.

#include "core/shell/PageContext.h"
#include "finance/ui/InvoicingScreen.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorvane {

class InvoicingScreenModel;

class InvoicingPage : public QWidget {
    Q_OBJECT
public:
    explicit InvoicingPage(const PageContext& context, QWidget* parent = nullptr);
    ~InvoicingPage() override;

private:
    // The row menu's, the delete dialog's and the selection bar's handlers.
    void wireDocumentActions(const PageContext& context, InvoicingScreen::Dependencies& screen);

    std::unique_ptr<InvoicingScreenModel> m_model;
    QPointer<InvoicingScreen> m_screen;
};

} // namespace quorvane
