#include "partners/ui/CustomersScreen.h"

#include "core/data/DataProviders.h"
#include "core/models/DomainErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerProviders.h"
#include "core/ui/MaterialIcons.h"
#include "partners/ui/ContractorContactPicker.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/SavedAssetsSection.h"

#include <QEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QDialog>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace texts {
constexpr TextPair title{"Customers", "Клиенти"};
constexpr TextPair search{"Search", "Търсене"};
constexpr TextPair refresh{"Refresh", "Обнови"};
constexpr TextPair addCustomer{"Add Customer", "Добави клиент"};
constexpr TextPair loadError{"Error loading customers", "Грешка при зареждане на клиенти"};
constexpr TextPair noCustomers{"No customers found", "Няма намерени клиенти"};
constexpr TextPair firstCustomer{"Add your first customer to get started",
                                        "Добавете първия си клиент, за да започнете"};
constexpr TextPair total{" total", " общо"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair confirmDelete{"Confirm Delete", "Потвърди изтриване"};
constexpr TextPair deleteQuestion{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
constexpr TextPair cannotUndo{"This action cannot be undone.", "Това действие не може да бъде отменено."};
constexpr TextPair selectCustomer{"Select a customer to see the details", "Изберете клиент, за да видите детайлите"};
constexpr TextPair vat{"VAT Number", "ДДС номер"};
constexpr TextPair eik{"EIK", "ЕИК"};
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair phone{"Phone Number", "Телефонен номер"};
constexpr TextPair address{"Address", "Адрес"};
constexpr TextPair iban{"IBAN", "IBAN"};
constexpr TextPair mol{"MOL", "МОЛ"};
constexpr TextPair statistics{"Statistics", "Статистика"};
constexpr TextPair noStatistics{"No statistics available", "Няма налична статистика"};
constexpr TextPair trips{"Work orders", "Поръчки"};
constexpr TextPair completed{"Completed", "Завършени"};
constexpr TextPair active{"Active", "Активни"};
constexpr TextPair value{"Lifetime value", "Обща стойност"};
constexpr TextPair savedTrucks{"Saved Trucks", "Запазени камиони"};
constexpr TextPair savedTrailers{"Saved Trailers", "Запазени ремаркета"};
constexpr TextPair savedDrivers{"Saved Drivers", "Запазени шофьори"};
constexpr TextPair none{"None", "Няма"};
constexpr TextPair defaultMark{" (default)", " (по подразбиране)"};
constexpr TextPair truckConnections{"Truck connections", "Връзки на камиона"};
constexpr TextPair deleted{"Customer deleted", "Клиентът е изтрит"};
constexpr TextPair error{"Error: ", "Грешка: "};
constexpr TextPair contractors{"Contractors", "Контрагенти"};
constexpr TextPair contractorsError{"Error loading contractors", "Грешка при зареждане на подизпълнителите"};
constexpr TextPair noContractors{"No contractors added yet", "Все още няма добавени подизпълнители"};
constexpr TextPair close{"Close", "Затвори"};
} // namespace texts

namespace {

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names, addresses and VIES texts are data, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = plainLabel(text, nullptr, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

template<typename Row>
QString assetLine(const Row& row, const QString& text, const AppStrings& strings)
{
    return text + QStringLiteral(" · ") + QString::number(row.usageCount) + u'x'
        + (row.isDefault ? strings(texts::defaultMark) : QString());
}

} // namespace

CustomersScreen::CustomersScreen(CustomersScreenServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("customersScreen"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* root = new QHBoxLayout(this);

    auto* listPane = new QWidget(this);
    listPane->setObjectName(QStringLiteral("customersListPane"));
    auto* listLayout = new QVBoxLayout(listPane);
    auto* header = new QHBoxLayout;
    m_title = heading(strings(texts::title), listPane);
    m_title->setObjectName(QStringLiteral("customersTitle"));
    m_count = plainLabel(QString(), "customersCount", listPane);
    header->addWidget(m_title);
    header->addWidget(m_count);
    header->addStretch();
    auto* add = new QPushButton(strings(texts::addCustomer), listPane);
    add->setObjectName(QStringLiteral("addCustomerButton"));
    header->addWidget(add);
    listLayout->addLayout(header);
    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setPlaceholderText(strings(texts::search));
    m_search->setClearButtonEnabled(true);
    listLayout->addWidget(m_search);
    m_list = new QListWidget(listPane);
    m_list->setObjectName(QStringLiteral("customerList"));
    listLayout->addWidget(m_list, 1);
    root->addWidget(listPane, 3);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_detail = new QWidget(scroll);
    m_detail->setObjectName(QStringLiteral("customerDetailPanel"));
    m_detailLayout = new QVBoxLayout(m_detail);
    scroll->setWidget(m_detail);
    root->addWidget(scroll, 7);

    connect(add, &QPushButton::clicked, this, [this] { editCustomer(std::nullopt); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            select(item->data(Qt::UserRole).toString());
    });

    m_listSubscription = m_services.account->listen(customersListProvider, [this] { rebuildList(); });
    rebuildList();
    rebuildDetail();
}

CustomersScreen::~CustomersScreen() = default;

void CustomersScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

void CustomersScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts are read when the rows are built: a new language builds them again, once per burst.
    if (event->type() == QEvent::LanguageChange && !m_textsPending) {
        m_textsPending = true;
        QTimer::singleShot(0, this, [this] {
            m_textsPending = false;
            const AppStrings& strings = AppStrings::of(this);
            m_title->setText(strings(texts::title));
            m_search->setPlaceholderText(strings(texts::search));
            if (auto* add = findChild<QPushButton*>(QStringLiteral("addCustomerButton")))
                add->setText(strings(texts::addCustomer));
            rebuildList();
            rebuildDetail();
        });
    }
}

QList<Customer> CustomersScreen::currentCustomers() const
{
    const auto& value = m_services.account->read(customersListProvider);
    return value.hasValue() ? value.value() : QList<Customer>();
}

void CustomersScreen::rebuildList()
{
    const AppStrings& strings = AppStrings::of(this);
    const auto& value = m_services.account->read(customersListProvider);
    const QString selected = m_selection ? m_selection->id : QString();
    QSignalBlocker block(m_list);
    m_list->clear();
    if (value.hasError()) {
        m_count->clear();
        auto* item = new QListWidgetItem(strings(texts::loadError), m_list);
        item->setFlags(Qt::NoItemFlags);
        return;
    }
    const QList<Customer> all = currentCustomers();
    const QList<Customer> shown = filterCustomers(all, m_search->text());
    m_count->setText(QString::number(shown.size()) + strings(texts::total));
    if (shown.isEmpty() && !(value.isLoading() && all.isEmpty())) {
        auto* item = new QListWidgetItem(
            strings(texts::noCustomers) + (all.isEmpty() ? u'\n' + strings(texts::firstCustomer) : QString()), m_list);
        item->setFlags(Qt::NoItemFlags);
    }
    for (const Customer& customer : shown) {
        QString text = customer.name;
        if (customer.vatNumber)
            text += u'\n' + *customer.vatNumber;
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(Qt::UserRole, customer.id);
        if (customer.id == selected)
            m_list->setCurrentItem(item);
    }
    // A selection that is gone from a loaded list (deleted by anyone) is dropped.
    if (m_selection && value.hasValue()) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const Customer& c) { return c.id == selected; });
        if (it == all.end()) {
            m_selection.reset();
            rebuildDetail();
        } else if (!(*it == *m_selection)) {
            m_selection = *it;
            rebuildDetail();
        }
    }
}

void CustomersScreen::select(const QString& customerId)
{
    const QList<Customer> all = currentCustomers();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Customer& c) { return c.id == customerId; });
    if (it == all.end())
        return;
    m_selection = *it;
    rebuildDetail();
}

void CustomersScreen::rebuildDetail()
{
    m_detailSubscriptions.clear();
    clearLayout(m_detailLayout);
    const AppStrings& strings = AppStrings::of(this);
    if (!m_selection) {
        auto* hint = plainLabel(strings(texts::selectCustomer), "customerDetailPlaceholder", m_detail);
        hint->setAlignment(Qt::AlignCenter);
        m_detailLayout->addWidget(hint, 1);
        return;
    }
    const Customer customer = *m_selection;
    ProviderContainer& account = *m_services.account;

    auto* header = new QHBoxLayout;
    auto* name = heading(customer.name, m_detail);
    name->setObjectName(QStringLiteral("customerDetailName"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    header->addWidget(name, 1);
    auto* editButton = new QPushButton(strings(texts::edit), m_detail);
    editButton->setObjectName(QStringLiteral("customerEditButton"));
    auto* deleteButton = new QPushButton(strings(texts::remove), m_detail);
    deleteButton->setObjectName(QStringLiteral("customerDeleteButton"));
    header->addWidget(editButton);
    header->addWidget(deleteButton);
    m_detailLayout->addLayout(header);
    connect(editButton, &QPushButton::clicked, this, [this, customer] { editCustomer(customer); });
    connect(deleteButton, &QPushButton::clicked, this, [this, customer] { deleteCustomer(customer); });

    if (!customer.labels.isEmpty()) {
        QStringList names;
        for (const CustomerLabel& label : customer.labels)
            names << label.name;
        m_detailLayout->addWidget(plainLabel(names.join(QStringLiteral(" · ")), "customerDetailLabels", m_detail));
    }
    const std::pair<TextPair, std::optional<QString>> rows[] = {
        {texts::vat, customer.vatNumber},
        {texts::eik, customer.eik},
        {texts::email, customer.email.isEmpty() ? std::nullopt : std::optional<QString>(customer.email)},
        {texts::phone, customer.phoneNumber},
        {texts::address, customer.address},
        {texts::iban, customer.iban},
        {texts::mol, customer.currentMol},
    };
    for (const auto& [label, text] : rows) {
        if (!text || text->isEmpty())
            continue;
        auto* line = new QHBoxLayout;
        auto* caption = plainLabel(strings(label), nullptr, m_detail);
        caption->setMinimumWidth(140);
        caption->setEnabled(false);
        line->addWidget(caption);
        line->addWidget(plainLabel(*text, nullptr, m_detail), 1);
        m_detailLayout->addLayout(line);
    }

    // Statistics of the customer's work orders.
    m_detailLayout->addSpacing(12);
    m_detailLayout->addWidget(heading(strings(texts::statistics), m_detail));
    auto* stats = plainLabel(QString(), "customerStatsText", m_detail);
    m_detailLayout->addWidget(stats);
    const auto statsMember = customerStatsProvider(customer.id);
    const auto showStats = [this, stats, statsMember] {
        const AppStrings& s = AppStrings::of(this);
        const auto& value = m_services.account->read(statsMember);
        if (value.isLoading())
            return;
        if (value.hasError()) {
            stats->setText(s(texts::error) + exceptionText(value.error()));
            return;
        }
        const std::optional<CustomerStats>& row = value.value();
        if (!row) {
            stats->setText(s(texts::noStatistics));
            return;
        }
        stats->setText(s(texts::trips) + QStringLiteral(": ") + QString::number(row->totalTrips) + QStringLiteral("   ")
            + s(texts::completed) + QStringLiteral(": ") + QString::number(row->completedTrips) + QStringLiteral("   ")
            + s(texts::active) + QStringLiteral(": ") + QString::number(row->activeTrips) + u'\n' + s(texts::value)
            + QStringLiteral(": ") + QString::number(row->totalRevenue, 'f', 2) + QStringLiteral(" EUR"));
    };
    m_detailSubscriptions.push_back(account.listen(statsMember, showStats));
    showStats();

    // The carrier assets remembered for the customer.
    for (SavedAssetKind kind : {SavedAssetKind::truck, SavedAssetKind::trailer, SavedAssetKind::driver}) {
        m_detailLayout->addSpacing(8);
        m_detailLayout->addWidget(new SavedAssetsSection(account, kind, customer.id, m_services.openTruckAssignment, m_detail));
    }
    addContractorsSection(customer.id);
    m_detailLayout->addStretch(1);
}

void CustomersScreen::addContractorsSection(const QString& customerId)
{
    const AppStrings& strings = AppStrings::of(this);
    m_detailLayout->addSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(strings(texts::contractors), m_detail), 1);
    auto* edit = iconToolButton(u"customerContractorsEdit"_qs, materialIcon::edit, themeOf(this).scheme.onSurfaceVariant,
                                strings(texts::edit), m_detail);
    header->addWidget(edit);
    m_detailLayout->addLayout(header);
    auto* box = new QWidget(m_detail);
    box->setObjectName(u"customerContractors"_qs);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->addWidget(box);
    const auto member = customerContractorsProvider(customerId);
    const auto show = [this, box, boxLayout, member] {
        const auto& value = m_services.account->read(member);
        if (value.isLoading())
            return;
        clearLayout(boxLayout);
        const AppStrings& s = AppStrings::of(this);
        if (value.hasError()) {
            auto* line = plainLabel(s(texts::contractorsError), nullptr, box);
            QPalette palette = line->palette();
            palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
            line->setPalette(palette);
            boxLayout->addWidget(line);
            return;
        }
        if (value.value().isEmpty())
            boxLayout->addWidget(plainLabel(s(texts::noContractors), nullptr, box));
        for (const CustomerContractor& contact : value.value()) {
            QStringList details;
            for (const auto& part : {contact.phoneNumber, contact.email}) {
                if (part && !part->isEmpty())
                    details << *part;
            }
            auto* row = plainLabel(contact.contractorName, "customerContractorRow", box);
            if (!details.isEmpty())
                row->setText(contact.contractorName + u'\n' + details.join(u" | "_qs));
            boxLayout->addWidget(row);
        }
    };
    m_detailSubscriptions.push_back(m_services.account->listen(member, show));
    show();
    connect(edit, &QToolButton::clicked, this, [this, customerId] {
        QPointer<CustomersScreen> self(this);
        ProviderContainer* account = m_services.account;
        startOwnedTask(this, u"customerContractors"_qs, [self, account, customerId]() -> QCoro::Task<void> {
            auto* dialog = new QDialog(self);
            dialog->setObjectName(u"customerContractorsDialog"_qs);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowTitle(AppStrings::of(self)(texts::contractors));
            dialog->setFixedWidth(500);
            auto* layout = new QVBoxLayout(dialog);
            auto* scroll = new QScrollArea(dialog);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(new ContractorContactPicker(*account, customerId, scroll));
            layout->addWidget(scroll, 1);
            auto* close = variantButton(u"customerContractorsClose"_qs, AppStrings::of(self)(texts::close), "text", dialog);
            layout->addWidget(close, 0, Qt::AlignRight);
            QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
            dialog->resize(500, 480);
            co_await openAndAwait(dialog);
            // The editor saved its own changes; the section shows them when it is still there.
            if (self)
                account->invalidate(customerContractorsProvider(customerId));
        });
    });
}

void CustomersScreen::editCustomer(std::optional<Customer> customer)
{
    QPointer<CustomersScreen> self(this);
    ProviderContainer* account = m_services.account;
    startOwnedTask(this, QStringLiteral("customerForm"), [self, account, customer]() -> QCoro::Task<void> {
        auto open = openCustomerForm(self, *account, customer);
        const bool saved = co_await std::move(open);
        if (!saved || !self)
            co_return;
        account->invalidate(customersListProvider);
    });
}

void CustomersScreen::deleteCustomer(const Customer& customer)
{
    QPointer<CustomersScreen> self(this);
    ProviderContainer* account = m_services.account;
    startOwnedTask(this, QStringLiteral("customerDelete"), [self, account, customer]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const AppStrings& strings = AppStrings::of(self);
        auto ask = showConfirmDialog(self, strings(texts::confirmDelete),
            strings(texts::deleteQuestion) + customer.name + QStringLiteral("? ") + strings(texts::cannotUndo),
            strings(texts::remove));
        const std::optional<bool> answer = co_await std::move(ask);
        if (!answer.value_or(false) || !self)
            co_return;
        QString failure;
        try {
            auto remove = account->read(customersRepositoryProvider).deleteCustomer(customer.id);
            co_await std::move(remove);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        if (!failure.isEmpty()) {
            showErrorSnackMessage(self.data(), AppStrings::of(self)(texts::error) + failure);
            co_return;
        }
        showFloatingSnackMessage(self.data(), AppStrings::of(self)(texts::deleted));
        account->invalidate(customersListProvider);
    });
}

} // namespace quorvane
