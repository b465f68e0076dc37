/*
 * Builds the blocks that tell who supplies, who carries and with what vehicle. Both take their
 * texts from the trip passed in and look at the setup to decide whether pencil buttons stand
 * beside them. In the parties box a forwarded trip swaps which party leads and adds the order
 * numbers. The vehicle row is one wide button of chips, and its press copies the trip the state
 * holds at that moment, not the one the row was built from. The widgets belong to the parent given
 * and are not remembered here, so changed values need another call.
 */
#include "work_orders/detail/ui/TripDetailPanelParts.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/TripRevenue.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/DetailTiles.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace quorvane {

namespace {

using tripDetailParts::mutedLabel;
using tripDetailParts::weightedLabel;

namespace partiesTexts {
constexpr TextPair supplierOrder{"Supplier order", "Заявка на доставчика"};
constexpr TextPair shipperOrder{"Shipper order", "Заявка на товародателя"};
constexpr TextPair vehicleCopied{"Vehicle info copied to clipboard", "Информацията за превозното средство е копирана"};
} // namespace partiesTexts

// An empty company name is passed on as no name at all, so the label rules are not handed a blank
// one. `first` picks the primary name, otherwise the secondary one.
QString partyRoleName(const Trip& trip, const QString& companyName, bool first)
{
    const TripCounterpartyLabels names = tripCounterpartyNames(trip, companyName.isEmpty() ? std::nullopt : std::optional(companyName));
    return first ? names.primaryName : names.secondaryName;
}

} // namespace

// The two name lookups pass opposite values of `first`, so both parties appear once. A trip that
// is not forwarded shows the supplier with the primary name on top and the carrier with the
// secondary name below. A forwarded one shows the carrier with the secondary name on top and the
// supplier with the primary name below.
QWidget* TripDetailPanel::buildPartiesBox(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool forwarded = isForwardedTrip(shown);
    auto* box = new QFrame(parent);
    box->setObjectName(u"detailPartiesBox"_qs);
    box->setProperty("detail", u"box"_qs);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* first = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* role = mutedLabel(strings(forwarded ? commonTexts::carrier : workOrderSharedTexts::supplier), theme, box);
    role->setObjectName(u"detailPrimaryRole"_qs);
    names->addWidget(role);
    QLabel* name = weightedLabel(partyRoleName(shown, m_companyName, !forwarded), 600, box);
    name->setObjectName(u"detailPrimaryName"_qs);
    names->addWidget(name);
    first->addLayout(names, 1);
    // The carrier can be changed from here on a forwarded trip alone, where it is the party in the
    // heading.
    if (forwarded && m_setup.allowQuickEdits)
        first->addWidget(quickEditButton(u"detailChangeCarrier"_qs, strings(workOrderSharedTexts::changeCarrier), WorkOrderQuickEditSection::carrier,
            std::nullopt, box));
    layout->addLayout(first);
    // Role and name must flip together: the label follows `forwarded` and so does the name picked,
    // the reverse of the heading above.
    QLabel* other = detailTextLabel(strings(forwarded ? workOrderSharedTexts::supplier : commonTexts::carrier) + u": "_qs
            + partyRoleName(shown, m_companyName, forwarded),
        box);
    other->setObjectName(u"detailSecondaryLine"_qs);
    other->setWordWrap(true);
    layout->addWidget(other);
    if (forwarded) {
        // The supplier's number may be missing and then its row is left out, while the shipper's
        // row stays whatever the trip number holds.
        const QString supplierOrder = detailSupplierOrderNumber(shown);
        if (!supplierOrder.isEmpty())
            layout->addWidget(detailInfoRow(u"detailSupplierOrder"_qs, materialIcon::localOffer, strings(partiesTexts::supplierOrder), supplierOrder, box));
        layout->addWidget(detailInfoRow(u"detailShipperOrder"_qs, materialIcon::confirmationNumber, strings(partiesTexts::shipperOrder), shown.tripNumber, box));
    }
    return box;
}

// The chips sit inside a tool button, so the whole line is one target for copying. The pencil is a
// sibling of that button, not a child, and pressing it therefore copies nothing.
QWidget* TripDetailPanel::buildVehicleRow(const Trip& shown, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* row = new QWidget(parent);
    row->setObjectName(u"detailVehicleLine"_qs);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* group = new QToolButton(row);
    group->setObjectName(u"detailVehicleRow"_qs);
    group->setToolTip(strings(commonTexts::copy) + u' ' + strings(commonTexts::vehicle));
    group->setAutoRaise(true);
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* chips = new FlowLayout(group, 6);
    // Makes one chip and adds it to the flow. `key` goes into the object name, so "truck" gives
    // "detailChip-truck". The lambda captures by reference and must not outlive this call.
    const auto chip = [&](const char* key, char16_t icon, const TextPair& label, const QString& value) {
        auto* frame = new QFrame(group);
        frame->setObjectName(u"detailChip-"_qs + QString::fromLatin1(key));
        // Mouse events pass through the chip to the button under it, so a press on a chip counts
        // as a press on the row.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setToolTip(strings(label));
        frame->setAccessibleName(strings(label) + u": "_qs + value);
        frame->setProperty("detail", u"chip"_qs);
        auto* inner = new QHBoxLayout(frame);
        inner->setContentsMargins(8, 4, 8, 4);
        inner->setSpacing(4);
        auto* glyph = plainTextLabel(frame);
        glyph->setPixmap(detailIcon(icon, theme.scheme.primary, 16).pixmap(16, 16));
        inner->addWidget(glyph);
        QLabel* text = detailTextLabel(value, frame);
        text->setObjectName(u"value"_qs);
        inner->addWidget(text);
        chips->addWidget(frame);
    };
    // The truck chip is there even without a plate and then says that none is assigned, so the row
    // is never empty. Trailer, driver and phone appear when they have a non-empty value.
    chip("truck", materialIcon::localShipping, commonTexts::truck,
        shown.truckPlateNumber.isEmpty() ? strings(commonTexts::notAssigned) : shown.truckPlateNumber);
    if (shown.trailerPlateNumber && !shown.trailerPlateNumber->isEmpty())
        chip("trailer", materialIcon::rvHookup, commonTexts::trailer, *shown.trailerPlateNumber);
    if (shown.driverName && !shown.driverName->isEmpty())
        chip("driver", materialIcon::personOutline, commonTexts::driver, *shown.driverName);
    if (shown.driverPhone && !shown.driverPhone->isEmpty())
        chip("phone", materialIcon::phone, commonTexts::phone, *shown.driverPhone);
    // Chips wrap, so the button reserves their height at an estimated width: the panel's less 90,
    // but at least 200. A width of 400 gives 310, a width of 250 gives 200, and 0 (as wide as its
    // place) counts as 400.
    group->setMinimumHeight(chips->heightForWidth(qMax(200, (m_setup.width > 0 ? m_setup.width : 400) - 90)));
    QPointer<TripDetailPanel> self(this);
    connect(group, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        // The trip is asked from the state at the press, so the copied text follows stop progress
        // made since the row was built.
        QGuiApplication::clipboard()->setText(vehicleClipboardText(self->m_state->tripWithActivityProgress()));
        // Copying does not depend on the message: without a host the clipboard is still filled.
        if (MessageHost* host = MessageHost::of(self))
            host->showMessage(AppStrings::of(self)(partiesTexts::vehicleCopied));
    });
    line->addWidget(group, 1);
    if (m_setup.allowQuickEdits)
        line->addWidget(quickEditButton(u"detailEditVehicle"_qs, strings(workOrderSharedTexts::editVehicleDetails), WorkOrderQuickEditSection::vehicle,
                            std::nullopt, row),
            0, Qt::AlignTop);
    return row;
}

} // namespace quorvane
