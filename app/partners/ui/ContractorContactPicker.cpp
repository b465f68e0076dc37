/*
 * Lists a customer's contractors and lets the user add, edit and delete them in place. Handlers
 * change the shared state (loading flag, form flag, edited id, last list) and then call rebuild(),
 * which redraws the body from it. Saving and deleting go through runAction(), which reports a
 * failure and tells the caller whether to go on; after a success the list is loaded again. Three
 * line edits are made once and move in and out of the form box, so they must leave it before it is
 * discarded. After a wait, the coroutines check that the picker still exists before they touch it.
 */
#include "partners/ui/ContractorContactPicker.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/ui/LayoutClearing.h"
#include "core/ui/FontSizes.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace contractorContactPickerTexts {
constexpr TextPair name{"Contractor Name *", "Име на подизпълнител *"};
constexpr TextPair deleteTitle{"Delete Contractor", "Изтриване на подизпълнител"};
} // namespace contractorContactPickerTexts

QLineEdit* formField(const char* objectName, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(placeholder);
    return edit;
}
} // namespace

ContractorContactPicker::ContractorContactPicker(ProviderContainer& account, QString customerId, QWidget* parent)
    : QWidget(parent), m_account(account), m_customerId(std::move(customerId))
{
    setObjectName(u"contractorContactPicker"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    m_title = plainTextLabel(strings(partnersSharedTexts::contractors), this);
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    header->addWidget(m_title, 1);
    m_add = variantButton(u"contractorAddButton"_qs, strings(commonTexts::add), "text", this);
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    header->addWidget(m_add);
    layout->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    layout->addLayout(m_body);
    layout->addStretch(1);

    // The form's fields live as long as the editor; the form box is rebuilt around them.
    m_name = formField("contractorNameField", strings(contractorContactPickerTexts::name), this);
    m_phone = formField("contractorPhoneField", strings(commonTexts::phoneNumber), this);
    // Digits, spaces, plus, minus and parentheses can be typed, in any order and number, so "+12
    // (3) 4-5" passes and a letter is refused. An empty text matches as well, which keeps the
    // phone optional.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(uR"([\d\s\+\-\(\)]*)"_qs), m_phone));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = formField("contractorEmailField", strings(commonTexts::email), this);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    for (QLineEdit* edit : {m_name, m_phone, m_email})
        edit->hide();

    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    // The body is drawn once before the load is started, so the widget has its content from
    // construction on.
    rebuild();
    startOwnedTask(this, u"contractorsLoad"_qs, [this] { return loadContacts(); });
}

void ContractorContactPicker::setCustomerId(QString customerId)
{
    // Setting the same customer again starts no load, so callers may repeat the call freely.
    if (customerId == m_customerId)
        return;
    m_customerId = std::move(customerId);
    startOwnedTask(this, u"contractorsLoad"_qs, [this] { return loadContacts(); });
}

QCoro::Task<void> ContractorContactPicker::loadContacts()
{
    // The picker can be destroyed while the load waits. The pointer then becomes null, and it is
    // checked before any member is used again.
    QPointer<ContractorContactPicker> self(this);
    // Each load takes the next number and the latest one owns the result. If customer A's load has
    // 1 and B's then takes 2, A's late answer finds 1 against 2 and is dropped, and the progress
    // bar stays until B's arrives.
    const int generation = ++m_generation;
    m_loading = true;
    rebuild();
    std::optional<QList<CustomerContractor>> loaded;
    try {
        auto load = m_account.read(customersRepositoryProvider).loadContractors(m_customerId);
        loaded = co_await std::move(load);
    } catch (const std::exception&) {
        // Silent: the last list stays.
    }
    if (!self)
        co_return;
    // Counted before the generation check, so an overtaken load counts as finished too.
    ++m_finishedActions;
    // A load for an earlier customer must not replace a newer one's list.
    if (generation != m_generation)
        co_return;
    // Empty after a failed load, in which case m_contacts keeps its entries. An empty list that
    // did load replaces them.
    if (loaded)
        m_contacts = *loaded;
    // Reached after a failure as well, so that the progress bar goes away and the earlier content
    // returns.
    m_loading = false;
    rebuild();
}

QCoro::Task<void> ContractorContactPicker::saveContact()
{
    const QString name = m_name->text().trimmed();
    // A name of spaces alone is treated as missing: nothing is stored, no message appears and the
    // form stays open.
    if (name.isEmpty())
        co_return;
    // An email or phone left blank is passed on as no value rather than as an empty text.
    const auto optional = [](const QLineEdit* edit) { return trimToNull(edit->text()); };
    // The company is the customer's own; the repository reads it from the customer row.
    auto save = [](CustomersRepository& repository, std::optional<QString> id, QString name, QString customerId,
                    std::optional<QString> email, std::optional<QString> phone) -> QCoro::Task<void> {
        // The texts and ids are by-value parameters, so they live in this coroutine's frame.
        // Typing in the fields while the write waits does not change what is being stored.
        co_await repository.saveContractor(std::nullopt, id, name, customerId, email, phone);
    };
    // The account may end (a sign-out) while the write waits: the list is loaded again only while
    // both the picker and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // m_editingId is empty when a contact is being added and holds the contact's id when one is
    // being edited.
    auto run = runAction(save(m_account.read(customersRepositoryProvider), m_editingId, name, m_customerId,
                              optional(m_email), optional(m_phone)));
    // The order of the operands matters: the ticket is tested after the wait, so it also covers a
    // picker or account that ended during the write.
    if (!co_await std::move(run) || !alive)
        co_return;
    // Closing clears the fields, so it has to wait for a successful write; after a failure the
    // user still has the typed text.
    closeForm();
    co_await loadContacts();
}

// Runs a write for saveContact() and deleteContact(). It turns an exception into a message on
// screen and returns true only if the action succeeded and the picker still exists. It takes the
// task by value and so keeps it alive until it has finished.
QCoro::Task<bool> ContractorContactPicker::runAction(QCoro::Task<void> action)
{
    QPointer<ContractorContactPicker> self(this);
    QString failure;
    try {
        co_await std::move(action);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Comes before the counter and the message, both of which need the picker. The false result
    // also stops the caller from going on with a destroyed object.
    if (!self)
        co_return false;
    ++m_finishedActions;
    if (!failure.isEmpty()) {
        // The form or list stays as it was.
        showFloatingSnackMessage(this, AppStrings::of(this)(commonTexts::errorPrefix) + failure);
        co_return false;
    }
    co_return true;
}

// The contact is taken by value because the row it came from can be rebuilt while the question is
// open or the deletion waits.
QCoro::Task<void> ContractorContactPicker::deleteContact(CustomerContractor contact)
{
    // The account may end (a sign-out) while the question is open: it is touched after a wait
    // only while both the picker and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    // The question is English in both languages.
    auto ask = showConfirmDialog(this, strings(contractorContactPickerTexts::deleteTitle),
        u"Are you sure you want to delete \""_qs + contact.contractorName + u"\"?"_qs, strings(commonTexts::deleteText));
    const std::optional<bool> answer = co_await std::move(ask);
    // A dialog that ends without an answer counts as a no. The ticket is tested before the account
    // is used on the way to the repository.
    if (!alive || !answer.value_or(false))
        co_return;
    auto run = runAction(m_account.read(customersRepositoryProvider).deleteContractor(contact.id));
    if (!co_await std::move(run) || !alive)
        co_return;
    co_await loadContacts();
}

// Fills the form for the given contact, or empties it for a new one. The contact is a copy because
// rebuild() discards the row whose Edit button holds the captured original.
void ContractorContactPicker::openForm(std::optional<CustomerContractor> contact)
{
    if (contact) {
        m_name->setText(contact->contractorName);
        m_phone->setText(contact->phoneNumber.value_or(QString()));
        m_email->setText(contact->email.value_or(QString()));
        m_editingId = contact->id;
        // Editing is marked by m_editingId and adding by m_formOpen. One is cleared as the other
        // is set, so switching from an open Add form to an edit leaves no trace of the first.
        m_formOpen = false;
    } else {
        m_name->clear();
        m_phone->clear();
        m_email->clear();
        m_editingId.reset();
        m_formOpen = true;
    }
    rebuild();
    // The focus is set last, because rebuild() hides the fields and moves them to another parent,
    // and a hidden field cannot keep the focus.
    m_name->setFocus();
}

// Both markers are reset before rebuild(), which chooses what to show from them. Cancel and a
// successful save both end here.
void ContractorContactPicker::closeForm()
{
    m_formOpen = false;
    m_editingId.reset();
    m_name->clear();
    m_phone->clear();
    m_email->clear();
    rebuild();
}

QWidget* ContractorContactPicker::contactRow(const CustomerContractor& contact)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    auto* row = new QFrame(this);
    row->setObjectName(u"contractorRow"_qs);
    row->setStyleSheet(u"QFrame#contractorRow { border: 1px solid %1; border-radius: 8px; }"_qs.arg(
        cssColor(theme.scheme.outlineVariant)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 6, 6);
    // The avatar shows the first letter in upper case, "A" for "anna", and a question mark when
    // the name is empty.
    auto* avatar = plainTextLabel(contact.contractorName.isEmpty() ? u"?"_qs : contact.contractorName.left(1).toUpper(), row);
    avatar->setObjectName(u"contractorAvatar"_qs);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(32, 32);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    avatar->setStyleSheet(u"background: %1; border-radius: 16px; color: %2;"_qs.arg(cssColor(tint), cssColor(theme.scheme.primary)));
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = plainTextLabel(contact.contractorName, row);
    name->setObjectName(u"contractorName"_qs);
    texts->addWidget(name);
    QStringList details;
    if (contact.phoneNumber && !contact.phoneNumber->isEmpty())
        details << *contact.phoneNumber;
    if (contact.email && !contact.email->isEmpty())
        details << *contact.email;
    // The separator appears only between two details: a phone and an email give "phone | email",
    // and an email alone stands by itself. With neither, the row has no second line.
    if (!details.isEmpty()) {
        auto* line = plainTextLabel(details.join(u" | "_qs), row);
        line->setObjectName(u"contractorDetails"_qs);
        // The ignored width keeps a long email from widening the whole picker. The line may be cut
        // off instead, so the tooltip carries the full text.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setToolTip(line->text());
        QFont small = line->font();
        small = scaledBy(small, 0.85);
        line->setFont(small);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        line->setPalette(palette);
        texts->addWidget(line);
    }
    layout->addLayout(texts, 1);
    auto* edit = iconToolButton(u"contractorEditButton"_qs, materialIcon::edit, theme.scheme.onSurfaceVariant,
                                strings(commonTexts::edit), row);
    auto* remove = iconToolButton(u"contractorDeleteButton"_qs, materialIcon::deleteOutline, theme.scheme.error,
                                  strings(commonTexts::deleteText), row);
    layout->addWidget(edit);
    layout->addWidget(remove);
    connect(edit, &QToolButton::clicked, this, [this, contact] { openForm(contact); });
    // The handlers capture the contact by value, as the list it came from may be replaced by a
    // later load while the row's buttons still exist.
    connect(remove, &QToolButton::clicked, this, [this, contact] {
        startOwnedTask(this, u"contractorDelete"_qs, [this, contact] { return deleteContact(contact); });
    });
    return row;
}

// Builds a new box around the lasting fields and puts the typed text on show again. The box owns
// the fields only until the next rebuild(), which takes them back first.
QWidget* ContractorContactPicker::buildForm()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    auto* box = new QFrame(this);
    box->setObjectName(u"contractorForm"_qs);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.05);
    QColor border = theme.scheme.primary;
    border.setAlphaF(0.3);
    box->setStyleSheet(u"QFrame#contractorForm { background: %1; border: 1px solid %2; border-radius: 8px; }"_qs.arg(
        cssColor(tint), cssColor(border)));
    auto* layout = new QVBoxLayout(box);
    m_name->setParent(box);
    m_phone->setParent(box);
    m_email->setParent(box);
    layout->addWidget(m_name);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(m_phone, 1);
    pair->addWidget(m_email, 1);
    layout->addLayout(pair);
    // Changing a widget's parent hides it, so the fields have to be shown again after the move.
    for (QLineEdit* edit : {m_name, m_phone, m_email})
        edit->show();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = variantButton(u"contractorFormCancel"_qs, strings(commonTexts::cancel), "text", box);
    // The button reads Update while an id is being edited and Add otherwise, so the label follows
    // the same state that saveContact() passes on.
    auto* save = variantButton(u"contractorFormSave"_qs, strings(m_editingId ? commonTexts::update : commonTexts::add), "filled", box);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    // Enter in a field saves, as the dialog that holds the form does with its default button.
    save->setDefault(true);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(save, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, u"contractorSave"_qs, [this] { return saveContact(); }); });
    return box;
}

// Redraws the body from the current state, in a fixed order of precedence: loading, form, list,
// empty note. A load that starts while the form is open therefore covers it with the progress bar,
// and the form comes back with its text once the load is done.
void ContractorContactPicker::rebuild()
{
    // The fields outlive the form box that holds them.
    for (QLineEdit* edit : {m_name, m_phone, m_email}) {
        edit->hide();
        // Without this the fields would be destroyed together with the old box, since a QWidget
        // deletes its children, and m_name, m_phone and m_email would dangle.
        edit->setParent(this);
    }
    discardLayoutItems(m_body);
    const AppStrings& strings = AppStrings::of(this);
    // The header outlives the rebuilds, so its texts are set again here to follow a change of
    // language.
    m_title->setText(strings(partnersSharedTexts::contractors));
    m_add->setText(strings(commonTexts::add));
    m_add->setVisible(!isFormShown());
    if (m_loading) {
        auto* busy = new QProgressBar(this);
        busy->setObjectName(u"contractorsLoading"_qs);
        // A range from 0 to 0 makes the bar a busy indicator, as the load reports no progress.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedHeight(4);
        m_body->addWidget(busy);
    } else if (isFormShown()) {
        m_body->addWidget(buildForm());
    } else if (!m_contacts.isEmpty()) {
        for (const CustomerContractor& contact : m_contacts)
            m_body->addWidget(contactRow(contact));
    } else {
        auto* empty = plainTextLabel(strings(partnersSharedTexts::noContractorsAddedYet), this);
        empty->setObjectName(u"contractorsEmpty"_qs);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(48);
        empty->setStyleSheet(u"border: 1px solid %1; border-radius: 8px;"_qs.arg(
            cssColor(themeOf(this).scheme.outlineVariant)));
        m_body->addWidget(empty);
    }
}

// The placeholders are set by hand because the fields are created once and rebuild() does not
// touch their texts. The rows, the form's buttons and the header get the new language from
// rebuild(), and text already typed is kept.
void ContractorContactPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        const AppStrings& strings = AppStrings::of(this);
        m_name->setPlaceholderText(strings(contractorContactPickerTexts::name));
        m_phone->setPlaceholderText(strings(commonTexts::phoneNumber));
        m_email->setPlaceholderText(strings(commonTexts::email));
        rebuild();
    }
}

} // namespace quorvane
