#include "partners/ui/CustomerListWidgets.h"

#include "domain/customers/CustomerDataProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerProfileRules.h"
#include "partners/api/CustomerProviders.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerUiParts.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::divider;
using customer_ui::mutedLabel;
using customer_ui::plainLabel;
using customer_ui::styleCard;

namespace {
namespace customerListWidgetsTexts {
constexpr TextPair searchHint{"Search customers (name, email, phone, VAT, etc.)",
                              "Търсене на клиенти (име, имейл, телефон, ДДС и др.)"};
constexpr TextPair allCustomers{"All Customers", "Всички клиенти"};
constexpr TextPair total{" total", " общо"};
constexpr TextPair selectToView{"Select a customer to view details", "Изберете клиент, за да видите детайли"};
constexpr TextPair orAdd{"Or add a new customer to get started", "Или добавете нов клиент, за да започнете"};
constexpr TextPair addNew{"Add New Customer", "Добави нов клиент"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair confirmDelete{"Confirm Delete", "Потвърди изтриване"};
constexpr TextPair deleteQuestion{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
constexpr TextPair cannotUndo{"This action cannot be undone.", "Това действие не може да бъде отменено."};
constexpr TextPair deletedSuffix{" deleted", " е изтрит"};
constexpr TextPair call{"Call", "Обаждане"};
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair noEmailApp{"Could not open the email app", "Приложението за имейл не може да се отвори"};
constexpr TextPair emailFailed{"Failed to send email: ", "Имейлът не бе изпратен: "};
constexpr TextPair noPhoneApp{"Could not open the phone app", "Приложението за телефон не може да се отвори"};
constexpr TextPair callFailed{"Failed to call: ", "Обаждането не бе успешно: "};
} // namespace customerListWidgetsTexts

constexpr int rowHeight = 64;
constexpr int buttonSize = 32;
constexpr int swipeStart = 12;
constexpr double swipeDeleteFraction = 0.4;
constexpr char16_t personIcon = 0xe7fd;
constexpr char16_t phoneIcon = 0xe0cd;
constexpr char16_t emailIcon = 0xe0be;
constexpr QRgb callGreen = 0xFF4CAF50;

// Paints the rows of CustomerRowsView.
class CustomerRowDelegate : public QStyledItemDelegate {
public:
    explicit CustomerRowDelegate(CustomerRowsView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTheme& theme = themeOf(m_view);
        const CustomerRowsModel* model = m_view->rowsModel();
        const Customer& customer = model->customerAt(index.row());
        const bool selected = model->isSelected(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect rect = option.rect;
        if (index.row() == m_view->swipedRow() && m_view->swipeOffset() < 0) {
            // The error-coloured ground with a bin shows under the row as it moves.
            painter->fillRect(rect, theme.scheme.error);
            const QRect bin(rect.right() - 16 - 24, rect.center().y() - 12, 24, 24);
            painter->drawPixmap(bin, materialIconOf(materialIcon::deleteOutline, theme.scheme.onError, 24).pixmap(24, 24));
            rect.translate(m_view->swipeOffset(), 0);
            painter->fillRect(rect, theme.scheme.surface);
        }
        if (selected) {
            QColor tint = theme.scheme.primary;
            tint.setAlphaF(0.1);
            painter->fillRect(rect, tint);
            painter->fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), theme.scheme.primary);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = theme.scheme.onSurface;
            hover.setAlphaF(0.04);
            painter->fillRect(rect, hover);
        }
        const QRect avatar(rect.left() + 12, rect.center().y() - 20, 40, 40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? theme.scheme.primary : theme.scheme.surfaceVariant);
        painter->drawEllipse(avatar);
        QFont letterFont = option.font;
        letterFont.setBold(true);
        letterFont.setPixelSize(16);
        painter->setFont(letterFont);
        painter->setPen(selected ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant);
        painter->drawText(avatar, Qt::AlignCenter, customerAvatarLetter(customer.name));

        const int buttons = m_view->withDeleteButton() ? 2 : 1;
        const int textRight = rect.right() - 8 - buttons * (buttonSize + 4);
        const QRect textRect(avatar.right() + 12, rect.top() + 10, std::max(0, textRight - avatar.right() - 12),
                             rect.height() - 20);
        QFont nameFont = theme.font(TextStyleRole::bodyLarge);
        nameFont.setWeight(QFont::Medium);
        painter->setFont(nameFont);
        painter->setPen(theme.scheme.onSurface);
        const QFontMetrics nameMetrics(nameFont);
        painter->drawText(QRect(textRect.left(), textRect.top(), textRect.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(customer.name, Qt::ElideRight, textRect.width()));
        const QFont emailFont = theme.font(TextStyleRole::bodySmall);
        painter->setFont(emailFont);
        painter->setPen(theme.scheme.onSurfaceVariant);
        const QFontMetrics emailMetrics(emailFont);
        painter->drawText(QRect(textRect.left(), textRect.bottom() - emailMetrics.height(), textRect.width(), emailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, emailMetrics.elidedText(customer.email, Qt::ElideRight, textRect.width()));

        const QRect editRect = m_view->buttonRect(index.row(), CustomerRowsView::Button::edit).translated(rect.left() - option.rect.left(), 0);
        painter->drawPixmap(editRect.adjusted(6, 6, -6, -6),
                            materialIconOf(materialIcon::edit, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
        if (m_view->withDeleteButton()) {
            const QRect removeRect = m_view->buttonRect(index.row(), CustomerRowsView::Button::remove).translated(rect.left() - option.rect.left(), 0);
            painter->drawPixmap(removeRect.adjusted(6, 6, -6, -6),
                                materialIconOf(materialIcon::deleteOutline, theme.scheme.error, 20).pixmap(20, 20));
        }
        painter->restore();
    }

private:
    CustomerRowsView* m_view;
};

} // namespace

// ---------------------------------------------------------------------------------------------
CustomerSearchField::CustomerSearchField(ProviderContainer& account, QWidget* parent)
    : QLineEdit(parent), m_account(account)
{
    setObjectName(QStringLiteral("customerSearchField"));
    setClearButtonEnabled(true);
    addAction(materialIconOf(materialIcon::search, themeOf(parent).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    setText(m_account.read(customerSearchQueryProvider));
    setCursorPosition(text().size());
    // Every change of the text, the clear button's too, goes to the shared search.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_account.read(customerSearchQueryProvider) != text)
            m_account.set(customerSearchQueryProvider, text);
    });
    m_subscription = m_account.listen(customerSearchQueryProvider, [this] {
        const QString shared = m_account.read(customerSearchQueryProvider);
        if (shared != text()) {
            setText(shared);
            setCursorPosition(shared.size());
        }
    });
    setPlaceholderText(AppStrings::of(parent ? parent : this)(customerListWidgetsTexts::searchHint));
}

CustomerSearchField::~CustomerSearchField() = default;

void CustomerSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setPlaceholderText(AppStrings::of(this)(customerListWidgetsTexts::searchHint));
    QLineEdit::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
void CustomerRowsModel::setCustomers(QList<Customer> customers, QString selectedId)
{
    beginResetModel();
    m_customers = std::move(customers);
    m_selectedId = std::move(selectedId);
    endResetModel();
}

QVariant CustomerRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_customers.size())
        return {};
    const Customer& customer = m_customers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return customer.name;
    case Qt::ToolTipRole:
        return customer.email;
    case Qt::UserRole:
        return customer.id;
    default:
        return {};
    }
}

CustomerRowsView::CustomerRowsView(bool withDeleteButton, bool swipeToDelete, QWidget* parent)
    : QListView(parent), m_model(new CustomerRowsModel(this)), m_withDelete(withDeleteButton), m_swipeToDelete(swipeToDelete)
{
    setObjectName(QStringLiteral("customerList"));
    setModel(m_model);
    setItemDelegate(new CustomerRowDelegate(this));
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CustomerRowsView::setCustomers(QList<Customer> customers, QString selectedId)
{
    m_model->setCustomers(std::move(customers), std::move(selectedId));
}

QRect CustomerRowsView::buttonRect(int row, Button button) const
{
    const QRect rect = visualRect(m_model->index(row));
    const int slot = (button == Button::remove || !m_withDelete) ? 0 : 1;
    const int right = rect.right() - 8 - slot * (buttonSize + 4);
    return QRect(right - buttonSize + 1, rect.center().y() - buttonSize / 2, buttonSize, buttonSize);
}

void CustomerRowsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void CustomerRowsView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && m_swipeToDelete && (event->buttons() & Qt::LeftButton)) {
        const int dx = event->position().toPoint().x() - m_pressAt->x();
        if (m_swipeRow >= 0 || dx < -swipeStart) {
            if (m_swipeRow < 0)
                m_swipeRow = indexAt(*m_pressAt).row();
            m_swipeOffset = std::min(0, dx);
            viewport()->update();
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void CustomerRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPoint> pressAt = std::exchange(m_pressAt, std::nullopt);
    const int swiped = std::exchange(m_swipeRow, -1);
    const int offset = std::exchange(m_swipeOffset, 0);
    if (swiped >= 0) {
        viewport()->update();
        if (-offset > viewport()->width() * swipeDeleteFraction && swiped < m_model->rowCount())
            emit deleteRequested(m_model->customerAt(swiped));
        return;
    }
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !pressAt || (at - *pressAt).manhattanLength() > swipeStart)
        return;
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    const Customer customer = m_model->customerAt(index.row());
    if (buttonRect(index.row(), Button::edit).contains(at))
        emit editRequested(customer);
    else if (m_withDelete && buttonRect(index.row(), Button::remove).contains(at))
        emit deleteRequested(customer);
    else
        emit rowTapped(customer);
}

// ---------------------------------------------------------------------------------------------
CustomerListPanel::CustomerListPanel(const PageContext& services, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_services(services), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("customerListPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomerSearchField(*m_services.account, this));
    m_rows = new CustomerRowsView(false, true, this);
    layout->addWidget(m_rows, 1);
    connect(m_rows, &CustomerRowsView::editRequested, this, [this](const Customer& customer) {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit(customer);
    });
    connect(m_rows, &CustomerRowsView::rowTapped, this, [this](const Customer& customer) {
        showCustomerDetailsSheet(this, m_services, customer, [this, customer] {
            if (m_callbacks.onEdit)
                m_callbacks.onEdit(customer);
        }, [this, customer] { deleteBySwipe(customer); });
    });
    connect(m_rows, &CustomerRowsView::deleteRequested, this, &CustomerListPanel::deleteBySwipe);
}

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
        auto ask = confirmCustomerDeletion(self, customer.name);
        const bool confirmed = co_await std::move(ask);
        if (!confirmed || !self)
            co_return;
        // The notifier lives as long as the account: past the deletion it says whether the
        // account is still there, whatever became of this panel.
        QPointer<CustomerActionsNotifier> actions = &account->read(customerActionsProvider);
        auto removal = actions->deleteCustomer(customer.id);
        co_await std::move(removal);
        if (!actions || actions->state().kind == CustomerActionState::Kind::failed)
            co_return;
        account->invalidate(customersListProvider);
        if (self && self->m_selected && self->m_selected->id == customer.id && self->m_callbacks.onSelect)
            self->m_callbacks.onSelect(std::nullopt);
        if (host)
            showFloatingSnackMessage(host, customer.name + AppStrings::of(host)(customerListWidgetsTexts::deletedSuffix));
    });
}

// ---------------------------------------------------------------------------------------------
CustomerMasterDetailView::CustomerMasterDetailView(const PageContext& services, Callbacks callbacks,
                                                   QWidget* parent)
    : QWidget(parent), m_services(services), m_callbacks(std::move(callbacks))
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
    m_listCard->setMinimumWidth(240);
    row->addWidget(m_listCard, 3);
    row->addWidget(m_detailCard, 7);

    connect(m_rows, &CustomerRowsView::rowTapped, this, [this](const Customer& c) {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect(c);
    });
    connect(m_rows, &CustomerRowsView::editRequested, this, [this](const Customer& c) {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit(c);
    });
    connect(m_rows, &CustomerRowsView::deleteRequested, this, [this](const Customer& c) {
        if (m_callbacks.onDelete)
            m_callbacks.onDelete(c);
    });
}

void CustomerMasterDetailView::setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected)
{
    m_count->setText(QString::number(customers.size()) + AppStrings::of(this)(customerListWidgetsTexts::total));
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
        m_detail->hide();
        m_detail->deleteLater();
    }
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (selected) {
        const Customer customer = *selected;
        m_detail = new CustomerDetailsPanel(m_services, customer,
            [this, customer] {
                if (m_callbacks.onEdit)
                    m_callbacks.onEdit(customer);
            },
            [this, customer] {
                if (m_callbacks.onDelete)
                    m_callbacks.onDelete(customer);
            },
            m_detailCard);
    } else {
        m_detail = new QWidget(m_detailCard);
        m_detail->setObjectName(QStringLiteral("customerDetailPlaceholder"));
        auto* layout = new QVBoxLayout(m_detail);
        layout->addStretch(1);
        auto* icon = new MaterialIconLabel(personIcon, 64, m_detail);
        icon->setColor(theme.scheme.outline);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = plainLabel(strings(customerListWidgetsTexts::selectToView), "customerDetailPlaceholderTitle", m_detail);
        title->setFont(theme.font(TextStyleRole::titleMedium));
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addWidget(plainLabel(strings(customerListWidgetsTexts::orAdd), nullptr, m_detail), 0, Qt::AlignHCenter);
        QPushButton* add = variantButton(QStringLiteral("customerDetailAdd"), strings(customerListWidgetsTexts::addNew), "filled", m_detail);
        add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
        connect(add, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onAdd)
                m_callbacks.onAdd();
        });
        layout->addWidget(add, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    m_detailCard->layout()->addWidget(m_detail);
}

// ---------------------------------------------------------------------------------------------
CustomerCard::CustomerCard(const Customer& c, Callbacks callbacks, QWidget* parent)
    : QFrame(parent), m_customer(c), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("customerCard"));
    setCursor(Qt::PointingHandCursor);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setStyleSheet(QStringLiteral("QFrame#customerCard { border: 1px solid %1; border-radius: 12px; background: %2; }")
                      .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->addWidget(customerAvatar(c.name, 40, true, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    QLabel* name = plainLabel(c.name, "customerCardName", this);
    QFont semibold = theme.font(TextStyleRole::titleSmall);
    semibold.setWeight(QFont::DemiBold);
    name->setFont(semibold);
    name->setWordWrap(true);
    name->setMaximumHeight(QFontMetrics(semibold).lineSpacing() * 2 + 2);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    if (!c.labels.isEmpty()) {
        auto* chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("customerCardLabels"));
        auto* flow = new FlowLayout(chips, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const CustomerLabel& label : c.labels.mid(0, 3))
            flow->addWidget(new CustomerLabelChip(label, false, chips, true));
        column->addWidget(chips);
    }
    const auto line = [&](const char* objectName, char16_t icon, const QString& text, bool link, int maxLines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* glyph = new MaterialIconLabel(icon, 14, this);
        glyph->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(glyph, 0, Qt::AlignTop);
        QLabel* label = plainLabel(text, objectName, this);
        label->setWordWrap(maxLines > 1);
        label->setFont(theme.font(TextStyleRole::bodySmall));
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (link)
            label->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(cssColor(theme.scheme.primary)));
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    if (!c.email.isEmpty())
        line("customerCardEmail", emailIcon, c.email, static_cast<bool>(m_callbacks.onEmail), 1);
    if (c.phoneNumber && !c.phoneNumber->isEmpty())
        line("customerCardPhone", phoneIcon, *c.phoneNumber, static_cast<bool>(m_callbacks.onCall), 1);
    if (c.address && !c.address->isEmpty())
        line("customerCardAddress", materialIcon::locationOn, *c.address, false, 4);
    layout->addLayout(column, 1);
    const auto roundButton = [&](const char* objectName, char16_t icon, const QColor& color, const TextPair& tip,
                                 const std::function<void()>& action) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setToolTip(strings(tip));
        button->setFixedSize(36, 36);
        button->setIcon(materialIconOf(icon, Qt::white, 18));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 18px; }").arg(cssColor(color)));
        connect(button, &QToolButton::clicked, this, [action] { action(); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    };
    if (m_callbacks.onCall)
        roundButton("customerCardCall", phoneIcon, QColor::fromRgba(callGreen), customerListWidgetsTexts::call, m_callbacks.onCall);
    if (m_callbacks.onEmail)
        roundButton("customerCardEmailButton", emailIcon, theme.scheme.primary, customerListWidgetsTexts::email, m_callbacks.onEmail);
}

QCoro::Task<void> CustomerCard::swipeToDelete()
{
    QPointer<CustomerCard> self(this);
    auto ask = confirmCustomerDeletion(this, m_customer.name);
    const bool confirmed = co_await std::move(ask);
    if (!confirmed || !self)
        co_return;
    // The card goes from the list at once; the deletion reports its own outcome.
    hide();
    if (m_callbacks.onDelete)
        m_callbacks.onDelete();
}

void CustomerCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    m_swiping = false;
    QFrame::mousePressEvent(event);
}

void CustomerCard::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && (event->buttons() & Qt::LeftButton) && m_callbacks.onDelete) {
        const int dx = event->position().toPoint().x() - m_pressAt->x();
        m_swiping = m_swiping || dx < -swipeStart;
    }
    QFrame::mouseMoveEvent(event);
}

void CustomerCard::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPoint> pressAt = std::exchange(m_pressAt, std::nullopt);
    const bool swiping = std::exchange(m_swiping, false);
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressAt)
        return;
    const QPoint at = event->position().toPoint();
    if (swiping) {
        if (pressAt->x() - at.x() > width() * swipeDeleteFraction)
            startOwnedTask(this, QStringLiteral("customerCardSwipe"), [this] { return swipeToDelete(); });
        return;
    }
    if (!rect().contains(at))
        return;
    // The e-mail and phone lines are links when the card has those actions.
    QWidget* hit = childAt(at);
    const QString name = hit ? hit->objectName() : QString();
    if (name == u"customerCardEmail" && m_callbacks.onEmail)
        m_callbacks.onEmail();
    else if (name == u"customerCardPhone" && m_callbacks.onCall)
        m_callbacks.onCall();
    else if (m_callbacks.onTap)
        m_callbacks.onTap();
}

void CustomerCard::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (m_callbacks.onLongPress)
        m_callbacks.onLongPress();
}

// ---------------------------------------------------------------------------------------------
QCoro::Task<bool> confirmCustomerDeletion(QWidget* context, QString name)
{
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("customerDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(customerListWidgetsTexts::confirmDelete));
    auto* layout = new QVBoxLayout(dialog);
    QLabel* title = plainLabel(strings(customerListWidgetsTexts::confirmDelete), nullptr, dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    QLabel* question = plainLabel(strings(customerListWidgetsTexts::deleteQuestion) + name + u'?', "customerDeleteQuestion", dialog);
    question->setWordWrap(true);
    layout->addWidget(question);
    QLabel* note = plainLabel(strings(customerListWidgetsTexts::cannotUndo), nullptr, dialog);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* no = variantButton(QStringLiteral("customerDeleteCancel"), strings(customerListWidgetsTexts::cancel), "text", dialog);
    QPushButton* yes = variantButton(QStringLiteral("customerDeleteConfirm"), strings(customerListWidgetsTexts::remove), "filled", dialog);
    yes->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                           .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await openAndAwait(dialog);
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
    url.setPath(digitsAndPlusOnly(phone), QUrl::DecodedMode);
    return url;
}

namespace {
bool launch(QWidget* context, SystemOpener& opener, const QUrl& url, const TextPair& cannot, const TextPair& failed)
{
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

bool launchEmailApp(QWidget* context, SystemOpener& opener, const QString& email)
{
    return launch(context, opener, customerEmailUrl(email), customerListWidgetsTexts::noEmailApp, customerListWidgetsTexts::emailFailed);
}

bool launchPhoneCall(QWidget* context, SystemOpener& opener, const QString& phone)
{
    return launch(context, opener, customerPhoneUrl(phone), customerListWidgetsTexts::noPhoneApp, customerListWidgetsTexts::callFailed);
}

} // namespace quorvane
