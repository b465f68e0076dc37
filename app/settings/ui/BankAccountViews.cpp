/*
 * Draws the company's bank accounts as cards and lets an owner add, edit and delete them through
 * bottom sheets and a confirm dialog. The list belongs to the controller behind
 * bankAccountsControllerProvider; the panel redraws its whole body from that state in rebuild()
 * whenever the state or the user's ownership changes. User actions start as tasks through run(): a
 * tap or an add button leads to editAccount, a long press or the "more" button to showActions,
 * which goes on to editAccount or deleteAccount. Those two wait for the user first, then check
 * that the panel and the account still live before they call the controller and report the outcome
 * as a message.
 */
#include "settings/ui/BankAccountViews.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/shell/BankAccountRules.h"
#include "settings/ui/AuditDetailPanel.h"
#include "settings/ui/SettingsWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {


// A card that runs `tap` on a click and `longPress` when held for half a second.
class PressableCard : public QFrame {
public:
    PressableCard(std::function<void()> tap, std::function<void()> longPress, QWidget* parent)
        : QFrame(parent), m_tap(std::move(tap)), m_longPress(std::move(longPress))
    {
        // Single shot, so one hold runs the long press once however long the button stays down.
        m_timer.setSingleShot(true);
        m_timer.setInterval(500);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so the release that ends this hold is not taken for a
            // tap as well.
            m_held = true;
            m_longPress();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only the left button arms the timer. Clearing m_held here keeps an earlier hold from
        // swallowing the next tap.
        if (event->button() == Qt::LeftButton) {
            m_held = false;
            m_timer.start();
        }
        QFrame::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A tap needs the timer still running: a release after 200 ms finds it active, one after
        // 700 ms finds m_held set. The timer test also rejects a release that no left press came
        // before. It has to be read before stop(), after which every release would look held.
        const bool wasHeld = m_held || !m_timer.isActive();
        m_timer.stop();
        // Letting go outside the card cancels the tap, so a press can be taken back by dragging
        // away.
        if (event->button() == Qt::LeftButton && !wasHeld && rect().contains(event->position().toPoint()))
            m_tap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tap;
    std::function<void()> m_longPress;
    QTimer m_timer;
    bool m_held = false;
};

// Takes a QPointer because it is called after a wait, when the panel may be gone. The message is
// dropped if the panel is gone or no MessageHost is found for it.
void report(const QPointer<QWidget>& panel, const QString& text, bool failure)
{
    if (!panel)
        return;
    if (MessageHost* host = MessageHost::of(panel))
        host->showMessage(text, failure ? MessageHost::Tone::error : MessageHost::Tone::primary);
}

// The object name is optional; a label given none is left unnamed.
QLabel* mutedLabel(const QString& text, QWidget* parent, const QString& name = QString())
{
    QLabel* label = settingsMutedLabel(text, parent);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLineEdit* field(const QString& name, const QString& value, const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(value, parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    return edit;
}

// The icon in a small tinted square.
QLabel* tintedIcon(char16_t glyph, int size, QWidget* parent)
{
    const ColorScheme& scheme = themeOf(parent).scheme;
    QLabel* icon = settingsIconLabel(glyph, size, scheme.primary, parent);
    // A copy at 12 percent opacity forms the square, while the icon itself keeps the full primary
    // colour.
    QColor tint = scheme.primary;
    tint.setAlphaF(0.12f);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 6px;").arg(cssColor(tint)));
    return icon;
}

// Lays out icon, title and text in one centred column. Callers add their button afterwards through
// the box's layout, so it lands below the text.
QWidget* centredState(QWidget* parent, const QString& name, char16_t icon, const QColor& iconColor, const QString& title,
    const QString& text)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 24, 16, 24);
    column->addWidget(settingsIconLabel(icon, 40, iconColor, box), 0, Qt::AlignHCenter);
    QLabel* heading = settingsTitleLabel(title, 16, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    // The text's object name derives from the box's: "bankAccountsEmpty" gives
    // "bankAccountsEmptyText".
    QLabel* body = mutedLabel(text, box, name + QStringLiteral("Text"));
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    return box;
}

// The loading, error and empty views; false when the state has a list to show.
bool addStateView(BankAccountsPanel* panel, ProviderContainer& account, bool owner, QWidget* body, QVBoxLayout* column,
    const std::function<void()>& add_)
{
    const AppStrings& strings = AppStrings::of(panel);
    BankAccountsController& controller = account.read(bankAccountsControllerProvider);
    const BankAccountsState& state = controller.state();
    const ColorScheme& scheme = themeOf(panel).scheme;
    // The order of the three tests decides what is seen: loading hides an error, and an error
    // hides an empty or filled list.
    if (state.isLoading) {
        QProgressBar* bar = auditBusyBar(body, QStringLiteral("bankAccountsLoading"), 6);
        bar->setMaximumWidth(160);
        column->addWidget(bar, 0, Qt::AlignHCenter);
        return true;
    }
    if (state.errorMessage) {
        QWidget* error = centredState(body, QStringLiteral("bankAccountsError"), materialIcon::errorOutline, scheme.error,
            strings({"Error loading bank accounts", "Грешка при зареждане на банковите сметки"}), *state.errorMessage);
        QPushButton* retry = variantButton(QStringLiteral("bankAccountsRetry"), strings({"Retry", "Опитай отново"}), "outlined", error);
        retry->setIcon(materialIconOf(materialIcon::refresh, scheme.primary, 18));
        // The connection ends with the button, but the load is owned by the controller, because
        // the next rebuild replaces this button.
        QObject::connect(retry, &QPushButton::clicked, retry, [&controller] {
            startOwnedTask(&controller, QStringLiteral("bankAccountsLoad"), [&controller] { return controller.load(); });
        });
        error->layout()->addWidget(retry);
        // QLayout::addWidget takes no alignment, so it is set in a second call.
        error->layout()->setAlignment(retry, Qt::AlignHCenter);
        column->addWidget(error);
        return true;
    }
    // Besides the isEmpty flag, the optional and the list itself are tested, because rebuild()
    // dereferences state.accounts without a check once this function returns false.
    if (state.isEmpty || !state.accounts || state.accounts->isEmpty()) {
        QWidget* empty = centredState(body, QStringLiteral("bankAccountsEmpty"), materialIcon::accountBalance, scheme.onSurfaceVariant,
            strings({"No Bank Accounts", "Няма банкови сметки"}),
            strings({"Add your bank account details to include them in your invoices and financial documents.",
                "Добавете данните на банковата си сметка, за да ги включите във фактурите и финансовите документи."}));
        // Other members see the explanation without a button, as only owners may add accounts.
        if (owner) {
            QPushButton* add = variantButton(QStringLiteral("emptyAddBankAccount"),
                strings({"Add Bank Account", "Добави банкова сметка"}), "filled", empty);
            add->setIcon(materialIconOf(materialIcon::add, scheme.onPrimary, 18));
            QObject::connect(add, &QPushButton::clicked, add, add_);
            empty->layout()->addWidget(add);
            empty->layout()->setAlignment(add, Qt::AlignHCenter);
        }
        column->addWidget(empty);
        return true;
    }
    return false;
}

} // namespace

// Without an account the sheet adds, with one it edits. Gives the account built from the fields,
// or nullopt when the sheet is closed without saving.
QCoro::Task<std::optional<BankAccount>> showBankAccountEditorSheet(QWidget* context, std::optional<BankAccount> account)
{
    const AppStrings& strings = AppStrings::of(context);
    const bool editing = account.has_value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("bankAccountEditorSheet"));
    auto* column = new QVBoxLayout(content);
    struct Row {
        const char* name;
        TextPair label;
        TextPair hint;
        QString value;
    };
    // The order of the rows is fixed: the save handler reads the fields as edits[0] to edits[3].
    // Currency starts as EUR for a new account and for one that has no currency set; a stored
    // value, even an empty one, is shown as it is.
    const Row rows[] = {
        {"sheetBankName", {"Bank Name", "Име на банката"}, {"e.g., UniCredit Bank", "напр. UniCredit Bank"},
            account ? account->bankName : QString()},
        {"sheetIban", {"IBAN", "IBAN"}, {"e.g., BG00AAAA00000000000000", "напр. BG00AAAA00000000000000"},
            account ? account->iban.value_or(QString()) : QString()},
        {"sheetSwift", {"BIC/SWIFT Code", "BIC/SWIFT код"}, {"e.g., UNCRBGSF", "напр. UNCRBGSF"},
            account ? account->swiftCode.value_or(QString()) : QString()},
        {"sheetCurrency", {"Currency", "Валута"}, {"e.g., EUR, BGN", "напр. EUR, BGN"},
            account && account->currency ? *account->currency : u"EUR"_qs},
    };
    QList<QLineEdit*> edits;
    QLabel* required = nullptr;
    for (const Row& row : rows) {
        column->addWidget(plainTextLabel(strings(row.label), content));
        QLineEdit* edit = field(QString::fromLatin1(row.name), row.value, strings(row.hint), content);
        column->addWidget(edit);
        edits.append(edit);
        // Still null only on the first pass, so the error line is made once and sits right under
        // the bank name.
        if (!required) {
            // The sheet's content is made before it joins the window: its error takes the window's colour.
            const AppStrings::BuildingIn building(context);
            required = errorTextLine(QStringLiteral("sheetBankNameError"), content);
            column->addWidget(required);
        }
    }
    QPushButton* save = variantButton(QStringLiteral("sheetSave"),
        editing ? strings({"Save", "Запази"}) : strings({"Add", "Добави"}), "filled", content);
    save->setMinimumHeight(48);
    column->addSpacing(8);
    column->addWidget(save);

    // The sheet closes with a plain true, so the account travels through this shared value. The
    // click handler and the coroutine each hold it, and it stays valid whichever of them ends
    // first.
    auto result = std::make_shared<std::optional<BankAccount>>();
    QObject::connect(save, &QPushButton::clicked, content, [=] {
        // Only the bank name is demanded here; an empty one shows the error and leaves the sheet
        // open. The other three values are passed on as typed.
        if (edits[0]->text().isEmpty()) {
            required->setText(AppStrings::of(content)({"Required", "Задължително"}));
            required->show();
            return;
        }
        *result = bankAccountFromSheet(account, BankAccountSheetValues{edits[0]->text(), edits[1]->text(), edits[2]->text(),
                                                    edits[3]->text()});
        // Comes after the result is stored, because finishing the sheet lets the waiting coroutine
        // go on and read it.
        finishEnclosingSheet(content, true);
    });
    AppBottomSheet::Options options;
    options.title = editing ? strings({"Edit Bank Account", "Редактирай банкова сметка"})
                            : strings({"Add Bank Account", "Добави банкова сметка"});
    options.maxHeightFactor = 1.0;
    options.showCancelButton = true;
    auto shown = showAppBottomSheet(context, content, options);
    const std::optional<QVariant> closed = co_await std::move(shown);
    // No value means the sheet was dismissed, so no account is returned.
    if (!closed)
        co_return std::nullopt;
    co_return *result;
}

// Starts the coroutine that `make` returns as a task owned by the panel. Being a template defined
// in this source file, it can be instantiated only from here.
template<typename Make>
void BankAccountsPanel::run(const char* name, Make make)
{
    startOwnedTask(this, QString::fromLatin1(name), std::move(make));
}

BankAccountsPanel::BankAccountsPanel(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("compactBankAccountsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 24);
    BankAccountsController& controller = account.read(bankAccountsControllerProvider);
    connect(&controller, &BankAccountsController::stateChanged, this, [this] { rebuild(); });
    // The rebuild waits for the next turn of the event loop, so it does not run inside the
    // provider's notification. With the panel as the timer's context, a pending rebuild is dropped
    // if the panel is destroyed first.
    m_subscriptions.push_back(
        account.listen(isCompanyOwnerProvider, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
    // The connections above report only later changes, so the first drawing is done by hand.
    rebuild();
}

BankAccountsPanel::~BankAccountsPanel() = default;

// False while ownership is still loading or could not be read, so the owner's controls stay hidden
// until it is known; the listener in the constructor then draws them.
bool BankAccountsPanel::isOwner() const
{
    const auto& owner = m_account.read(isCompanyOwnerProvider);
    return owner.hasValue() && owner.value();
}

// Adds when `given` is empty and updates otherwise. The account is taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<void> BankAccountsPanel::editAccount(std::optional<BankAccount> given)
{
    QPointer<QWidget> self(this);
    // The account may end (a sign-out) while the sheet is open: nothing is stored in it then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto sheet = showBankAccountEditorSheet(this, given);
    std::optional<BankAccount> result = co_await std::move(sheet);
    // Has to come before m_account is used: after the wait the panel itself may be destroyed, and
    // then its members may not be touched.
    if (!result || !alive)
        co_return;
    BankAccountsController& controller = m_account.read(bankAccountsControllerProvider);
    const bool editing = given.has_value();
    try {
        if (editing) {
            auto update = controller.updateBankAccount(std::move(*result));
            co_await std::move(update);
        } else {
            auto add = controller.addBankAccount(std::move(*result));
            co_await std::move(add);
        }
    } catch (...) {
        // Saving was a second wait, so the panel is tested again before the message is built.
        if (self)
            report(self, AppStrings::of(self)({"Error: ", "Грешка: "}) + failureText(std::current_exception()), true);
        // Leaves here so that a failed save is not followed by the success message.
        co_return;
    }
    // The cards are not touched here; they are redrawn when the controller emits stateChanged.
    if (self)
        report(self, editing ? AppStrings::of(self)({"Bank account updated successfully", "Банковата сметка е актуализирана успешно"})
                             : AppStrings::of(self)({"Bank account added successfully", "Банковата сметка е добавена успешно"}),
            false);
}

// Needs only the id, so it does not depend on the account's other values, which may change while
// the question is open.
QCoro::Task<void> BankAccountsPanel::deleteAccount(QString accountId)
{
    QPointer<QWidget> self(this);
    // The account may end (a sign-out) while the question is open: nothing is deleted in it then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    auto ask = showConfirmDialog(this, strings({"Delete Bank Account", "Изтрий банкова сметка"}),
        strings({"Are you sure you want to delete this bank account?",
            "Сигурни ли сте, че искате да изтриете тази банкова сметка?"}),
        strings({"Delete", "Изтрий"}));
    const std::optional<bool> confirmed = co_await std::move(ask);
    // Comparing with true covers both ways of declining: an explicit false and an empty value.
    if (confirmed != true || !alive)
        co_return;
    BankAccountsController& controller = m_account.read(bankAccountsControllerProvider);
    try {
        auto remove = controller.deleteBankAccount(accountId);
        co_await std::move(remove);
    } catch (...) {
        report(self, AppStrings::of(self)({"Error: ", "Грешка: "}) + failureText(std::current_exception()), true);
        co_return;
    }
    report(self, AppStrings::of(self)({"Bank account deleted successfully", "Банковата сметка е изтрита успешно"}), false);
}

// Draws everything anew instead of updating cards in place, so no pointer to a card or label may
// be kept from one call to the next.
void BankAccountsPanel::rebuild()
{
    // Comes first because the widgets below take m_body as their parent and must land in the new
    // body.
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    column->setSpacing(12);
    const AppStrings& strings = AppStrings::of(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    const bool owner = isOwner();
    // When one of the state views was added there are no cards to draw. The empty view's button
    // opens the same editor as "Add New" below.
    if (!addStateView(this, m_account, owner, m_body, column, [this] { run("bankAccountEdit", [this] { return editAccount(std::nullopt); }); })) {
        if (owner) {
            QPushButton* add = variantButton(QStringLiteral("addBankAccount"), strings({"Add New", "Добави нова"}), "text", m_body);
            add->setIcon(materialIconOf(materialIcon::add, scheme.primary, 18));
            connect(add, &QPushButton::clicked, this, [this] { run("bankAccountEdit", [this] { return editAccount(std::nullopt); }); });
            column->addWidget(add, 0, Qt::AlignRight);
        }
        const BankAccountsState& state = m_account.read(bankAccountsControllerProvider).state();
        // The dereference relies on addStateView having returned false, which it does only for a
        // list with at least one account.
        for (const BankAccount& account : *state.accounts) {
            // The handlers copy the account, since the controller's list may have changed by the
            // time of the click. The owner flag is the one from this drawing; a change of
            // ownership rebuilds the cards with the new one. A tap by anyone else does nothing.
            auto* card = new PressableCard(
                [this, account, owner] {
                    if (owner)
                        run("bankAccountEdit", [this, account] { return editAccount(account); });
                },
                [this, account] {
                    run("bankAccountActions", [this, account] { return showActions(account); });
                },
                m_body);
            card->setObjectName(QStringLiteral("bankAccountCard-") + account.id);
            card->setProperty("card", true);
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(14, 12, 8, 12);
            auto* top = new QHBoxLayout;
            top->addWidget(tintedIcon(materialIcon::accountBalance, 18, card));
            auto* names = new QVBoxLayout;
            names->setSpacing(0);
            QLabel* name = settingsTitleLabel(account.bankName, 15, card);
            name->setObjectName(QStringLiteral("bankAccountName"));
            // The name's own width is ignored, so a long bank name cannot widen the card; it gets
            // the room that the icon and the button leave.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            names->addWidget(name);
            if (account.currency && !account.currency->isEmpty())
                names->addWidget(mutedLabel(*account.currency, card, QStringLiteral("bankAccountCurrency")));
            top->addLayout(names, 1);
            if (owner) {
                // Opens the same actions as a long press, for owners who would not think of
                // holding the card.
                QToolButton* more = iconToolButton(QStringLiteral("bankAccountMore"), materialIcon::moreVert, scheme.onSurfaceVariant,
                    QString(), card);
                connect(more, &QToolButton::clicked, this, [this, account] {
                    run("bankAccountActions", [this, account] { return showActions(account); });
                });
                top->addWidget(more);
            }
            cardColumn->addLayout(top);
            const std::pair<QString, std::optional<QString>> values[] = {
                {u"IBAN"_qs, account.iban}, {u"BIC/SWIFT"_qs, account.swiftCode}};
            for (const auto& [label, value] : values) {
                // Missing and empty values get no row: an account with an IBAN but no SWIFT code
                // shows a single line.
                if (!value || value->isEmpty())
                    continue;
                auto* row = new QHBoxLayout;
                QLabel* caption = mutedLabel(label, card);
                // A fixed caption width lines the values up under each other.
                caption->setFixedWidth(80);
                row->addWidget(caption);
                auto* text = plainTextLabel(*value, card);
                text->setStyleSheet(QStringLiteral("font-family: monospace;"));
                row->addWidget(text, 1);
                cardColumn->addLayout(row);
            }
            column->addWidget(card);
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
}

// The sheet only answers which action was chosen; the action itself starts after it has closed.
QCoro::Task<void> BankAccountsPanel::showActions(BankAccount account)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool owner = isOwner();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("bankAccountActions"));
    auto* column = new QVBoxLayout(content);
    if (owner) {
        QPushButton* edit = variantButton(QStringLiteral("bankAccountActionEdit"), strings({"Edit", "Редактирай"}), "text", content);
        edit->setIcon(materialIconOf(materialIcon::edit, themeOf(this).scheme.onSurface, 18));
        QPushButton* remove = variantButton(QStringLiteral("bankAccountActionDelete"), strings({"Delete", "Изтрий"}), "text", content);
        remove->setIcon(materialIconOf(materialIcon::deleteOutline, themeOf(this).scheme.error, 18));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
        // The numbers are the sheet's answers, 1 for edit and 2 for delete, and must match the
        // tests at the end of this method.
        for (auto [button, value] : {std::pair{edit, 1}, std::pair{remove, 2}}) {
            column->addWidget(button, 0, Qt::AlignLeft);
            QObject::connect(button, &QPushButton::clicked, content,
                [content, value] { finishEnclosingSheet(content, value); });
        }
    }
    QPointer<BankAccountsPanel> self(this);
    auto shown = showAppBottomSheet(this, content, AppBottomSheet::Options{});
    const std::optional<QVariant> chosen = co_await std::move(shown);
    // The panel must still exist because run() is called on it; an empty answer means the sheet
    // was dismissed.
    if (!self || !chosen)
        co_return;
    // Each action runs as a task of its own, so this one ends at once and the new one takes its
    // own lifetime ticket. Any other number, including the 0 that toInt() gives for a value it
    // cannot convert, starts nothing.
    if (chosen->toInt() == 1)
        run("bankAccountEdit", [this, account] { return editAccount(account); });
    else if (chosen->toInt() == 2)
        run("bankAccountDelete", [this, id = account.id] { return deleteAccount(id); });
}

} // namespace quorvane
