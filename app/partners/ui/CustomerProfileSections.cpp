/*
 * Shows two lists on a customer's profile, contractors and used addresses, from data held by the
 * account's providers. Each constructor listens to its provider, and a change leads to rebuild();
 * the overrides supply the state, texts and rows that the base class lays out. The contractor list
 * reads the provider anew in each override, while the address list keeps its own grouped copy,
 * which has to be renewed before rebuild(). The pencil on the contractor list opens an editor
 * dialog in a task that may outlast the section, so the task checks what is still alive before it
 * asks for a reload.
 */
#include "partners/ui/CustomerProfileSections.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/PartnersExtensions.h"
#include "partners/ui/ContractorContactPicker.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerProfileWidgets.h"
#include "partners/ui/CustomerProfileWidgetsParts.h"
#include "partners/ui/CustomerTripsSection.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"
#include "partners/ui/SavedAssetsSection.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using customerProfileWidgetsParts::present;

} // namespace

// ---------------------------------------------------------------------------------------------
CustomerContractorsSection::CustomerContractorsSection(ProviderContainer& account, QString customerId, QWidget* parent)
    : CustomerProfileListSection("customerContractors", materialIcon::people, parent), m_account(account),
      m_customerId(std::move(customerId))
{
    const AppTheme& theme = themeOf(parent);
    QToolButton* edit = iconToolButton(QStringLiteral("customerContractorsEdit"), materialIcon::edit,
                                       theme.scheme.onSurfaceVariant, AppStrings::of(parent)(commonTexts::edit), m_header);
    m_header->layout()->addWidget(edit);
    connect(edit, &QToolButton::clicked, this, &CustomerContractorsSection::openEditor);
    // A virtual call inside a constructor runs this class's own version, which is the one wanted
    // here; an override in a further subclass would not be reached.
    retranslateHeader();
    // The callback uses this, so the subscription is held as a member and goes away with the
    // section.
    m_subscription = m_account.listen(customerContractorsProvider(m_customerId), [this] { rebuild(); });
    // The callback serves later changes; the first build is made here, from whatever the provider
    // holds now.
    rebuild();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the complete type to delete it.
CustomerContractorsSection::~CustomerContractorsSection() = default;

void CustomerContractorsSection::retranslateHeader()
{
    m_title->setText(AppStrings::of(this)(partnersSharedTexts::contractors));
}

bool CustomerContractorsSection::isLoading() const
{
    return m_account.read(customerContractorsProvider(m_customerId)).isLoading();
}

// An empty optional means no error. The text is a general translated one; the provider's own error
// is not shown to the user.
std::optional<QString> CustomerContractorsSection::errorText() const
{
    if (m_account.read(customerContractorsProvider(m_customerId)).hasError())
        return AppStrings::of(this)(customerProfileWidgetsTexts::contractorsError);
    return std::nullopt;
}

QString CustomerContractorsSection::emptyText() const
{
    return AppStrings::of(this)(partnersSharedTexts::noContractorsAddedYet);
}

// Counts the same provider value that buildRow() indexes. No value yet and an empty list both give
// 0, so the count alone does not tell loading or failure from a customer without contractors.
int CustomerContractorsSection::rowCount() const
{
    const auto& value = m_account.read(customerContractorsProvider(m_customerId));
    return value.hasValue() ? int(value.value().size()) : 0;
}

// Needs a provider that has a value and an index below rowCount(); neither is checked here. The
// contact is copied, so the row does not hold on to the provider's list.
QWidget* CustomerContractorsSection::buildRow(int index, QWidget* parent)
{
    const CustomerContractor contact = m_account.read(customerContractorsProvider(m_customerId)).value().at(index);
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customerContractorRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* badge = plainTextLabel(row);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of 16 is half of the fixed 32 by 32 size, which makes the badge a circle; change
    // both together.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(cssColor(theme.scheme.primaryContainer)));
    badge->setPixmap(materialIconOf(materialIcon::personOutline, theme.scheme.primary, 18).pixmap(18, 18));
    layout->addWidget(badge);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = plainLabel(contact.contractorName, "customerContractorName", row);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    column->addWidget(name);
    // Absent and empty parts are both skipped before joining, so the separator stands only between
    // two real values. With a phone and an e-mail the line reads "phone | e-mail"; with the phone
    // alone it is just the phone, and with neither no line is added.
    QStringList details;
    for (const auto& part : {contact.phoneNumber, contact.email}) {
        if (part && !part->isEmpty())
            details << *part;
    }
    if (!details.isEmpty()) {
        QLabel* line = mutedLabel(details.join(QStringLiteral(" | ")), "customerContractorDetails", row);
        // Ignored keeps a long phone and e-mail line from setting the row's minimum width; it
        // takes the width the column has.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    }
    layout->addLayout(column, 1);
    return row;
}

void CustomerContractorsSection::openEditor()
{
    // The task gets copies of everything it needs after the dialog closes. The section can be
    // destroyed while the dialog is open, and reaching m_account or m_customerId through it would
    // then read freed memory; the QPointer turns null instead.
    QPointer<CustomerContractorsSection> self(this);
    ProviderContainer* account = &m_account;
    const QString customerId = m_customerId;
    startOwnedTask(this, QStringLiteral("customerContractors"), [self, account, customerId]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the editor is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        const AppStrings& strings = AppStrings::of(self);
        // The parent is the window rather than the section, so the dialog belongs to the window
        // and does not go away just because the section does.
        auto* dialog = new QDialog(self->window());
        dialog->setObjectName(QStringLiteral("customerContractorsDialog"));
        // The dialog deletes itself on closing, together with the picker and labels inside it, so
        // no code after the wait may touch them.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(strings(partnersSharedTexts::contractors));
        dialog->setFixedWidth(500);
        auto* layout = new QVBoxLayout(dialog);
        auto* titleRow = new QHBoxLayout;
        QLabel* title = plainLabel(strings(partnersSharedTexts::contractors), nullptr, dialog);
        title->setFont(themeOf(dialog).font(TextStyleRole::titleMedium));
        titleRow->addWidget(title, 1);
        QToolButton* close = iconToolButton(QStringLiteral("customerContractorsClose"), materialIcon::close,
                                            themeOf(dialog).scheme.onSurface, strings(commonTexts::close), dialog);
        titleRow->addWidget(close);
        layout->addLayout(titleRow);
        layout->addWidget(divider(dialog));
        auto* scroll = new QScrollArea(dialog);
        // The picker follows the width of the scroll area, so a long contact list scrolls
        // downwards inside the dialog.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the picker, which therefore ends with the dialog.
        scroll->setWidget(new ContractorContactPicker(*account, customerId, scroll));
        layout->addWidget(scroll, 1);
        QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
        // The width is already fixed at 500, so only the height of 480 is new here.
        dialog->resize(500, 480);
        // The task is suspended here while the user edits. Both the section and the account have
        // to be checked again afterwards, since account is a plain pointer and the ticket is what
        // tells whether it may still be used.
        co_await openAndAwait(dialog);
        // The editor saved its own changes; the section shows them when it is still there.
        if (self && accountAlive)
            account->invalidate(customerContractorsProvider(customerId));
    });
}

// ---------------------------------------------------------------------------------------------
AddressesUsedSection::AddressesUsedSection(ProviderContainer& account, QString customerId,
                                           std::function<void()> openAddressBook, QWidget* parent)
    : CustomerProfileListSection("customerAddressesUsed", materialIcon::locationOn, parent), m_account(account),
      m_customerId(std::move(customerId)), m_openAddressBook(std::move(openAddressBook))
{
    retranslateHeader();
    const auto member = customerAddressUsagesProvider(m_customerId);
    // Read afresh each time the profile shows it: the work orders saved since count their stops
    // elsewhere, and nothing tells the list kept from the last time.
    m_account.invalidate(member);
    // The callback outlives the constructor, so it holds its own copy of member. It replaces
    // m_groups before rebuild(), because the row count and the rows come from m_groups alone. An
    // answer without a value empties the list, so rows of an earlier answer do not stay behind.
    m_subscription = m_account.listen(member, [this, member] {
        const auto& value = m_account.read(member);
        m_groups = value.hasValue() ? groupAddressUsages(value.value()) : QList<AddressUsageGroup>();
        rebuild();
    });
    // A value may be there already; without one m_groups stays empty, as it was constructed.
    const auto& value = m_account.read(member);
    if (value.hasValue())
        m_groups = groupAddressUsages(value.value());
    rebuild();
}

AddressesUsedSection::~AddressesUsedSection() = default;

void AddressesUsedSection::retranslateHeader()
{
    m_title->setText(AppStrings::of(this)(customerProfileWidgetsTexts::addressesUsed));
}

bool AddressesUsedSection::isLoading() const
{
    return m_account.read(customerAddressUsagesProvider(m_customerId)).isLoading();
}

std::optional<QString> AddressesUsedSection::errorText() const
{
    if (m_account.read(customerAddressUsagesProvider(m_customerId)).hasError())
        return AppStrings::of(this)(customerProfileWidgetsTexts::addressesError);
    return std::nullopt;
}

QString AddressesUsedSection::emptyText() const
{
    return AppStrings::of(this)(customerProfileWidgetsTexts::noAddresses);
}

// Counts the groups and not the provider's usages, so that it matches the list buildRow() indexes.
int AddressesUsedSection::rowCount() const
{
    return int(m_groups.size());
}

QWidget* AddressesUsedSection::buildRow(int index, QWidget* parent)
{
    // This reference is good only during the call, as the next provider change replaces m_groups.
    // The click handler below therefore captures nothing from the group.
    const AddressUsageGroup& group = m_groups.at(index);
    const AppTheme& theme = themeOf(parent);
    const AppStrings& strings = AppStrings::of(parent);
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("customerAddressUsedRow"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* badge = plainTextLabel(row);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(cssColor(theme.scheme.primaryContainer)));
    badge->setPixmap(materialIconOf(materialIcon::locationOn, theme.scheme.primary, 18).pixmap(18, 18));
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // The company line is left out when there is no name, and the check also guards the
    // dereference.
    if (present(group.companyName)) {
        QLabel* company = plainLabel(*group.companyName, "customerAddressUsedCompany", row);
        QFont medium = company->font();
        medium.setWeight(QFont::Medium);
        company->setFont(medium);
        column->addWidget(company);
    }
    QLabel* text = plainLabel(group.address ? *group.address : strings(commonTexts::unknownAddress), "customerAddressUsedText", row);
    text->setWordWrap(true);
    // Room for two wrapped lines plus 2 pixels: with a line spacing of 16 the limit is 34, and a
    // third line is cut off.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(text);
    auto* chips = new QHBoxLayout;
    // Builds one small count label: the text in the given colour on a fill of the same colour at a
    // tenth of its opacity.
    const auto chip = [&](const char* name, const QString& label, const QColor& color) {
        QLabel* c = plainLabel(label, name, row);
        QColor fill = color;
        fill.setAlphaF(0.1);
        c->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                             .arg(cssColor(color), cssColor(fill)));
        chips->addWidget(c);
    };
    // A count of zero gets no chip. The translated text supplies everything before the number, and
    // the code adds the rest: 3 loadings end the chip with "3x)".
    if (group.loading > 0)
        chip("customerAddressLoadingChip", strings(partnersSharedTexts::loadingChip) + QString::number(group.loading) + QStringLiteral("x)"),
             QColor(0x21, 0x96, 0xF3));
    if (group.unloading > 0)
        chip("customerAddressUnloadingChip",
             strings(partnersSharedTexts::unloadingChip) + QString::number(group.unloading) + QStringLiteral("x)"), QColor(0xFF, 0x98, 0x00));
    // The stretch takes the spare width, so the chips keep their own size at the left.
    chips->addStretch(1);
    column->addLayout(chips);
    layout->addLayout(column, 1);
    layout->addWidget(new MaterialIconLabel(materialIcon::chevronRight, 20, row));
    // A push button works out its size from its own text and icon and not from a layout placed on
    // it. Without this minimum the row would be squeezed to the height of an empty button.
    row->setMinimumHeight(layout->sizeHint().height());
    // The callback may be empty, and calling an empty std::function throws, hence the check. With
    // the section as context, the connection ends when the section does.
    connect(row, &QPushButton::clicked, this, [this] {
        if (m_openAddressBook)
            m_openAddressBook();
    });
    return row;
}

} // namespace quorvane
