/*
 * Carries an order import from a pasted table or a screenshot through the duplicate check and the
 * default comments to the save, and builds the parts its order cards share. `Kind` supplies what
 * differs between customers: parsing, configuration and the import service. Slow work runs in
 * tasks that hold the dialog through a QPointer and check it again after waiting, because it may
 * have been closed or locked meanwhile. Results go into m_orders, followed by a redraw. Card
 * handlers find their order by index, so they check the index before writing.
 */
#include "tariffs/ui/TariffOrderImportFlow.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "tariffs/data/AustrotermOrderImport.h"
#include "tariffs/data/BaumitOrderImport.h"
#include "tariffs/data/ImportedCarrierHistory.h"
#include "tariffs/data/ImportedOrderComments.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/ui/AustrotermOrderImportDialog.h"
#include "tariffs/ui/BaumitOrderImportDialog.h"
#include "tariffs/ui/ImportedOrderFields.h"
#include "tariffs/ui/ScreenshotFiles.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kImportOrderSelected{"Selected", "Избрана"};
constexpr TextPair kImportOrderOpen{"Open work order", "Отвори заявката"};
constexpr TextPair kImportOrderAnother{"Create another order for this group", "Създай още една заявка за тази група"};
constexpr TextPair kImportOrderCarrier{
    "Carrier (optional; select an existing company)", "Превозвач (по избор; изберете съществуваща фирма)"};
constexpr TextPair kImportOrderPickCarrier{
    "Select a company from the suggestions or clear this field.", "Изберете фирма от предложенията или изчистете полето."};
} // namespace

template<typename Kind>
TariffOrderImportFlow<Kind>::TariffOrderImportFlow(ProviderContainer& account, AttachmentChooser chooser,
    TariffOrderImportProfile profile, QWidget* parent)
    : TariffOrderImportDialog(account, std::move(chooser), std::move(profile), parent)
{
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::readTable()
{
    if (m_locked)
        return;
    m_error.reset();
    try {
        // A table that cannot be parsed throws AppError. The handler then passes on an empty row
        // list, and sets the error after useRows() so that nothing done there can replace it.
        useRows(Kind::readPasted(m_paste->toPlainText()));
    } catch (const AppError& error) {
        qDebug().noquote() << m_profile.preparationLog + error.message();
        useRows({});
        m_error = m_profile.unreadable;
    }
    present();
}

// Creates the service on first use and hands out the same one afterwards, so duplicate checks and
// saves share it. It follows the account's lifetime from the start. Tasks copy the shared_ptr,
// which keeps the service alive even if the dialog goes first.
template<typename Kind>
std::shared_ptr<typename Kind::Import> TariffOrderImportFlow<Kind>::importService()
{
    if (!m_import) {
        m_import = Kind::makeImport(m_account);
        m_import->followAccount(m_account.lifetimeTicket());
    }
    return m_import;
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::checkDuplicates()
{
    // With no orders there is nothing to look up, and the dialog does not become busy.
    if (m_orders.isEmpty() || m_locked)
        return;
    m_busy = true;
    present();
    startOwnedTask(this, m_profile.orderPrefix + u"Duplicates"_s,
        [self = QPointer<TariffOrderImportFlow>(this), import = importService(), orders = m_orders,
            log = m_profile.preparationLog]() -> QCoro::Task<void> {
            // Stays empty when the lookup throws, which keeps a failed check apart from one that
            // returned a list.
            std::optional<QList<Order>> checked;
            try {
                auto looking = import->findDuplicates(orders);
                checked = co_await std::move(looking);
            } catch (const std::exception& error) {
                qDebug().noquote() << log + QString::fromUtf8(error.what());
            }
            // The dialog may have been destroyed, closed or locked during the wait; its members
            // are touched only after this test.
            if (!self || !self->stillForThisAccount())
                co_return;
            self->m_busy = false;
            // The lookup worked on a copy of the orders, so its findings are merged into the
            // current list and do not replace it.
            if (checked)
                takeDuplicatesByKey(self->m_orders, *checked);
            else
                self->m_error = self->m_profile.duplicatesFailed;
            self->present();
        });
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::uploadScreenshot()
{
    // An import without a chooser has no way to pick a picture, so the call does nothing.
    if (m_busy || !m_chooser || m_locked)
        return;
    m_busy = true;
    m_error.reset();
    present();
    startOwnedTask(this, m_profile.orderPrefix + u"Screenshot"_s,
        [self = QPointer<TariffOrderImportFlow>(this), chooser = m_chooser,
            settings = m_account.read(orderTableModelSettingsProvider), &clock = m_account.clock(),
            log = m_profile.preparationLog]() -> QCoro::Task<void> {
            auto reading = readPickedScreenshot<Row>(chooser, settings, clock, &Kind::readScreenshot, log);
            const PickedScreenshotRows<Row> picked = co_await std::move(reading);
            if (!self)
                co_return;
            // Released before the lock test, because reject() would otherwise keep a locked dialog
            // open.
            self->m_busy = false;
            if (self->m_locked) {
                self->present();
                co_return;
            }
            // Rows are taken over first and the error is decided afterwards, so a reported failure
            // has the last word. Without a failure m_error is cleared only if the profile asks for
            // it; otherwise whatever useRows() left there stays.
            if (picked.rows)
                self->useRows(*picked.rows);
            const TariffOrderImportProfile& profile = self->m_profile;
            if (picked.failure == PickedScreenshotFailure::noPicture)
                self->m_error = profile.noPicture;
            else if (picked.failure == PickedScreenshotFailure::unreadable)
                self->m_error = profile.unreadable;
            else if (profile.screenshotOutcomeReplacesError)
                self->m_error.reset();
            self->present();
        });
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::saveSelected()
{
    if (m_locked)
        return;
    const auto& config = Kind::config(m_account);
    if (m_busy)
        return;
    // Covers a configuration that has no value as well as one that is empty. A profile with an
    // unconfigured log text logs it and shows the unavailable error; a profile without one leaves
    // the dialog as it is.
    if (!config.hasValue() || !config.value()) {
        if (!m_profile.unconfiguredLog.isEmpty()) {
            qDebug().noquote() << m_profile.unconfiguredLog;
            m_error = m_profile.unavailable;
            present();
        }
        return;
    }
    // Called for its effect: it makes sure m_import exists before it is dereferenced below.
    importService();
    m_import->setDefaultComment([&account = m_account]() { return defaultImportComment(account); });
    Kind::prepareSave(*m_import, m_account);
    // Only while the dialog is there for the user who saved.
    m_import->setCarrierHistory([self = QPointer<TariffOrderImportFlow>(this)](Trip saved, Order order) -> QCoro::Task<void> {
        if (!self || !self->stillForThisAccount())
            co_return;
        // Worked out before `saved` is moved into the next call. Trip and Order are taken by
        // value, so they live in the coroutine and stay valid while it is suspended.
        std::optional<CustomerDriver> driver
            = carrierDriverToRemember(saved, order.pickedCarrierDriver, order.pickedDriverId, order.driverName);
        co_await rememberImportedCarrierVehicle(self->m_account, std::move(saved), std::move(driver));
    });
    // Runs before the orders are copied into the task, so changes it makes to them are part of the
    // save.
    startingSave();
    m_busy = true;
    m_error.reset();
    present();
    // The task gets its own copies of the orders and settings, so it does not depend on the dialog
    // or on the configuration reference while it waits.
    startOwnedTask(this, m_profile.orderPrefix + u"ImportSave"_s,
        [self = QPointer<TariffOrderImportFlow>(this), import = m_import, orders = m_orders, settings = *config.value(),
            log = m_profile.saveLog, accountAlive = m_account.lifetimeTicket()]() -> QCoro::Task<void> {
            std::optional<QList<Order>> saved;
            try {
                // Each progress report replaces the whole order list and redraws the cards. If the
                // save throws later, the branch for a failed save does not bring the earlier list
                // back, so what was reported up to then is kept.
                auto saving = import->saveOrders(orders, settings, [self](const QList<Order>& progress) {
                    if (self) {
                        self->m_orders = progress;
                        self->present();
                    }
                });
                saved = co_await std::move(saving);
            } catch (const std::exception& error) {
                qDebug().noquote() << log + QString::fromUtf8(error.what());
            }
            // An account that ended (a sign-out, a restart) while the save waited is not touched.
            if (!self || !accountAlive)
                co_return;
            self->m_busy = false;
            // A locked import was emptied for another user, so the result is dropped; the redraw
            // only shows that it is no longer busy.
            if (self->m_locked) {
                self->present();
                co_return;
            }
            if (saved) {
                self->m_orders = *saved;
                // The work-order lists and pages show the new work orders.
                refreshWorkOrderViews(self->m_account);
            } else {
                self->m_error = self->m_profile.unavailable;
            }
            // This path does not redraw by itself. saveEnded() takes over and is told whether the
            // save returned (true) or threw (false).
            self->saveEnded(saved.has_value());
        });
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::loadComments()
{
    const auto& config = Kind::config(m_account);
    // none_of() is true for an empty list too, so the task starts only when at least one order
    // awaits comments and a configuration is there to fill them with.
    if (m_locked || !config.hasValue() || !config.value() || std::none_of(m_orders.cbegin(), m_orders.cend(), &Kind::awaitsComments))
        return;
    startOwnedTask(this, m_profile.orderPrefix + u"Comments"_s,
        [self = QPointer<TariffOrderImportFlow>(this), settings = *config.value(),
            log = m_profile.commentsLog]() -> QCoro::Task<void> {
            ProviderContainer& account = self->m_account;
            std::optional<QString> comment;
            try {
                auto reading = defaultImportComment(account);
                comment = co_await std::move(reading);
            } catch (const std::exception& error) {
                qDebug().noquote() << log + QString::fromUtf8(error.what());
                // A failed reading is always logged, but shown only while the dialog still belongs
                // to this account.
                if (self && self->stillForThisAccount()) {
                    self->m_error = self->m_profile.commentsFailed;
                    self->present();
                }
                co_return;
            }
            if (!self || !self->stillForThisAccount())
                co_return;
            // This task does not set m_busy, so the orders may have changed during the wait. The
            // comments are therefore filled into the current m_orders and not into a copy taken at
            // the start.
            Kind::fillComments(self->m_orders, comment, settings);
            self->redrawSoon();
        });
}

// Leaves m_carrierShipper in one of three states. Locked: unset, and addCarrierField() passes no
// customer repository. No configuration: an empty text, with the repository still passed.
// Configured: the configuration's customer id.
template<typename Kind>
void TariffOrderImportFlow<Kind>::readCarrierShipper()
{
    if (m_locked) {
        m_carrierShipper.reset();
        return;
    }
    const auto& config = Kind::config(m_account);
    m_carrierShipper = config.hasValue() && config.value() ? config.value()->customerId : QString();
}

// Starts a card with its frame and its head, a Selected box and a bold title, and returns it for
// the other helpers to extend. Object names end in the order's index, so the third order's frame
// is "<prefix>Card_2". `index` must be valid here, as at() does not accept any other.
template<typename Kind>
ImportedOrderCard TariffOrderImportFlow<Kind>::startCard(int index, bool enabled, bool editable, bool selectable,
    const QString& title, std::function<void()> toggled)
{
    const AppStrings& s = AppStrings::of(this);
    const QString& prefix = m_profile.orderPrefix;
    ImportedOrderCard card;
    card.index = index;
    card.id = QString::number(index);
    card.errorStyle = u"color: %1;"_s.arg(themeOf(this).scheme.error.name());
    card.enabled = enabled;
    card.editable = editable;
    card.frame = new QFrame(m_cards);
    card.frame->setObjectName(prefix + u"Card_"_s + card.id);
    card.frame->setFrameShape(QFrame::StyledPanel);
    card.layout = new QVBoxLayout(card.frame);
    auto* head = new QHBoxLayout;
    auto* selected = new QCheckBox(s(kImportOrderSelected), card.frame);
    selected->setObjectName(prefix + u"Selected_"_s + card.id);
    selected->setChecked(m_orders.at(index).selected);
    selected->setEnabled(selectable);
    // Connected after setChecked(), so restoring the stored state does not count as a user's
    // change. `toggled` is called without a test and must therefore be callable. The index is
    // checked because the list may have become shorter since the card was drawn.
    connect(selected, &QCheckBox::toggled, this, [this, index, toggled = std::move(toggled)](bool on) {
        if (index < m_orders.size())
            m_orders[index].selected = on;
        toggled();
    });
    head->addWidget(selected);
    auto* titleLabel = plainTextLabel(title, prefix + u"Title_"_s + card.id, card.frame);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    head->addWidget(titleLabel, 1);
    card.layout->addLayout(head);
    return card;
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::addOpenButton(const ImportedOrderCard& card, bool enabled, std::function<void()> open)
{
    auto* button = new QPushButton(AppStrings::of(this)(kImportOrderOpen), card.frame);
    button->setObjectName(m_profile.orderPrefix + u"Open_"_s + card.id);
    button->setFlat(true);
    // Takes its own flag and not card.editable, so a caller can keep the button usable on a card
    // whose fields are locked.
    button->setEnabled(enabled);
    connect(button, &QPushButton::clicked, this, std::move(open));
    card.layout->addWidget(button, 0, Qt::AlignLeft);
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::addDuplicateLinks(const ImportedOrderCard& card, bool enabled, bool withIcon,
    std::function<void(const QString& id)> open)
{
    const auto& duplicates = m_orders.at(card.index).duplicates;
    auto* numbers = new QHBoxLayout;
    for (qsizetype d = 0; d < duplicates.size(); ++d) {
        auto* duplicate = new QPushButton(duplicates.at(d).tripNumber, card.frame);
        if (withIcon)
            duplicate->setIcon(materialIconOf(materialIcon::openInNew, themeOf(this).scheme.primary, 16));
        // arg() fills the literal before the prefix is put in front. The second duplicate of the
        // first card becomes "<prefix>Duplicate_0_1".
        duplicate->setObjectName(m_profile.orderPrefix + u"Duplicate_%1_%2"_s.arg(card.index).arg(d));
        duplicate->setFlat(true);
        duplicate->setEnabled(enabled);
        // The id is copied into the handler, because a later check may replace the list it came
        // from. `open` is copied as well, since every button of the row needs it.
        connect(duplicate, &QPushButton::clicked, this, [open, workOrder = duplicates.at(d).id] { open(workOrder); });
        numbers->addWidget(duplicate);
    }
    numbers->addStretch();
    card.layout->addLayout(numbers);
}

template<typename Kind>
void TariffOrderImportFlow<Kind>::addAllowDuplicate(const ImportedOrderCard& card)
{
    const int index = card.index;
    auto* another = new QCheckBox(AppStrings::of(this)(kImportOrderAnother), card.frame);
    another->setObjectName(m_profile.orderPrefix + u"AllowDuplicate_"_s + card.id);
    another->setChecked(m_orders.at(index).allowDuplicate);
    another->setEnabled(card.editable);
    // The choice is stored in the order, so it survives when the cards are rebuilt.
    connect(another, &QCheckBox::toggled, this, [this, index](bool on) {
        if (index < m_orders.size())
            m_orders[index].allowDuplicate = on;
    });
    card.layout->addWidget(another);
}

// `unpicked` decides whether the pick-a-company error shows for an order, and `typed` applies what
// typing means for this customer. Both are plain function pointers, so they cannot capture
// anything and work on the order they are given.
template<typename Kind>
void TariffOrderImportFlow<Kind>::addCarrierField(const ImportedOrderCard& card, bool (*unpicked)(const Order&),
    void (*typed)(Order&, const QString&))
{
    const AppStrings& s = AppStrings::of(this);
    const QString& prefix = m_profile.orderPrefix;
    const int index = card.index;
    const Order& order = m_orders.at(index);
    card.layout->addWidget(plainTextLabel(s(kImportOrderCarrier), card.frame));
    // While m_carrierShipper is unset the field gets a null repository and an empty shipper id.
    auto* carrier = new CarrierSuggestionField(m_carrierShipper ? &m_account.read(customersRepositoryProvider) : nullptr,
        m_carrierShipper.value_or(QString()), order.carrierText, card.editable, card.frame);
    carrier->setObjectName(prefix + u"Carrier_"_s + card.id);
    carrier->lineEdit()->setObjectName(prefix + u"CarrierText_"_s + card.id);
    carrier->lineEdit()->setAccessibleName(s(kImportOrderCarrier));
    card.layout->addWidget(carrier);
    auto* carrierError = plainTextLabel(s(kImportOrderPickCarrier), prefix + u"CarrierError_"_s + card.id, card.frame);
    carrierError->setStyleSheet(card.errorStyle);
    carrierError->setVisible(unpicked(order));
    card.layout->addWidget(carrierError);
    // Typing updates the order and the error line in place, because a redraw would delete the
    // field being typed in. The text is stored before typed() runs, and the error is judged last,
    // on the finished order. carrierError belongs to the same frame as the field.
    connect(carrier, &CarrierSuggestionField::edited, this, [this, index, carrierError, unpicked, typed](const QString& text) {
        if (index >= m_orders.size())
            return;
        Order& edited = m_orders[index];
        edited.carrierText = text;
        typed(edited, text);
        carrierError->setVisible(unpicked(edited));
    });
    connect(carrier, &CarrierSuggestionField::chosen, this, [this, index](const Customer& customer) {
        if (index >= m_orders.size())
            return;
        storeChosenCarrier(m_orders[index], customer);
        // The signal comes from a field inside the card, so the rebuild has to wait until the
        // signal has been handled.
        redrawSoon();
    });
}

// The member definitions are in this source file, so each kind in use needs its instantiation
// here; a new one without it fails to link.
template class TariffOrderImportFlow<AustrotermOrderImportKind>;
template class TariffOrderImportFlow<BaumitOrderImportKind>;

} // namespace quorvane
