#include "partners/ui/CustomerProfileWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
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
#include "partners/ui/CustomerTripsSection.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/SavedAssetsSection.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using customer_ui::divider;
using customer_ui::mutedLabel;
using customer_ui::plainLabel;
using customer_ui::addDetailActions;
using customer_ui::DetailActions;
using customer_ui::scrolledDetailColumn;
using customer_ui::styleCard;

namespace {
namespace customerProfileWidgetsTexts {
constexpr TextPair contactDetails{"Contact Details", "Данни за контакт"};
constexpr TextPair businessDetails{"Business Details", "Бизнес данни"};
constexpr TextPair phone{"Phone", "Телефон"};
constexpr TextPair phoneNumber{"Phone Number", "Телефонен номер"};
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair address{"Address", "Адрес"};
constexpr TextPair vat{"VAT Number", "ДДС номер"};
constexpr TextPair iban{"IBAN", "IBAN"};
constexpr TextPair mol{"MOL", "МОЛ"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair close{"Close", "Затвори"};
constexpr TextPair customerDetails{"Customer Details", "Детайли на клиента"};
constexpr TextPair more{" more", " още"};
constexpr TextPair less{"Less", "По-малко"};
constexpr TextPair contractors{"Contractors", "Контрагенти"};
constexpr TextPair contractorsError{"Error loading contractors", "Грешка при зареждане на подизпълнителите"};
constexpr TextPair noContractors{"No contractors added yet", "Все още няма добавени подизпълнители"};
constexpr TextPair addressesUsed{"Addresses Used", "Използвани адреси"};
constexpr TextPair addressesError{"Error loading addresses", "Грешка при зареждане на адреси"};
constexpr TextPair noAddresses{"No addresses recorded yet", "Все още няма записани адреси"};
constexpr TextPair unknownAddress{"Unknown Address", "Неизвестен адрес"};
constexpr TextPair loadingChip{"Loading (", "Товарене ("};
constexpr TextPair unloadingChip{"Unloading (", "Разтоварване ("};
} // namespace customerProfileWidgetsTexts

constexpr int collapsedRows = 4;
constexpr char16_t profilePhoneIcon = 0xe0cd;
constexpr char16_t profileEmailIcon = 0xe0be;
constexpr char16_t contactPhoneIcon = 0xe0cf;
constexpr char16_t receiptIcon = 0xe8b0;
constexpr char16_t bankIcon = 0xe84f;
constexpr char16_t profilePersonIcon = 0xe7fd;
constexpr char16_t expandMoreIcon = 0xe5cf;
constexpr char16_t expandLessIcon = 0xe5ce;

// An icon, then the small secondary label above the value.
QWidget* infoRow(const CustomerInfoItem& item, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customerInfoRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* glyph = new MaterialIconLabel(item.icon, 18, row);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* caption = mutedLabel(item.label, "customerInfoLabel", row);
    caption->setFont(theme.font(TextStyleRole::labelSmall));
    QLabel* value = plainLabel(item.value, "customerInfoValue", row);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(caption);
    column->addWidget(value);
    layout->addLayout(column, 1);
    // Inside a sheet's scrolling body the rows are not squeezed below their text.
    row->setMinimumHeight(row->sizeHint().height());
    return row;
}

bool present(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

QList<CustomerInfoItem> contactItems(const Customer& c, const AppStrings& strings, bool sheet)
{
    QList<CustomerInfoItem> items;
    if (present(c.phoneNumber))
        items.append({strings(sheet ? customerProfileWidgetsTexts::phoneNumber : customerProfileWidgetsTexts::phone), *c.phoneNumber, profilePhoneIcon});
    if (!c.email.isEmpty())
        items.append({strings(customerProfileWidgetsTexts::email), c.email, profileEmailIcon});
    if (present(c.address))
        items.append({strings(customerProfileWidgetsTexts::address), *c.address, materialIcon::locationOn});
    return items;
}

QList<CustomerInfoItem> businessItems(const Customer& c, const AppStrings& strings)
{
    QList<CustomerInfoItem> items;
    if (present(c.vatNumber))
        items.append({strings(customerProfileWidgetsTexts::vat), *c.vatNumber, receiptIcon});
    if (present(c.iban))
        items.append({strings(customerProfileWidgetsTexts::iban), *c.iban, bankIcon});
    if (present(c.currentMol))
        items.append({strings(customerProfileWidgetsTexts::mol), *c.currentMol, profilePersonIcon});
    return items;
}

// The avatar, the name, the e-mail when present and the labels as read-only chips.
QHBoxLayout* profileHeader(const Customer& c, int avatarSize, TextStyleRole nameStyle, QWidget* parent)
{
    auto* header = new QHBoxLayout;
    header->addWidget(customerAvatar(c.name, avatarSize, true, parent), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* name = plainLabel(c.name, "customerDetailName", parent);
    name->setFont(themeOf(parent).font(nameStyle));
    name->setWordWrap(true);
    titles->addWidget(name);
    if (!c.email.isEmpty())
        titles->addWidget(mutedLabel(c.email, "customerDetailEmail", parent));
    if (!c.labels.isEmpty()) {
        auto* chips = new QWidget(parent);
        chips->setObjectName(QStringLiteral("customerDetailLabels"));
        auto* flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 4, 0, 0);
        for (const CustomerLabel& label : c.labels)
            flow->addWidget(new CustomerLabelChip(label, false, chips));
        titles->addWidget(chips);
    }
    header->addLayout(titles, 1);
    return header;
}

// Widgets side by side, sharing the width, while each gets the width it needs; one under another
// in a narrower place, so that the page around them never scrolls sideways.
class SideBySideOrStacked final : public QWidget {
public:
    explicit SideBySideOrStacked(QWidget* parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        setObjectName(QStringLiteral("customerSavedAssets"));
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    void add(QWidget* widget)
    {
        m_layout->addWidget(widget, 1, Qt::AlignTop);
        m_widgets.append(widget);
    }

    // As narrow as the widest one alone.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (QWidget* widget : m_widgets)
            width = std::max(width, widget->minimumSizeHint().width());
        return QSize(width, QWidget::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        int needed = m_layout->spacing() * std::max<qsizetype>(0, m_widgets.size() - 1);
        for (QWidget* widget : m_widgets)
            needed += widget->minimumSizeHint().width();
        const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction) {
            m_layout->setDirection(direction);
            updateGeometry();
        }
    }

private:
    QBoxLayout* m_layout;
    QList<QWidget*> m_widgets;
};

// The three saved-asset sections of a customer.
QList<QWidget*> savedAssetSections(const PageContext& services, const QString& customerId, QWidget* parent)
{
    ProviderContainer& account = *services.account;
    SavedAssetsSection::OpenTruckAssignment openTruckAssignment;
    if (const std::shared_ptr<PartnersExtensions> partners = account.read(partnersExtensionsPoint))
        openTruckAssignment = [partners, &account](QWidget* context, const CustomerTruck& truck) {
            partners->openTruckAssignment(context, account, truck);
        };
    QList<QWidget*> sections;
    for (SavedAssetKind kind : {SavedAssetKind::truck, SavedAssetKind::trailer, SavedAssetKind::driver})
        sections.append(new SavedAssetsSection(account, kind, customerId, openTruckAssignment, parent));
    return sections;
}

std::function<void()> addressBookOpener(const PageContext& services)
{
    QPointer<AppRouter> router = services.router;
    return [router] {
        if (router)
            router->push(QStringLiteral("/people/addresses"));
    };
}

} // namespace

QLabel* customerAvatar(const QString& name, int size, bool highlighted, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    QLabel* avatar = plainLabel(customerAvatarLetter(name), "customerAvatar", parent);
    avatar->setFixedSize(size, size);
    avatar->setAlignment(Qt::AlignCenter);
    QFont font = avatar->font();
    font.setBold(true);
    font.setPixelSize(std::max(12, size * 2 / 5));
    avatar->setFont(font);
    const QColor fill = highlighted ? theme.scheme.primary : theme.scheme.surfaceVariant;
    const QColor ink = highlighted ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant;
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px;")
                              .arg(cssColor(fill), cssColor(ink))
                              .arg(size / 2));
    return avatar;
}

// ---------------------------------------------------------------------------------------------
CustomerInfoCard::CustomerInfoCard(const QString& title, char16_t icon, const QList<CustomerInfoItem>& items,
                                   QWidget* parent)
    : QFrame(parent)
{
    styleCard(this, "customerInfoCard");
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* glyph = new MaterialIconLabel(icon, 20, this);
    glyph->setColor(theme.scheme.primary);
    header->addWidget(glyph);
    QLabel* caption = plainLabel(title, "customerInfoCardTitle", this);
    caption->setFont(theme.font(TextStyleRole::titleSmall));
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(caption, 1);
    layout->addLayout(header);
    layout->addWidget(divider(this));
    for (const CustomerInfoItem& item : items)
        layout->addWidget(infoRow(item, this));
    layout->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
CustomerProfileListSection::CustomerProfileListSection(const char* objectName, char16_t icon, QWidget* parent)
    : QFrame(parent)
{
    styleCard(this, objectName);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, m_header);
    glyph->setColor(theme.scheme.primary);
    header->addWidget(glyph);
    m_title = plainLabel(QString(), "profileSectionTitle", m_header);
    m_title->setFont(theme.font(TextStyleRole::titleSmall));
    header->addWidget(m_title, 1);
    layout->addWidget(m_header);
    layout->addWidget(divider(this));
    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

void CustomerProfileListSection::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateHeader();
        rebuild();
    }
}

void CustomerProfileListSection::toggleExpanded()
{
    m_expanded = !m_expanded;
    rebuild();
}

void CustomerProfileListSection::rebuild()
{
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* host = m_body->parentWidget();
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    if (isLoading()) {
        m_body->addWidget(busyBar(QStringLiteral("profileSectionLoading"), host), 0, Qt::AlignHCenter);
        return;
    }
    if (const std::optional<QString> failure = errorText()) {
        QLabel* line = plainLabel(*failure, "profileSectionError", host);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        m_body->addWidget(line);
        return;
    }
    const int count = rowCount();
    if (count == 0) {
        m_body->addWidget(mutedLabel(emptyText(), "profileSectionEmpty", host), 0, Qt::AlignHCenter);
        return;
    }
    const int shown = m_expanded ? count : std::min(count, collapsedRows);
    for (int i = 0; i < shown; ++i)
        m_body->addWidget(buildRow(i, host));
    if (count > collapsedRows) {
        auto* toggle = new QPushButton(host);
        toggle->setObjectName(QStringLiteral("profileSectionMore"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setText(m_expanded ? strings(customerProfileWidgetsTexts::less)
                                   : QStringLiteral("+ ") + QString::number(count - collapsedRows) + strings(customerProfileWidgetsTexts::more));
        toggle->setIcon(materialIconOf(m_expanded ? expandLessIcon : expandMoreIcon, theme.scheme.primary, 18));
        toggle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
        connect(toggle, &QPushButton::clicked, this, [this] { toggleExpanded(); });
        m_body->addWidget(toggle, 0, Qt::AlignHCenter);
    }
}

// ---------------------------------------------------------------------------------------------
CustomerContractorsSection::CustomerContractorsSection(ProviderContainer& account, QString customerId, QWidget* parent)
    : CustomerProfileListSection("customerContractors", materialIcon::people, parent), m_account(account),
      m_customerId(std::move(customerId))
{
    const AppTheme& theme = themeOf(parent);
    QToolButton* edit = iconToolButton(QStringLiteral("customerContractorsEdit"), materialIcon::edit,
                                       theme.scheme.onSurfaceVariant, AppStrings::of(parent)(customerProfileWidgetsTexts::edit), m_header);
    m_header->layout()->addWidget(edit);
    connect(edit, &QToolButton::clicked, this, &CustomerContractorsSection::openEditor);
    retranslateHeader();
    m_subscription = m_account.listen(customerContractorsProvider(m_customerId), [this] { rebuild(); });
    rebuild();
}

CustomerContractorsSection::~CustomerContractorsSection() = default;

void CustomerContractorsSection::retranslateHeader()
{
    m_title->setText(AppStrings::of(this)(customerProfileWidgetsTexts::contractors));
}

bool CustomerContractorsSection::isLoading() const
{
    return m_account.read(customerContractorsProvider(m_customerId)).isLoading();
}

std::optional<QString> CustomerContractorsSection::errorText() const
{
    if (m_account.read(customerContractorsProvider(m_customerId)).hasError())
        return AppStrings::of(this)(customerProfileWidgetsTexts::contractorsError);
    return std::nullopt;
}

QString CustomerContractorsSection::emptyText() const
{
    return AppStrings::of(this)(customerProfileWidgetsTexts::noContractors);
}

int CustomerContractorsSection::rowCount() const
{
    const auto& value = m_account.read(customerContractorsProvider(m_customerId));
    return value.hasValue() ? int(value.value().size()) : 0;
}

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
    QStringList details;
    for (const auto& part : {contact.phoneNumber, contact.email}) {
        if (part && !part->isEmpty())
            details << *part;
    }
    if (!details.isEmpty()) {
        QLabel* line = mutedLabel(details.join(QStringLiteral(" | ")), "customerContractorDetails", row);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(line);
    }
    layout->addLayout(column, 1);
    return row;
}

void CustomerContractorsSection::openEditor()
{
    QPointer<CustomerContractorsSection> self(this);
    ProviderContainer* account = &m_account;
    const QString customerId = m_customerId;
    startOwnedTask(this, QStringLiteral("customerContractors"), [self, account, customerId]() -> QCoro::Task<void> {
        // The account may end (a sign-out) while the editor is open.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        const AppStrings& strings = AppStrings::of(self);
        auto* dialog = new QDialog(self->window());
        dialog->setObjectName(QStringLiteral("customerContractorsDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(strings(customerProfileWidgetsTexts::contractors));
        dialog->setFixedWidth(500);
        auto* layout = new QVBoxLayout(dialog);
        auto* titleRow = new QHBoxLayout;
        QLabel* title = plainLabel(strings(customerProfileWidgetsTexts::contractors), nullptr, dialog);
        title->setFont(themeOf(dialog).font(TextStyleRole::titleMedium));
        titleRow->addWidget(title, 1);
        QToolButton* close = iconToolButton(QStringLiteral("customerContractorsClose"), materialIcon::close,
                                            themeOf(dialog).scheme.onSurface, strings(customerProfileWidgetsTexts::close), dialog);
        titleRow->addWidget(close);
        layout->addLayout(titleRow);
        layout->addWidget(divider(dialog));
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(new ContractorContactPicker(*account, customerId, scroll));
        layout->addWidget(scroll, 1);
        QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
        dialog->resize(500, 480);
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
    m_subscription = m_account.listen(member, [this, member] {
        const auto& value = m_account.read(member);
        m_groups = value.hasValue() ? groupAddressUsages(value.value()) : QList<AddressUsageGroup>();
        rebuild();
    });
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

int AddressesUsedSection::rowCount() const
{
    return int(m_groups.size());
}

QWidget* AddressesUsedSection::buildRow(int index, QWidget* parent)
{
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
    if (present(group.companyName)) {
        QLabel* company = plainLabel(*group.companyName, "customerAddressUsedCompany", row);
        QFont medium = company->font();
        medium.setWeight(QFont::Medium);
        company->setFont(medium);
        column->addWidget(company);
    }
    QLabel* text = plainLabel(group.address ? *group.address : strings(customerProfileWidgetsTexts::unknownAddress), "customerAddressUsedText", row);
    text->setWordWrap(true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(text);
    auto* chips = new QHBoxLayout;
    const auto chip = [&](const char* name, const QString& label, const QColor& color) {
        QLabel* c = plainLabel(label, name, row);
        QColor fill = color;
        fill.setAlphaF(0.1);
        c->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                             .arg(cssColor(color), cssColor(fill)));
        chips->addWidget(c);
    };
    if (group.loading > 0)
        chip("customerAddressLoadingChip", strings(customerProfileWidgetsTexts::loadingChip) + QString::number(group.loading) + QStringLiteral("x)"),
             QColor(0x21, 0x96, 0xF3));
    if (group.unloading > 0)
        chip("customerAddressUnloadingChip",
             strings(customerProfileWidgetsTexts::unloadingChip) + QString::number(group.unloading) + QStringLiteral("x)"), QColor(0xFF, 0x98, 0x00));
    chips->addStretch(1);
    column->addLayout(chips);
    layout->addLayout(column, 1);
    layout->addWidget(new MaterialIconLabel(materialIcon::chevronRight, 20, row));
    row->setMinimumHeight(layout->sizeHint().height());
    connect(row, &QPushButton::clicked, this, [this] {
        if (m_openAddressBook)
            m_openAddressBook();
    });
    return row;
}

// ---------------------------------------------------------------------------------------------
CustomerDetailsPanel::CustomerDetailsPanel(const PageContext& services, const Customer& c,
                                           std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDetailsPanel"));
    const AppStrings& strings = AppStrings::of(parent);
    QVBoxLayout* column = scrolledDetailColumn(this);
    QWidget* content = column->parentWidget();

    QHBoxLayout* header = profileHeader(c, 72, TextStyleRole::headlineSmall, content);
    const DetailActions actions = addDetailActions(header, "customerEditButton", "customerDeleteButton", content);
    connect(actions.edit, &QPushButton::clicked, this, [onEdit] {
        if (onEdit)
            onEdit();
    });
    connect(actions.remove, &QPushButton::clicked, this, [onDelete] {
        if (onDelete)
            onDelete();
    });
    column->addLayout(header);

    auto* cards = new QHBoxLayout;
    auto* contact = new CustomerInfoCard(strings(customerProfileWidgetsTexts::contactDetails), contactPhoneIcon, contactItems(c, strings, false), content);
    contact->setObjectName(QStringLiteral("customerContactCard"));
    auto* business = new CustomerInfoCard(strings(customerProfileWidgetsTexts::businessDetails), materialIcon::business, businessItems(c, strings), content);
    business->setObjectName(QStringLiteral("customerBusinessCard"));
    // Each card keeps its own outline after the rename.
    for (QFrame* card : {static_cast<QFrame*>(contact), static_cast<QFrame*>(business)})
        styleCard(card, card->objectName().toLatin1().constData());
    cards->addWidget(contact, 1);
    cards->addWidget(business, 1);
    column->addLayout(cards);

    auto* assets = new SideBySideOrStacked(content);
    for (QWidget* section : savedAssetSections(services, c.id, assets))
        assets->add(section);
    column->addWidget(assets);
    column->addWidget(new CustomerContractorsSection(*services.account, c.id, content));
    column->addWidget(new AddressesUsedSection(*services.account, c.id, addressBookOpener(services), content));

    column->addWidget(new CustomerTripsSection(*services.account, c.id, content));
    column->addStretch(1);
}

CustomerDetailsPanel::~CustomerDetailsPanel() = default;

// ---------------------------------------------------------------------------------------------
CustomerProfileSheet::CustomerProfileSheet(const PageContext& services, const Customer& c, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerProfileSheet"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addLayout(profileHeader(c, 56, TextStyleRole::titleLarge, this));

    // A section whose items are all absent takes no room at all.
    const auto section = [&](const char* name, char16_t icon, const TextPair& title, const QList<CustomerInfoItem>& items) {
        if (items.isEmpty())
            return;
        auto* frame = new QWidget(this);
        frame->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QHBoxLayout;
        auto* glyph = new MaterialIconLabel(icon, 20, frame);
        glyph->setColor(theme.scheme.primary);
        header->addWidget(glyph);
        QLabel* caption = plainLabel(strings(title), nullptr, frame);
        caption->setFont(theme.font(TextStyleRole::titleSmall));
        caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(caption, 1);
        layout->addLayout(header);
        layout->addWidget(divider(frame));
        for (const CustomerInfoItem& item : items)
            layout->addWidget(infoRow(item, frame));
        column->addWidget(frame);
    };
    section("customerSheetContact", contactPhoneIcon, customerProfileWidgetsTexts::contactDetails, contactItems(c, strings, true));
    section("customerSheetBusiness", materialIcon::business, customerProfileWidgetsTexts::businessDetails, businessItems(c, strings));
    for (QWidget* assets : savedAssetSections(services, c.id, this))
        column->addWidget(assets);
    column->addWidget(new CustomerContractorsSection(*services.account, c.id, this));
    column->addWidget(new AddressesUsedSection(*services.account, c.id, addressBookOpener(services), this));
    column->addStretch(1);
}

void showCustomerDetailsSheet(QWidget* context, const PageContext& services, const Customer& customer,
                              std::function<void()> onEdit, std::function<void()> onDelete)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* content = new CustomerProfileSheet(services, customer, context);
    content->setParent(nullptr);
    QPushButton* remove = variantButton(QStringLiteral("customerSheetDelete"), strings(customerProfileWidgetsTexts::remove), "outlined", nullptr);
    remove->setIcon(materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 18));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    QPushButton* edit = variantButton(QStringLiteral("customerSheetEdit"), strings(customerProfileWidgetsTexts::edit), "filled", nullptr);
    edit->setIcon(materialIconOf(materialIcon::edit, theme.scheme.onPrimary, 18));
    for (QPushButton* button : {remove, edit})
        button->setMinimumHeight(48);
    AppBottomSheet::Options options;
    options.title = strings(customerProfileWidgetsTexts::customerDetails);
    // Opens at 65 % of the window and is dragged between 20 % (which closes it) and 95 %.
    options.initialHeightFactor = 0.65;
    options.minHeightFactor = 0.2;
    options.maxHeightFactor = 0.95;
    auto* sheet = new AppBottomSheet(context->window(), content, options, {remove, edit});
    sheet->setObjectName(QStringLiteral("customerDetailsSheet"));
    QObject::connect(edit, &QPushButton::clicked, sheet, [sheet, onEdit = std::move(onEdit)] {
        sheet->dismiss();
        if (onEdit)
            onEdit();
    });
    QObject::connect(remove, &QPushButton::clicked, sheet, [sheet, onDelete = std::move(onDelete)] {
        sheet->dismiss();
        if (onDelete)
            onDelete();
    });
}

} // namespace quorvane
