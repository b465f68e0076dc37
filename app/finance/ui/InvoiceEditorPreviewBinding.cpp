/*
 * Builds the two live parts that accompany the invoice form: the company details banner and the
 * preview pane. An adapter presents the editor's fields as a preview form, and a binding object
 * turns that form plus the stored preferences into a request for the pane's model. Controller
 * signals and preference changes schedule the model, while the controller's signals and the
 * model's own changes refresh the banner. Form values are read at the moment of a request, so
 * nothing typed has to be copied across.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "finance/api/FinanceProviders.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/preview/PreviewProviders.h"
#include "finance/ui/CompanyDetailsBanner.h"
#include "finance/ui/InvoicePreviewPane.h"

#include <QObject>

namespace quorvane::invoiceEditorScreenParts {

// The banner receives callbacks instead of values, so a refresh works with the profile and
// counterparty of that moment. The account is captured by reference and has to outlive the banner.
CompanyDetailsBanner* makeCompanyDetailsBanner(ProviderContainer& account, InvoiceEditorController& controller, QWidget* parent)
{
    // A pointer is taken because the lambda below copies what it captures: copying the pointer
    // keeps reading the controller's own fields, while copying the fields would freeze the
    // counterparty as it was at creation.
    const InvoiceEditorFields* fields = &controller.fields();
    auto* banner = new CompanyDetailsBanner([&account] { return documentEditorCompanyProfile(account); },
        [fields] { return editorCounterparty(*fields); }, parent);
    // Qt drops these connections when either the controller or the banner is destroyed, so no
    // disconnect is needed.
    QObject::connect(&controller, &InvoiceEditorController::previewRequested, banner, &CompanyDetailsBanner::refresh);
    QObject::connect(&controller, &InvoiceEditorController::stateChanged, banner, &CompanyDetailsBanner::refresh);
    return banner;
}

namespace {

// The form as the live preview reads it.
class EditorPreviewForm final : public InvoicePreviewForm {
public:
    // Keeps a reference, not a snapshot: a getter returns what the form holds when it is called,
    // and the fields must outlive this object.
    explicit EditorPreviewForm(InvoiceEditorFields& fields) : m_fields(fields) {}
    QString invoiceNumberText() const override { return m_fields.invoiceNumber.text(); }
    // Separate from invoiceNumberText, which follows the typing, so the two can differ while a
    // saved invoice is being renumbered.
    std::optional<QString> storedInvoiceNumber() const override { return m_fields.savedInvoiceNumber; }
    Instant issueDate() const override { return m_fields.issueDate; }
    Instant dueDate() const override { return m_fields.dueDate; }
    QString clientName() const override { return m_fields.clientName.text(); }
    QString clientMol() const override { return m_fields.mol.text(); }
    QString clientEmail() const override { return m_fields.clientEmail.text(); }
    QString clientAddress() const override { return m_fields.clientAddress.text(); }
    QString clientVatNumber() const override { return m_fields.clientVatNumber.text(); }
    QString clientEik() const override { return m_fields.clientEik.text(); }
    QString clientPhoneNumber() const override { return m_fields.clientPhoneNumber.text(); }
    QString iban() const override { return m_fields.iban.text(); }
    QString notes() const override { return m_fields.notes.text(); }
    QList<LineItemDraft> lineDrafts() const override { return m_fields.lineItems; }
    InvoiceStatus status() const override { return m_fields.status; }
    PaymentType paymentType() const override { return m_fields.paymentType; }
    QString paymentTerms() const override { return m_fields.paymentTerms.text(); }
    QString purchaseOrderNumber() const override { return m_fields.purchaseOrderNumber.text(); }
    // Tax and total are handed over as the text in the fields, without parsing, so a half-typed
    // "12." reaches the request builder as it stands.
    QString taxRateText() const override { return m_fields.taxRate.text(); }
    QString taxAmountText() const override { return m_fields.taxAmount.text(); }
    QString totalAmountText() const override { return m_fields.totalAmount.text(); }
    std::optional<double> sourceTotalAmount() const override { return m_fields.sourceTotalAmount; }
    QString currency() const override { return m_fields.selectedCurrency; }
    bool isProforma() const override { return m_fields.isProforma; }
    bool isCopy() const override { return m_fields.isCopy; }
    bool showAmountInWords() const override { return m_fields.showAmountInWords; }
    bool showPaymentTerms() const override { return m_fields.showPaymentTerms; }
    std::optional<QString> itemTypeForPaymentType(const std::optional<QString>& itemType) const override
    {
        // An absent item type stays absent; a present one is mapped by the payment type chosen in
        // the form at that moment.
        if (!itemType)
            return std::nullopt;
        // The namespace is spelled out because the plain name would find this one-argument member
        // first and the call would not compile.
        return quorvane::itemTypeForPaymentType(*itemType, m_fields.paymentType);
    }

private:
    InvoiceEditorFields& m_fields;
};

// What one preview pane renders with; it goes with the pane. The pane's profile source and
// generator are the account's, kept while the pane listens.
class EditorPreview : public QObject {
public:
    EditorPreview(ProviderContainer& account, InvoiceEditorController& controller, QObject* parent)
        : QObject(parent), m_form(controller.fields()), m_account(account), m_key(nextPreviewPaneKey()),
          m_generator(account.listen(invoicePreviewPdfGeneratorProvider(m_key))),
          m_model([&account, key = m_key](InvoicePreviewRequest request) {
              // The key is copied into the callback, and a render reads the generator under the
              // same key that m_generator listens on.
              return account.read(invoicePreviewPdfGeneratorProvider(key)).generate(std::move(request));
          }, this)
    {
        connect(&controller, &InvoiceEditorController::previewRequested, this,
            [this] { m_model.schedulePreviewIfChanged(request()); });
        // A changed language, payment method or display switch renders again without a form change.
        watchInvoicePreviewPreferences(account, this, [this] { m_model.schedulePreviewIfChanged(request()); });
        // The first render is asked for here, because the connections above react just to later
        // changes.
        m_model.schedulePreviewIfChanged(request());
    }
    // The model is shut down in the destructor's body, while the form, key and subscription its
    // work depends on still exist.
    ~EditorPreview() override { m_model.dispose(); }

    InvoicePreviewPaneModel& model() { return m_model; }
    // Built anew at each call from the current form and stored preferences, so scheduled renders
    // and a manual refresh draw on the same source.
    InvoicePreviewRequest request() const
    {
        return buildInvoicePreviewRequest(m_form,
            invoicePreviewPreferencesOf(m_account.read(invoiceServicePreferencesProvider)));
    }

private:
    // The declaration order counts: m_key must come before m_generator and m_model, whose
    // initialisers use it. Destruction runs in reverse, so the model goes before the subscription.
    EditorPreviewForm m_form;
    ProviderContainer& m_account;
    PreviewPaneKey m_key;
    std::unique_ptr<ProviderSubscription> m_generator;
    InvoicePreviewPaneModel m_model;
};

} // namespace

QWidget* makeEditorPreview(std::shared_ptr<ScreenState> state, InvoiceEditorController& controller, QWidget* parent)
{
    // The pane does not exist yet and needs the binding's model for its constructor, so the
    // binding starts under the outer parent.
    auto* binding = new EditorPreview(*state->account, controller, parent);
    CompanyDetailsBanner* banner = makeCompanyDetailsBanner(*state->account, controller, parent);
    // A render follows the profile load the banner reads.
    QObject::connect(&binding->model(), &PreviewPaneModel::changed, banner, &CompanyDetailsBanner::refresh);
    // The guarded pointer turns null if the controller is destroyed, which the callback tests
    // before flushing.
    auto* pane = new InvoicePreviewPane(binding->model(), [binding, editor = QPointer<InvoiceEditorController>(&controller)] {
        binding->model().refreshNow(binding->request());
        // The waiting quiet period ends now; the request it then makes equals this one.
        if (editor)
            editor->flushPreview();
    }, parent);
    // From here the binding, and the model inside it, are deleted together with the pane they
    // feed.
    binding->setParent(pane);
    pane->setBanner(banner);
    // Filled once by hand, since the connected signals report later changes and not the state at
    // creation.
    banner->refresh();
    return pane;
}

} // namespace quorvane::invoiceEditorScreenParts
