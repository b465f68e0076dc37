/*
 * Shows the customer rows in one card and, in the other, either the selected customer's details or
 * a placeholder with an add button. Data comes in through setCustomers, which refreshes the count
 * and the rows each time but replaces the detail widget only when the selected record differs from
 * the one shown. Taps and buttons go out as signals; the view changes no customer and no selection
 * by itself, so a tap shows in the details only after its owner calls setCustomers with the new
 * selection.
 */
#include "partners/ui/CustomerMasterDetailView.h"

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
#include "partners/ui/CustomerListWidgets.h"
#include "partners/ui/CustomerUiParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::divider;
using customer_ui::plainLabel;
using customer_ui::styleCard;

namespace {

namespace customerListWidgetsTexts {
constexpr TextPair allCustomers{"All Customers", "Всички клиенти"};
constexpr TextPair selectToView{"Select a customer to view details", "Изберете клиент, за да видите детайли"};
constexpr TextPair orAdd{"Or add a new customer to get started", "Или добавете нов клиент, за да започнете"};
constexpr TextPair addNew{"Add New Customer", "Добави нов клиент"};
} // namespace customerListWidgetsTexts


} // namespace

// ---------------------------------------------------------------------------------------------
CustomerMasterDetailView::CustomerMasterDetailView(const PageContext& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("customerMasterDetail"));
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    m_listCard = new QFrame(this);
    styleCard(m_listCard, "customerListCard");
    auto* list = new QVBoxLayout(m_listCard);
    auto* header = new QHBoxLayout;
    QLabel* all = plainLabel(strings(customerListWidgetsTexts::allCustomers), "customerListTitle", m_listCard);
    all->setFont(theme.font(TextStyleRole::titleSmall));
    // The title gives up its own width wish and takes what the count leaves, so a long translation
    // is cut and does not push the count out.
    all->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(all, 1);
    m_count = plainLabel(QString(), "customersCount", m_listCard);
    header->addWidget(m_count);
    list->addLayout(header);
    list->addWidget(new CustomerSearchField(*m_services.account, m_listCard));
    list->addWidget(divider(m_listCard));
    m_rows = new CustomerRowsView(true, false, m_listCard);
    list->addWidget(m_rows, 1);

    m_detailCard = new QFrame(this);
    styleCard(m_detailCard, "customerDetailCard");
    auto* detailLayout = new QVBoxLayout(m_detailCard);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    // The list card takes 30 % of the width and the details the rest. Stretch alone decides, the
    // contents' wishes never do, so the split holds from the first layout on: a view built again
    // for a new theme or language gets it without waiting for a resize.
    for (QFrame* card : {m_listCard, m_detailCard})
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The floor wins over the 30 % share in a narrow window. At a width of 1016 the cards share
    // 1000 after the spacing, 300 and 700; below 816 the list would fall under 240, so it stays
    // there and the details give way.
    m_listCard->setMinimumWidth(240);
    row->addWidget(m_listCard, 3);
    row->addWidget(m_detailCard, 7);

    // Signals are passed straight on, so whoever owns the view decides what a tap, an edit or a
    // deletion does.
    connect(m_rows, &CustomerRowsView::rowTapped, this, &CustomerMasterDetailView::customerSelected);
    connect(m_rows, &CustomerRowsView::editRequested, this, &CustomerMasterDetailView::editRequested);
    connect(m_rows, &CustomerRowsView::deleteRequested, this, &CustomerMasterDetailView::deleteRequested);
}

void CustomerMasterDetailView::setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected,
                                            bool more)
{
    // While further pages may follow, the count is of the rows read so far: "100+".
    m_count->setText(QString::number(customers.size()) + (more ? QStringLiteral("+") : QString())
                     + AppStrings::of(this)(commonTexts::totalSuffix));
    m_rows->setCustomers(customers, selected ? selected->id : QString());
    // The detail is built again only when what it shows changed.
    if (!m_detailBuilt || m_shown != selected)
        showDetail(selected);
}

void CustomerMasterDetailView::showDetail(const std::optional<Customer>& selected)
{
    m_detailBuilt = true;
    m_shown = selected;
    if (m_detail) {
        // The old widget is hidden at once so that it takes no room beside its successor, but is
        // deleted only from the event loop: this call may have started from a button inside it,
        // which must survive its own click handler.
        m_detail->hide();
        m_detail->deleteLater();
    }
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (selected) {
        // A copy for the two callbacks, which run long after the reference passed in may be gone.
        const Customer customer = *selected;
        m_detail = new CustomerDetailsPanel(m_services, customer, [this, customer] { emit editRequested(customer); },
            [this, customer] { emit deleteRequested(customer); }, m_detailCard);
    } else {
        m_detail = new QWidget(m_detailCard);
        m_detail->setObjectName(QStringLiteral("customerDetailPlaceholder"));
        auto* layout = new QVBoxLayout(m_detail);
        // This stretch and the one at the end keep the invitation in the vertical middle of the
        // card.
        layout->addStretch(1);
        auto* icon = new MaterialIconLabel(materialIcon::person, 64, m_detail);
        icon->setColor(theme.scheme.outline);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = plainLabel(strings(customerListWidgetsTexts::selectToView), "customerDetailPlaceholderTitle", m_detail);
        title->setFont(theme.font(TextStyleRole::titleMedium));
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addWidget(plainLabel(strings(customerListWidgetsTexts::orAdd), nullptr, m_detail), 0, Qt::AlignHCenter);
        QPushButton* add = variantButton(QStringLiteral("customerDetailAdd"), strings(customerListWidgetsTexts::addNew), "filled", m_detail);
        add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
        connect(add, &QPushButton::clicked, this, &CustomerMasterDetailView::addRequested);
        layout->addWidget(add, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    // Both branches have set `m_detail` by now, so after the first call it is never null.
    m_detailCard->layout()->addWidget(m_detail);
}

} // namespace quorvane
