/*
 * Builds one customer's profile in two arrangements, a wide panel and a narrow sheet, out of the
 * same helpers. The helpers turn the customer record into captioned items, a header, saved-asset
 * sections and a callback that opens the address book; each constructor then lays them out from
 * top to bottom. The header, contact and business details show the record as it was at
 * construction, while the list sections below get the account and the customer's id to find their
 * own data. The account in the given services is dereferenced without a check, so it must be set
 * and must outlive the widgets.
 */
#include "partners/ui/CustomerProfileSheet.h"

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
#include "partners/ui/CustomerProfileSections.h"
#include "partners/ui/CustomerProfileWidgets.h"
#include "partners/ui/CustomerProfileWidgetsParts.h"
#include "partners/ui/CustomerTripsSection.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/SavedAssetsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

namespace {

using customerProfileWidgetsParts::infoRow;
using customerProfileWidgetsParts::present;

// Collects only the values that exist, in display order, so a customer with just an e-mail gives
// one item and one with nothing gives an empty list. The sheet flag changes the phone caption and
// nothing else.
QList<CustomerInfoItem> contactItems(const Customer& c, const AppStrings& strings, bool sheet)
{
    QList<CustomerInfoItem> items;
    if (present(c.phoneNumber))
        items.append({strings(sheet ? commonTexts::phoneNumber : commonTexts::phone), *c.phoneNumber, materialIcon::phone});
    if (!c.email.isEmpty())
        items.append({strings(commonTexts::email), c.email, materialIcon::email});
    if (present(c.address))
        items.append({strings(commonTexts::address), *c.address, materialIcon::locationOn});
    return items;
}

// The list may be empty: the sheet then drops the whole section, while the panel still creates its
// card.
QList<CustomerInfoItem> businessItems(const Customer& c, const AppStrings& strings)
{
    QList<CustomerInfoItem> items;
    if (present(c.vatNumber))
        items.append({strings(commonTexts::vatNumber), *c.vatNumber, materialIcon::receipt});
    if (present(c.iban))
        items.append({strings(commonTexts::iban), *c.iban, materialIcon::accountBalance});
    if (present(c.currentMol))
        items.append({strings(commonTexts::mol), *c.currentMol, materialIcon::person});
    return items;
}

// The avatar, the name, the e-mail when present and the labels as read-only chips.
QHBoxLayout* profileHeader(const Customer& c, int avatarSize, TextStyleRole nameStyle, QWidget* parent)
{
    // The layout starts without an owner, so the caller has to add it to another layout. For the
    // same reason the widgets get their parent directly instead of through the layout.
    auto* header = new QHBoxLayout;
    header->addWidget(customerAvatar(c.name, avatarSize, true, parent), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* name = plainLabel(c.name, "customerDetailName", parent);
    name->setFont(themeOf(parent).font(nameStyle));
    name->setWordWrap(true);
    titles->addWidget(name);
    if (!c.email.isEmpty())
        titles->addWidget(mutedLabel(c.email, "customerDetailEmail", parent));
    // Without labels no container is made, so no empty strip is left under the name.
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
        // resizeEvent() compares the width with the widgets and the spacing alone; margins other
        // than zero would have to be counted there too.
        m_layout->setContentsMargins(0, 0, 0, 0);
    }

    // Widgets have to come in through here: the layout places them, and m_widgets is what both
    // width calculations go through. The equal stretch shares the width evenly.
    void add(QWidget* widget)
    {
        m_layout->addWidget(widget, 1, Qt::AlignTop);
        m_widgets.append(widget);
    }

    // As narrow as the widest one alone.
    QSize minimumSizeHint() const override
    {
        // While the widgets stand side by side, the layout's own minimum is the sum of their
        // widths. Reporting that would keep a parent layout from ever making this widget narrow
        // enough to stack. For widths of 200, 260 and 180 the answer is 260 and not 640 or more.
        int width = 0;
        for (QWidget* widget : m_widgets)
            width = std::max(width, widget->minimumSizeHint().width());
        // The height comes from the layout in its present direction, so it grows when the widgets
        // are stacked.
        return QSize(width, QWidget::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Adds one gap between each two neighbours to the minimum widths. With widths of 200, 260
        // and 180 and a spacing of 6, needed is 12 + 640 = 652: a width of 652 stays side by side
        // and 651 stacks. The max keeps the gap count from going to -1 when there are no widgets.
        int needed = m_layout->spacing() * std::max<qsizetype>(0, m_widgets.size() - 1);
        for (QWidget* widget : m_widgets)
            needed += widget->minimumSizeHint().width();
        const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Only a real switch touches the layout, so a resize that stays on the same side of the
        // limit causes no further layout work. After a switch the height hint is different, and
        // updateGeometry() makes the parent ask for it again.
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
    // Without the extension the callback stays empty and is handed to the sections that way.
    // Otherwise the lambda shares ownership of the extension, but it holds the account only by
    // reference.
    if (const std::shared_ptr<PartnersExtensions> partners = account.read(partnersExtensionsPoint))
        openTruckAssignment = [partners, &account](QWidget* context, const CustomerTruck& truck) {
            partners->openTruckAssignment(context, account, truck);
        };
    QList<QWidget*> sections;
    // This order is also the order on screen, and all three kinds receive the same truck callback.
    for (SavedAssetKind kind : {SavedAssetKind::truck, SavedAssetKind::trailer, SavedAssetKind::driver})
        sections.append(new SavedAssetsSection(account, kind, customerId, openTruckAssignment, parent));
    return sections;
}

// The callback can be clicked long after this call, so it holds the router weakly; once the router
// is gone a click does nothing.
std::function<void()> addressBookOpener(const PageContext& services)
{
    QPointer<AppRouter> router = services.router;
    return [router] {
        if (router)
            router->push(QStringLiteral("/people/addresses"));
    };
}

} // namespace

// ---------------------------------------------------------------------------------------------
CustomerDetailsPanel::CustomerDetailsPanel(const PageContext& services, const Customer& c,
                                           std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerDetailsPanel"));
    const AppStrings& strings = AppStrings::of(parent);
    QVBoxLayout* column = scrolledDetailColumn(this);
    // The column lies on the widget that scrolls. The panel's parts are parented to that widget
    // and not to the panel, so that they move with the scrolling.
    QWidget* content = column->parentWidget();

    QHBoxLayout* header = profileHeader(c, 72, TextStyleRole::headlineSmall, content);
    const DetailActions actions = addDetailActions(header, "customerEditButton", "customerDeleteButton", content);
    // The panel only passes the click on and changes nothing itself. The callback is copied into
    // the connection and may be empty, in which case the button has no effect.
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
    auto* contact = new CustomerInfoCard(strings(commonTexts::contactDetails), materialIcon::contactPhone, contactItems(c, strings, false), content);
    contact->setObjectName(QStringLiteral("customerContactCard"));
    auto* business = new CustomerInfoCard(strings(customerProfileWidgetsTexts::businessDetails), materialIcon::business, businessItems(c, strings), content);
    business->setObjectName(QStringLiteral("customerBusinessCard"));
    // Each card keeps its own outline after the rename.
    for (QFrame* card : {static_cast<QFrame*>(contact), static_cast<QFrame*>(business)})
        styleCard(card, card->objectName().toLatin1().constData());
    // Equal stretch gives both cards half of the width. Unlike the saved assets below, they stay
    // side by side however narrow the panel gets.
    cards->addWidget(contact, 1);
    cards->addWidget(business, 1);
    column->addLayout(cards);

    auto* assets = new SideBySideOrStacked(content);
    // The sections are created as children of the container, so it owns them even before add()
    // places them.
    for (QWidget* section : savedAssetSections(services, c.id, assets))
        assets->add(section);
    column->addWidget(assets);
    column->addWidget(new CustomerContractorsSection(*services.account, c.id, content));
    column->addWidget(new AddressesUsedSection(*services.account, c.id, addressBookOpener(services), content));

    // The trips are part of this panel only; the sheet goes without them.
    column->addWidget(new CustomerTripsSection(*services.account, c.id, content));
    // Takes up the spare height, so the sections stay together at the top of a tall panel.
    column->addStretch(1);
}

// The header knows ProviderSubscription only by name, so the vector's unique_ptr elements have to
// be destroyed here, where the type is complete.
CustomerDetailsPanel::~CustomerDetailsPanel() = default;

// ---------------------------------------------------------------------------------------------
CustomerProfileSheet::CustomerProfileSheet(const PageContext& services, const Customer& c, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerProfileSheet"));
    // The parent may be null, as it is by default; texts and theme are then looked up from the
    // sheet itself.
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
        // A long translated caption takes the width that is left and cannot force the sheet to
        // become wider.
        caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(caption, 1);
        layout->addLayout(header);
        layout->addWidget(divider(frame));
        for (const CustomerInfoItem& item : items)
            layout->addWidget(infoRow(item, frame));
        column->addWidget(frame);
    };
    section("customerSheetContact", materialIcon::contactPhone, commonTexts::contactDetails, contactItems(c, strings, true));
    section("customerSheetBusiness", materialIcon::business, customerProfileWidgetsTexts::businessDetails, businessItems(c, strings));
    // The saved assets go straight into the column, one under another, with no side-by-side
    // arrangement as in the panel.
    for (QWidget* assets : savedAssetSections(services, c.id, this))
        column->addWidget(assets);
    column->addWidget(new CustomerContractorsSection(*services.account, c.id, this));
    column->addWidget(new AddressesUsedSection(*services.account, c.id, addressBookOpener(services), this));
    column->addStretch(1);
}

} // namespace quorvane
