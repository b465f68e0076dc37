/*
 * Puts the shared search text, the customer rows and the deletion flow together for the medium
 * layout, and opens mail and phone links. The search field and the account's search provider
 * mirror each other, each side writing only when the texts differ. A deletion, from a swipe or
 * from the details sheet, runs as one task: it asks first, then deletes through the account's
 * notifier, reloads the lists and reports. The panel, its window or the account may vanish at
 * either wait, so the task checks each of them again before using it.
 */
#include "partners/ui/CustomerListWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerProfileRules.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::plainLabel;

namespace {

namespace customerListWidgetsTexts {
constexpr TextPair searchHint{"Search customers (name, email, phone, VAT, etc.)",
                              "Търсене на клиенти (име, имейл, телефон, ДДС и др.)"};
constexpr TextPair confirmDelete{"Confirm Delete", "Потвърди изтриване"};
constexpr TextPair noEmailApp{"Could not open the email app", "Приложението за имейл не може да се отвори"};
// The space at the end matters: `launch` appends the exception's text directly to it.
constexpr TextPair emailFailed{"Failed to send email: ", "Имейлът не бе изпратен: "};
constexpr TextPair noPhoneApp{"Could not open the phone app", "Приложението за телефон не може да се отвори"};
constexpr TextPair callFailed{"Failed to call: ", "Обаждането не бе успешно: "};
} // namespace customerListWidgetsTexts

// Returns what the opener's openUrl returned. A message appears in two cases: the opener says it
// cannot open the URL, or it throws a std::exception; both give false. A plain false from openUrl
// is passed on without a message.
bool launch(QWidget* context, SystemOpener& opener, const QUrl& url, const TextPair& cannot, const TextPair& failed)
{
    // A guarded pointer, so that the messages below get null and not a dangling pointer if the
    // widget is destroyed during the opener's calls.
    QPointer<QWidget> screen(context);
    const AppStrings& strings = AppStrings::of(context);
    try {
        if (opener.canOpenUrl(url))
            return opener.openUrl(url);
        showFloatingSnackMessage(screen, strings(cannot));
    } catch (const std::exception& e) {
        showFloatingSnackMessage(screen, strings(failed) + QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
CustomerSearchField::CustomerSearchField(ProviderContainer& account, QWidget* parent)
    : QLineEdit(parent), m_account(account)
{
    setObjectName(QStringLiteral("customerSearchField"));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // The text is filled in before the signal is connected, so showing the current search does not
    // write it back to the provider.
    setText(m_account.read(customerSearchQueryProvider));
    setCursorPosition(text().size());
    // Every change of the text, the clear button's too, goes to the shared search.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Breaks the circle between the two: a text that came from the provider is equal to it
        // here and is not set again.
        if (m_account.read(customerSearchQueryProvider) != text)
            m_account.set(customerSearchQueryProvider, text);
    });
    // The subscription is kept in a member so that it lasts as long as the field.
    m_subscription = m_account.listen(customerSearchQueryProvider, [this] {
        const QString shared = m_account.read(customerSearchQueryProvider);
        // While the user types, the provider already holds the same text and nothing happens here.
        // Without this test setText would throw the cursor to the end when someone edits the
        // middle of the text.
        if (shared != text()) {
            setText(shared);
            setCursorPosition(shared.size());
        }
    });
    setPlaceholderText(AppStrings::of(parent ? parent : this)(customerListWidgetsTexts::searchHint));
}

// Defined here and not in the header, where ProviderSubscription is only declared: the unique_ptr
// needs the complete type to delete it.
CustomerSearchField::~CustomerSearchField() = default;

void CustomerSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setPlaceholderText(AppStrings::of(this)(customerListWidgetsTexts::searchHint));
    QLineEdit::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
CustomerListPanel::CustomerListPanel(const PageContext& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("customerListPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomerSearchField(*m_services.account, this));
    m_rows = new CustomerRowsView(false, true, this);
    layout->addWidget(m_rows, 1);
    connect(m_rows, &CustomerRowsView::editRequested, this, &CustomerListPanel::editRequested);
    // The callbacks take their own copy of the customer, since the signal's reference need not
    // outlive this call while the sheet's buttons are pressed later.
    connect(m_rows, &CustomerRowsView::rowTapped, this, [this](const Customer& customer) {
        showCustomerDetailsSheet(this, m_services, customer, [this, customer] { emit editRequested(customer); },
            [this, customer] { deleteBySwipe(customer); });
    });
    connect(m_rows, &CustomerRowsView::deleteRequested, this, &CustomerListPanel::deleteBySwipe);
}

// The selection is kept as well as passed on, because a later deletion must know whether it hit
// the selected customer. No selection reaches the rows as an empty id.
void CustomerListPanel::setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected)
{
    m_selected = selected;
    m_rows->setCustomers(customers, selected ? selected->id : QString());
}

void CustomerListPanel::deleteBySwipe(const Customer& customer)
{
    QPointer<CustomerListPanel> self(this);
    // The page may be built again while the deletion runs; its window still says the outcome.
    QPointer<QWidget> host = window();
    ProviderContainer* account = m_services.account;
    startOwnedTask(this, QStringLiteral("customerPanelDelete"), [self, host, account, customer]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the question is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        auto ask = confirmCustomerDeletion(self, customer.name);
        const bool confirmed = co_await std::move(ask);
        // The order of use depends on this test: `account` is a bare pointer, so the ticket must
        // be checked after the wait and before the account is read.
        if (!confirmed || !self || !accountAlive)
            co_return;
        // The notifier lives as long as the account: past the deletion it says whether the
        // account is still there, whatever became of this panel.
        QPointer<CustomerActionsNotifier> actions = &account->read(customerActionsProvider);
        auto removal = actions->deleteCustomer(customer.id);
        co_await std::move(removal);
        // A null `actions` means the account went away with its notifier, so `account` must not be
        // touched below. After a failed deletion the lists are not reloaded, the selection stays
        // and no success message appears.
        if (!actions || actions->state().kind == CustomerActionState::Kind::failed)
            co_return;
        reloadCustomerLists(*account);
        // The selection is compared now, not when the deletion began: the user may have picked
        // another customer meanwhile, and that choice must not be cleared.
        if (self && self->m_selected && self->m_selected->id == customer.id)
            emit self->selectionCleared();
        if (host)
            showFloatingSnackMessage(host, customer.name + AppStrings::of(host)(partnersSharedTexts::deletedSuffix));
    });
}

// ---------------------------------------------------------------------------------------------
QCoro::Task<bool> confirmCustomerDeletion(QWidget* context, QString name)
{
    // The caller passes a guarded pointer that may already be null; with no widget to ask on, the
    // answer is no.
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    // The parent is the window and not `context`, so the question stays open if the widget that
    // asked is replaced.
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("customerDeleteDialog"));
    // The dialog deletes itself once closed, so nothing after the wait below may use it; only the
    // result code is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(customerListWidgetsTexts::confirmDelete));
    auto* layout = new QVBoxLayout(dialog);
    QLabel* title = plainLabel(strings(customerListWidgetsTexts::confirmDelete), nullptr, dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    QLabel* question = plainLabel(strings(commonTexts::deleteQuestion) + name + u'?', "customerDeleteQuestion", dialog);
    question->setWordWrap(true);
    layout->addWidget(question);
    QLabel* note = plainLabel(strings(commonTexts::cannotUndo), nullptr, dialog);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* no = variantButton(QStringLiteral("customerDeleteCancel"), strings(commonTexts::cancel), "text", dialog);
    QPushButton* yes = variantButton(QStringLiteral("customerDeleteConfirm"), strings(commonTexts::deleteText), "filled", dialog);
    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                           .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await openAndAwait(dialog);
    // Everything but the confirm button counts as no: the cancel button and the Escape key both
    // end in Rejected.
    co_return result == QDialog::Accepted;
}

QUrl customerEmailUrl(const QString& email)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode: every character of the address is data, so "?" or "%" cannot add headers.
    url.setPath(email, QUrl::DecodedMode);
    return url;
}

QUrl customerPhoneUrl(const QString& phone)
{
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Spaces, brackets and dashes are dropped: "+1 (2) 34-5" becomes "tel:+12345".
    url.setPath(digitsAndPlusOnly(phone), QUrl::DecodedMode);
    return url;
}

bool launchEmailApp(QWidget* context, SystemOpener& opener, const QString& email)
{
    return launch(context, opener, customerEmailUrl(email), customerListWidgetsTexts::noEmailApp, customerListWidgetsTexts::emailFailed);
}

bool launchPhoneCall(QWidget* context, SystemOpener& opener, const QString& phone)
{
    return launch(context, opener, customerPhoneUrl(phone), customerListWidgetsTexts::noPhoneApp, customerListWidgetsTexts::callFailed);
}

} // namespace quorvane
