/*
 * Builds the widgets that show one saved address, either as a plain column of rows or as the full
 * panel, and asks before an address is deleted. The panel's header, location card and preferences
 * card are filled once in the constructor from the Address passed in. The customers card is
 * different: showUsages() empties and refills it when the usages provider for that address reports
 * a change. It relies on the layout that card() hands back, so that card must exist before the
 * panel starts to listen.
 */
#include "partners/ui/AddressDetailPanel.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/api/AddressProviders.h"
#include "partners/ui/AddressBookWidgetsParts.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/GpsLoadingVisitBadge.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using addressBookWidgetsParts::mutedLabel;
using addressBookWidgetsParts::plainLabel;

// A small rounded chip: the text in `color` on the same colour at 10 %.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent)
{
    QLabel* label = plainLabel(text, nullptr, parent);
    // The fill is a copy, so the text keeps its full opacity while the background drops to a
    // tenth.
    QColor fill = color;
    fill.setAlphaF(0.1);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                             .arg(cssColor(color), cssColor(fill)));
    return label;
}

// An icon, a small label and the value under it.
QWidget* detailRow(char16_t icon, const QString& label, const QString& value, const char* name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* glyph = new MaterialIconLabel(icon, 18, row);
    glyph->setColor(themeOf(parent).scheme.primary);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* small = mutedLabel(label, row);
    small->setFont(themeOf(parent).font(TextStyleRole::labelSmall));
    QLabel* text = plainLabel(value, name, row);
    text->setWordWrap(true);
    // Lets the user select the value with the mouse, for example to copy an address or a place id.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(small);
    texts->addWidget(text);
    // The text column takes the remaining width, which gives the word-wrapped value a width to
    // wrap in.
    layout->addLayout(texts, 1);
    return row;
}

// Builds a titled card and hands its layout back through `body`, where the caller appends its
// content. The layout already holds two items, the header row at index 0 and the divider at index
// 1, and showUsages() counts on exactly these two. The frame has `parent` as its owner but is in
// no layout yet, so the caller must place it.
QFrame* card(char16_t icon, const QString& title, const char* name, QWidget* parent, QVBoxLayout** body)
{
    auto* frame = new QFrame(parent);
    customer_ui::styleCard(frame, name);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* glyph = new MaterialIconLabel(icon, 20, frame);
    glyph->setColor(theme.scheme.primary);
    header->addWidget(glyph);
    QLabel* caption = plainLabel(title, nullptr, frame);
    caption->setFont(theme.font(TextStyleRole::titleSmall));
    header->addWidget(caption, 1);
    layout->addLayout(header);
    layout->addWidget(customer_ui::divider(frame));
    *body = layout;
    return frame;
}

// Needs both `lat` and `lng` to be set, as they are dereferenced without a test; the callers check
// first. Six fixed decimals and a point in any language: 42.5 and 23.25 give "42.500000,
// 23.250000".
QString coordinatesText(const Address& a)
{
    return QString::number(*a.lat, 'f', 6) + QStringLiteral(", ") + QString::number(*a.lng, 'f', 6);
}

// A round badge: the corner radius is half the side, and so is the icon. A size of 72 gives a
// radius of 36 and an icon of 36 by 36 pixels.
QLabel* pinBadge(int size, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* badge = plainTextLabel(parent);
    badge->setFixedSize(size, size);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(cssColor(theme.scheme.primaryContainer)).arg(size / 2));
    badge->setPixmap(materialIconOf(materialIcon::locationOn, theme.scheme.primary, size / 2).pixmap(size / 2, size / 2));
    return badge;
}

} // namespace

// ---------------------------------------------------------------------------------------------
QWidget* buildAddressDetailRows(const Address& a, bool withUsageCount, QWidget* parent)
{
    // Rows for data the entry lacks are left out here, while the panel's preferences card keeps
    // its rows and shows a placeholder for a missing comment. The address row is always present.
    // The caller gets a widget owned by `parent` and places it.
    const AppStrings& strings = AppStrings::of(parent);
    const Language language = strings.language();
    auto* rows = new QWidget(parent);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detailRow(materialIcon::locationOn, strings(commonTexts::address), a.address, "detailAddress", rows));
    // A position counts only when both halves are present, which coordinatesText() requires.
    if (a.lat && a.lng)
        layout->addWidget(detailRow(materialIcon::myLocation, strings(addressBookWidgetsTexts::coordinates), coordinatesText(a),
                                    "detailCoordinates", rows));
    // Either value is enough: a time type can be stored without a time, and a time without a type.
    if (a.preferredLoadingTime || a.preferredLoadingTimeType)
        layout->addWidget(detailRow(materialIcon::schedule, strings(partnersSharedTexts::preferredLoadingTime),
                                    preferredLoadingTimeLabel(a, language), "detailPreferredTime", rows));
    if (a.lastUsedComment)
        layout->addWidget(detailRow(materialIcon::description, strings(addressBookWidgetsTexts::lastComment), *a.lastUsedComment,
                                    "detailComment", rows));
    if (withUsageCount)
        layout->addWidget(detailRow(materialIcon::history, strings(addressBookWidgetsTexts::usageCount),
                                    usageCountText(a.usageCount, language), "detailUsageCount", rows));
    return rows;
}

// Only the id and the customers callback are kept from the arguments. The texts are copied into
// labels here and not refreshed later, so showing changed address data takes a new panel. `a` is
// not used after the constructor returns.
AddressDetailPanel::AddressDetailPanel(ProviderContainer& account, const Address& a, std::function<void()> onEdit,
                                       std::function<void()> onDelete, std::function<void()> onOpenCustomers,
                                       QWidget* parent)
    : QWidget(parent), m_account(account), m_onOpenCustomers(std::move(onOpenCustomers)), m_addressId(a.id)
{
    setObjectName(QStringLiteral("addressDetailPanel"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = strings.language();
    QVBoxLayout* column = customer_ui::scrolledDetailColumn(this);
    // The labels and cards are made as children of the widget that carries the column, not of the
    // panel itself, so that they belong to the scrolled content.
    QWidget* content = column->parentWidget();

    // Header.
    auto* header = new QHBoxLayout;
    header->addWidget(pinBadge(72, content), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* name = plainLabel(a.companyName, "detailCompanyName", content);
    name->setFont(theme.font(TextStyleRole::headlineSmall));
    name->setWordWrap(true);
    titles->addWidget(name);
    QLabel* line = mutedLabel(a.address, content);
    line->setWordWrap(true);
    titles->addWidget(line);
    // The chip repeats the preferred time in the header when the rule allows it; the preferences
    // card below shows the row in either case.
    if (showsPreferredTimeChip(a)) {
        QLabel* timeChip = chip(strings(addressBookWidgetsTexts::preferredPrefix) + preferredLoadingTimeLabel(a, language),
                                theme.scheme.primary, content);
        timeChip->setObjectName(QStringLiteral("detailTimeChip"));
        titles->addWidget(timeChip, 0, Qt::AlignLeft);
    }
    header->addLayout(titles, 1);
    const customer_ui::DetailActions actions = customer_ui::addDetailActions(header, "detailEdit", "detailDelete", content);
    // An empty callback leaves its button disabled. The click handlers call the callbacks without
    // a test, and calling an empty std::function throws, so this state is what keeps them from
    // being reached.
    actions.edit->setEnabled(static_cast<bool>(onEdit));
    actions.remove->setEnabled(static_cast<bool>(onDelete));
    connect(actions.edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
    connect(actions.remove, &QPushButton::clicked, this, [onDelete] { onDelete(); });
    column->addLayout(header);
    column->addWidget(new GpsLoadingVisitBadge(account, a.address, a.lat, a.lng, true, content), 0, Qt::AlignLeft);

    // Location details and preferences side by side.
    auto* cards = new QHBoxLayout;
    // One variable serves all three cards: every call of card() points it at the new card's
    // layout, so a card's rows must be added before the next card is made.
    QVBoxLayout* body = nullptr;
    QFrame* location = card(materialIcon::place, strings(addressBookWidgetsTexts::locationDetails), "locationCard", content, &body);
    body->addWidget(detailRow(materialIcon::locationOn, strings(commonTexts::address), a.address, nullptr, location));
    if (a.lat && a.lng)
        body->addWidget(detailRow(materialIcon::myLocation, strings(addressBookWidgetsTexts::coordinates), coordinatesText(a),
                                  "detailCoordinates", location));
    if (a.placeId)
        body->addWidget(detailRow(materialIcon::infoOutline, strings(addressBookWidgetsTexts::placeId), *a.placeId, "detailPlaceId", location));
    // The two cards share a row and get the same height; the stretch gathers the spare space under
    // the rows of the shorter one.
    body->addStretch(1);
    QFrame* prefs = card(materialIcon::settings, strings(addressBookWidgetsTexts::preferences), "preferencesCard", content, &body);
    body->addWidget(detailRow(materialIcon::schedule, strings(partnersSharedTexts::preferredLoadingTime), preferredLoadingTimeLabel(a, language),
                              "detailPreferredTime", prefs));
    // Unlike the optional rows of the location card, this one stays when there is no comment and
    // says so.
    body->addWidget(detailRow(materialIcon::description, strings(addressBookWidgetsTexts::lastComment),
                              a.lastUsedComment ? *a.lastUsedComment : strings(addressBookWidgetsTexts::noComment), "detailComment", prefs));
    body->addStretch(1);
    cards->addWidget(location, 1);
    cards->addWidget(prefs, 1);
    column->addLayout(cards);

    // The returned frame is not kept, because `content` owns it and body->parentWidget() gives it
    // back below. No stretch is added to this card: showUsages() would take it for an old row and
    // remove it.
    card(materialIcon::people, strings(addressBookWidgetsTexts::customersTitle), "customersCard", content, &body);
    m_usages = body;
    column->addWidget(body->parentWidget());
    column->addStretch(1);

    // Listening comes after m_usages is set, since the callback uses it at once. The direct call
    // that follows fills the card from the provider's current state, without waiting for the next
    // change. The callback captures `this`, and the subscription is a member, so it goes together
    // with the panel.
    m_subscription = m_account.listen(addressCustomerUsagesProvider(m_addressId), [this] { showUsages(); });
    showUsages();
}

// Defined here and not in the header, where ProviderSubscription is only declared: the unique_ptr
// needs the complete type to destroy it.
AddressDetailPanel::~AddressDetailPanel() = default;

// Rebuilds the list from the provider's present state: a busy bar, an error line, an empty line,
// or one button per customer. Calling it again is fine at any moment after the constructor has set
// m_usages, because it clears the earlier result first.
void AddressDetailPanel::showUsages()
{
    // Keep the title row and the divider; replace what follows.
    while (m_usages->count() > 2) {
        // Items move up as they are taken, so index 2 is the next one until only the title row and
        // the divider remain. takeAt() passes the item's ownership to the caller, hence the
        // delete; the widget is separate and goes through deleteLater(), so that a row whose click
        // is still being handled outlives its handler.
        QLayoutItem* item = m_usages->takeAt(2);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QWidget* host = m_usages->parentWidget();
    const AppStrings& strings = AppStrings::of(host);
    const AppTheme& theme = themeOf(host);
    const AsyncValue<QList<AddressCustomerUsage>>& state = m_account.read(addressCustomerUsagesProvider(m_addressId));
    // Loading and failure are handled first because value() below is meant for a state that holds
    // data.
    if (state.isLoading()) {
        m_usages->addWidget(busyBar(QStringLiteral("customersLoading"), host), 0, Qt::AlignHCenter);
        return;
    }
    if (state.hasError()) {
        QLabel* error = plainLabel(strings(partnersSharedTexts::errorLoadingCustomers), "customersError", host);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        m_usages->addWidget(error);
        return;
    }
    const QList<AddressCustomerUsage>& rows = state.value();
    if (rows.isEmpty()) {
        m_usages->addWidget(plainLabel(strings(addressBookWidgetsTexts::customersEmpty), "customersEmpty", host));
        return;
    }
    // Groups by customer, in the order of their first row.
    QList<QString> order;
    // QHash keeps no order of its own, so `order` records each customer's first appearance. Rows
    // for customers A, B, A give the order A, B, with two rows in A's group and one in B's.
    QHash<QString, QList<AddressCustomerUsage>> groups;
    for (const AddressCustomerUsage& row : rows) {
        if (!groups.contains(row.customerId))
            order.append(row.customerId);
        // operator[] creates a missing group, so this must follow the contains() test; the other
        // way round, no customer would be added to `order`.
        groups[row.customerId].append(row);
    }
    for (const QString& customerId : order) {
        const QList<AddressCustomerUsage>& group = groups[customerId];
        // A group is created together with its first row, so first() has something to return. The
        // name comes from that row alone; a missing one becomes an empty string, shown below as
        // "?" and the unknown customer text.
        const QString name = group.first().customerName.value_or(QString());
        auto* line = new QPushButton(host);
        line->setObjectName(QStringLiteral("customerUsageRow"));
        line->setFlat(true);
        line->setCursor(Qt::PointingHandCursor);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it. Without this minimum the row would be too low for its two lines.
        line->setMinimumHeight(56);
        auto* layout = new QHBoxLayout(line);
        QLabel* initial = plainLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), nullptr, line);
        initial->setFixedSize(32, 32);
        initial->setAlignment(Qt::AlignCenter);
        initial->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 16px;")
                                   .arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.onPrimaryContainer)));
        layout->addWidget(initial);
        auto* texts = new QVBoxLayout;
        QLabel* nameLabel = plainLabel(name.isEmpty() ? strings(addressBookWidgetsTexts::unknownCustomer) : name, "customerUsageName", line);
        // The name's own width is ignored, so a long one is cut off instead of widening the whole
        // card.
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(nameLabel);
        auto* chips = new QHBoxLayout;
        // Counts the group's rows of one activity type, compared exactly and with case. Rows of
        // another type still make the customer appear, but add to neither chip.
        const auto count = [&group](const char* type) {
            return std::count_if(group.begin(), group.end(),
                                 [type](const AddressCustomerUsage& u) { return u.activityType == QLatin1String(type); });
        };
        // A count of zero shows no chip. For three loading rows, the text ends in "3x)".
        if (const auto n = count("loading"); n > 0) {
            QLabel* c = chip(strings(partnersSharedTexts::loadingChip) + QString::number(n) + QStringLiteral("x)"), QColor(0x21, 0x96, 0xF3), line);
            c->setObjectName(QStringLiteral("loadingChip"));
            chips->addWidget(c);
        }
        if (const auto m = count("unloading"); m > 0) {
            QLabel* c = chip(strings(partnersSharedTexts::unloadingChip) + QString::number(m) + QStringLiteral("x)"), QColor(0xFF, 0x98, 0x00), line);
            c->setObjectName(QStringLiteral("unloadingChip"));
            chips->addWidget(c);
        }
        chips->addStretch(1);
        texts->addLayout(chips);
        layout->addLayout(texts, 1);
        auto* chevron = new MaterialIconLabel(materialIcon::chevronRight, 20, line);
        layout->addWidget(chevron);
        // The callback takes no argument, so each row leads to the same action whichever customer
        // it shows.
        connect(line, &QPushButton::clicked, this, [this] {
            if (m_onOpenCustomers)
                m_onOpenCustomers();
        });
        m_usages->addWidget(line);
    }
}

// ---------------------------------------------------------------------------------------------
QString addressDeletionMessage(const AppStrings& strings, const Address& address)
{
    return strings(addressBookWidgetsTexts::deleteQuestion) + QStringLiteral(" \"") + address.companyName + QStringLiteral("\"?\n\n")
        + strings(commonTexts::cannotUndo);
}

// Takes the address by value, because a coroutine may outlive the caller's object while the dialog
// is open. The answer is true only on an explicit confirmation: a missing context or a dialog
// closed without an answer gives false.
QCoro::Task<bool> confirmAddressDeletion(QWidget* context, Address address)
{
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const QString message = addressDeletionMessage(strings, address);
    const std::optional<bool> answer = co_await showConfirmDialog(context, strings(addressBookWidgetsTexts::deleteTitle), message,
                                                                 strings(commonTexts::deleteText));
    co_return answer.value_or(false);
}

} // namespace quorvane
