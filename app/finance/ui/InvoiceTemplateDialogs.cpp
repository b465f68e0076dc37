/*
 * Shows the dialogs for loading, managing, editing and saving invoice note templates, and the
 * button row that opens them from the editor. Each dialog is a coroutine that builds its widgets,
 * waits for the dialog to close and returns a result kept in shared state, because the dialog
 * deletes itself on closing. Changes go through the account's templates controller. The load and
 * manage dialogs share one list widget, which reads the templates again when their revision
 * changes. Tasks started from buttons hold guarded pointers and test them after a wait, since the
 * user may have closed the dialog meanwhile.
 */
#include "finance/ui/InvoiceTemplateDialogs.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/editor/InvoiceTemplatesController.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace templateTexts {
constexpr TextPair manageButton{"Manage templates", "Управление на шаблони"};
constexpr TextPair saveButton{"Save as template", "Запази като шаблон"};
constexpr TextPair manageTitle{"Manage Invoice Templates", "Управление на шаблони за фактури"};
constexpr TextPair search{"Search templates", "Търсене на шаблони"};
constexpr TextPair loadFailed{"Error loading templates: ", "Грешка при зареждане на шаблоните: "};
constexpr TextPair noMatch{"No templates match your search", "Няма шаблони, отговарящи на търсенето"};
constexpr TextPair noneSaved{"No templates saved yet", "Все още няма запазени шаблони"};
constexpr TextPair actions{"Template actions", "Действия с шаблона"};
constexpr TextPair autoLoad{"Auto-load on invoices", "Автоматично зареждане във фактурите"};
// The leading space belongs to the text: the quoted template name is put directly in front of it.
constexpr TextPair willAutoLoad{" will auto-load on new invoices", " ще се зарежда автоматично в новите фактури"};
constexpr TextPair noLongerAutoLoad{" will no longer auto-load", " вече няма да се зарежда автоматично"};
constexpr TextPair deleteTitle{"Delete Template", "Изтриване на шаблон"};
constexpr TextPair deleteAskStart{"Delete ", "Да се изтрие ли "};
constexpr TextPair deleteAskEnd{"? This cannot be undone.", "? Това действие не може да бъде отменено."};
constexpr TextPair deleted{"Deleted ", "Изтрито: "};
constexpr TextPair deleteFailed{"Error deleting template: ", "Грешка при изтриване на шаблона: "};
constexpr TextPair editTitle{"Edit Template", "Редактиране на шаблон"};
constexpr TextPair saveTitle{"Save Template", "Запазване на шаблон"};
constexpr TextPair always{"Always load this template", "Винаги зареждай този шаблон"};
constexpr TextPair alwaysSub{"Use it as the default notes text for new invoices",
    "Използвай го като текст по подразбиране за нови фактури"};
constexpr TextPair favorite{"Favorite", "Любим"};
constexpr TextPair savedStart{"Template ", "Шаблонът "};
constexpr TextPair savedEnd{" saved", " е запазен"};
constexpr TextPair saveFailed{"Error saving template: ", "Грешка при запазване на шаблона: "};
// The count stands between two parts because Bulgarian needs a word on both sides: 5 becomes
// "Използван 5 пъти".
constexpr TextPair uses{" uses", " пъти"};
constexpr TextPair usedStart{"", "Използван "};
} // namespace templateTexts

// The label starts hidden and takes no room until showError gives it a text. Its colour is read
// from the theme once, at creation.
QLabel* errorLabel(QWidget* parent, const QString& name)
{
    QLabel* label = financeLabel({}, parent, name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.error);
    label->setPalette(palette);
    label->hide();
    return label;
}

void showError(QLabel* label, const QString& text)
{
    // An empty text hides the label, so callers use the same call to report a problem and to clear
    // an earlier one.
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The first `lines` lines of a text, the rest cut with an ellipsis.
QString firstLines(const QString& text, int lines)
{
    // With a limit of 3, five lines become three with the ellipsis at the end of the third, and
    // exactly three come back unchanged. A trailing line break counts as one more, empty line, so
    // three lines ending in a break are cut too.
    const QStringList all = text.split(u'\n');
    if (all.size() <= lines)
        return text;
    return all.mid(0, lines).join(u'\n') + u"…"_s;
}

QString quoted(const QString& text)
{
    return u"\""_s + text + u"\""_s;
}

QDialog* newTemplateDialog(QWidget* context, const char* name, const QString& title)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    // Closing destroys the dialog and its child widgets. Callers therefore hold it in a QPointer
    // and keep any result outside it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

InvoiceTemplatesController& templates(ProviderContainer& account)
{
    // Looked up at each use, so the tasks below carry the container across their waits and not a
    // reference to the controller. The container itself must outlive the dialogs.
    return account.read(invoiceTemplatesControllerProvider);
}

// The template list of the load and manage dialogs: the search field, then the state of the
// account's list (read again on every change of its revision), filtered by the search.
class TemplateList : public QWidget {
public:
    enum class Mode { load, manage };
    using RowMaker = std::function<QWidget*(const InvoiceTemplate&, int index, QWidget* parent)>;

    // The row maker is called for every shown template on each draw, so it must build a fresh
    // widget under the parent it is given and keep no pointer to an earlier row.
    TemplateList(ProviderContainer& account, Mode mode, RowMaker makeRow, QWidget* parent)
        : QWidget(parent), m_account(account), m_mode(mode), m_makeRow(std::move(makeRow))
    {
        const AppStrings& strings = AppStrings::of(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_search = new QLineEdit(this);
        m_search->setObjectName(u"invoiceTemplateSearch"_s);
        m_search->setPlaceholderText(strings(templateTexts::search));
        column->addWidget(m_search);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(u"invoiceTemplateList"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(m_scroll, 1);
        // Typing filters the list already loaded; it starts no new read.
        connect(m_search, &QLineEdit::textChanged, this, [this] { draw(); });
        // Subscribed before the first read, so a revision that changes during that read starts a
        // newer one and the older result is discarded.
        m_subscription = m_account.listen(invoiceTemplatesRevisionProvider, [this] { reload(); });
        reload();
    }

    const QList<InvoiceTemplate>& shown() const { return m_shown; }

private:
    void reload()
    {
        // Numbers the reads so that the latest one wins. If read 1 is still running when read 2
        // starts, the counter is 2; when read 1 ends, its 1 no longer matches and its result is
        // dropped, even if it arrives last.
        const quint64 generation = ++m_generation;
        m_loading = true;
        draw();
        QPointer<TemplateList> self(this);
        ProviderContainer* account = &m_account;
        startOwnedTask(this, u"invoiceTemplates"_s, [self, account, generation]() -> QCoro::Task<void> {
            std::optional<QList<InvoiceTemplate>> loaded;
            std::exception_ptr failure;
            try {
                QCoro::Task<QList<InvoiceTemplate>> reading = readFuture(*account, invoiceTemplatesProvider);
                loaded = co_await reading;
            } catch (...) {
                // Kept as an exception and turned into text only in draw, so an error that is
                // drawn again is worded in the language of that moment.
                failure = std::current_exception();
            }
            // The widget may be gone after the wait, so the pointer is tested before the
            // generation is read through it.
            if (!self || generation != self->m_generation)
                co_return;
            self->m_loading = false;
            self->m_failure = failure;
            // A failed read leaves an empty list, so templates from an earlier read are not kept
            // behind the error message.
            self->m_all = loaded.value_or(QList<InvoiceTemplate>());
            self->draw();
        });
    }

    // Builds the whole page anew for one of three states: loading, failed or loaded. Loading is
    // tested first, so an error from the previous read disappears as soon as a new read starts.
    void draw()
    {
        const AppStrings& strings = AppStrings::of(this);
        // The rows are made on a page that joins the list only at the end: they read the list's
        // language and theme meanwhile, not the English of a widget outside every scope.
        const AppStrings::BuildingIn building(this);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // Cleared before the state is chosen, so the shown list is empty while loading or after a
        // failure.
        m_shown.clear();
        if (m_loading) {
            auto* busy = new QProgressBar(content);
            busy->setObjectName(u"invoiceTemplatesLoading"_s);
            busy->setRange(0, 0);
            busy->setTextVisible(false);
            column->addWidget(busy);
        } else if (m_failure) {
            QLabel* error = errorLabel(content, u"invoiceTemplatesError"_s);
            showError(error, strings(templateTexts::loadFailed) + failureText(m_failure));
            column->addWidget(error);
        } else {
            m_shown = filterInvoiceTemplates(m_all, m_search->text());
            if (m_shown.isEmpty()) {
                // A search made of spaces counts as no search. With a real search the list says
                // that nothing matched; otherwise the text depends on the mode, since the manage
                // dialog speaks of saved templates and the load dialog of available ones.
                const TextPair& empty = !m_search->text().trimmed().isEmpty() ? templateTexts::noMatch
                    : m_mode == Mode::manage                                 ? templateTexts::noneSaved
                                                                             : commonTexts::noTemplatesAvailable;
                column->addWidget(financeLabel(strings(empty), content, u"invoiceTemplatesEmpty"_s));
            }
            for (int i = 0; i < m_shown.size(); ++i)
                column->addWidget(m_makeRow(m_shown[i], i, content));
        }
        column->addStretch(1);
        // The scroll area takes ownership of the new page and deletes the previous one with all
        // its rows. Nothing that must survive a redraw may therefore be owned by a row.
        m_scroll->setWidget(content);
    }

    ProviderContainer& m_account;
    Mode m_mode;
    RowMaker m_makeRow;
    QLineEdit* m_search;
    QScrollArea* m_scroll;
    // The callback captures this widget, so the subscription must not outlive it; holding it as a
    // member ties the two together.
    std::unique_ptr<ProviderSubscription> m_subscription;
    quint64 m_generation = 0;
    bool m_loading = true;
    std::exception_ptr m_failure;
    // The last loaded templates, unfiltered; m_shown is derived from them on each draw.
    QList<InvoiceTemplate> m_all;
    QList<InvoiceTemplate> m_shown;
};

// Returns the row with the title at index 0 and the close button at index 1. The load dialog
// relies on this when it inserts its manage button at index 1, between the two.
QHBoxLayout* header(QDialog* dialog, const QString& title, const char* titleName)
{
    const AppStrings& strings = AppStrings::of(dialog);
    auto* row = new QHBoxLayout;
    QLabel* label = financeLabel(title, dialog, QString::fromLatin1(titleName), false);
    QFont font = label->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    row->addWidget(label, 1);
    auto* close = new QToolButton(dialog);
    close->setObjectName(u"invoiceTemplateDialogClose"_s);
    close->setText(u"✕"_s);
    close->setToolTip(strings(commonTexts::close));
    close->setAutoRaise(true);
    // Closing by this button rejects the dialog, just as Cancel does, so the waiting coroutine
    // sees no result.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return row;
}

// Width and height are fractions of the context's window, or of 1000 by 700 without a context. A
// height of 0 means the height the content asks for: 0.62 and 0 without a context give 620 wide
// and as tall as the size hint. For that case the layout must be filled before the call.
void sizeTo(QDialog* dialog, QWidget* context, double width, double height)
{
    QWidget* top = context ? context->window() : nullptr;
    const QSize base = top ? top->size() : QSize(1000, 700);
    dialog->resize(int(base.width() * width), height > 0 ? int(base.height() * height) : dialog->sizeHint().height());
}

// Builds one card of the manage dialog. The tasks started from it belong to the dialog, not the
// card, because a redraw of the list deletes the card while a change may still be running. The
// handlers copy the template or its id for the same reason.
QWidget* manageTile(QWidget* dialog, ProviderContainer& account, const InvoiceTemplate& value, int index, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(u"invoiceTemplateTile"_s + QString::number(index));
    // The selector names this one card. A plain QFrame rule would also draw the border around the
    // labels inside, since QLabel derives from QFrame.
    card->setStyleSheet(u"QFrame#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(card->objectName(),
        theme.scheme.outline.name()));
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    QLabel* title = financeLabel(value.name, card, u"invoiceTemplateName"_s, false);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    top->addWidget(title, 1);
    if (value.isDefault)
        top->addWidget(financeLabel(u"✔ "_s + strings(commonTexts::defaultText), card, u"invoiceTemplateDefaultBadge"_s, false));
    auto* star = new QToolButton(card);
    star->setObjectName(u"invoiceTemplateStar"_s);
    star->setText(value.isFavorite ? u"★"_s : u"☆"_s);
    star->setToolTip(strings(value.isFavorite ? commonTexts::removeFromFavorites : commonTexts::addToFavorites));
    star->setAutoRaise(true);
    top->addWidget(star);
    auto* menuButton = new QToolButton(card);
    menuButton->setObjectName(u"invoiceTemplateMenu"_s);
    menuButton->setText(u"⋮"_s);
    menuButton->setToolTip(strings(templateTexts::actions));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    QAction* editAction = menu->addAction(strings(commonTexts::edit));
    editAction->setObjectName(u"edit"_s);
    QAction* defaultAction = menu->addAction(strings(value.isDefault ? commonTexts::stopAutoLoad : templateTexts::autoLoad));
    defaultAction->setObjectName(u"default"_s);
    QAction* deleteAction = menu->addAction(strings(commonTexts::deleteText));
    deleteAction->setObjectName(u"delete"_s);
    // The button does not take ownership through this call; the menu is freed because it was
    // created as the button's child.
    menuButton->setMenu(menu);
    top->addWidget(menuButton);
    column->addLayout(top);
    column->addWidget(financeLabel(firstLines(value.content, 3), card, u"invoiceTemplateContent"_s));
    column->addWidget(financeLabel(strings(templateTexts::usedStart) + QString::number(value.usageCount) + strings(templateTexts::uses),
        card, u"invoiceTemplateUses"_s, false));

    ProviderContainer* owner = &account;
    QPointer<QWidget> host(dialog);
    // The star is not changed here. Its glyph comes from the template value, so a new state
    // appears when the list is drawn again.
    QObject::connect(star, &QToolButton::clicked, card, [host, owner, id = value.id] {
        if (host)
            startOwnedTask(host.data(), u"toggleTemplateFavorite"_s, [owner, id]() -> QCoro::Task<void> {
                QCoro::Task<bool> toggling = templates(*owner).toggleFavorite(id);
                co_await toggling;
            });
    });
    QObject::connect(editAction, &QAction::triggered, card, [host, owner, value] {
        if (host)
            startOwnedTask(host.data(), u"editTemplate"_s, [host, owner, value]() -> QCoro::Task<void> {
                // Tested again inside the task, because the pointer is used here to open another
                // dialog over the host.
                if (!host)
                    co_return;
                QCoro::Task<bool> editing = showEditInvoiceTemplateDialog(host.data(), *owner, value);
                co_await editing;
            });
    });
    QObject::connect(defaultAction, &QAction::triggered, card, [host, owner, value] {
        if (host)
            startOwnedTask(host.data(), u"toggleTemplateDefault"_s, [host, owner, value]() -> QCoro::Task<void> {
                QCoro::Task<bool> toggling = templates(*owner).toggleDefault(value.id);
                const bool done = co_await toggling;
                if (!host)
                    co_return;
                // The strings are fetched after the wait, from a host just found to be alive.
                const AppStrings& s = AppStrings::of(host.data());
                if (!done) {
                    showErrorSnackMessage(host, s(templateTexts::saveFailed) + failureText(templates(*owner).failure()));
                    co_return;
                }
                // The value is the copy made before the toggle, so its flag is the old state: a
                // template that was the default has just stopped loading automatically, and one
                // that was not has just started.
                showSnackMessage(host, quoted(value.name)
                    + s(value.isDefault ? templateTexts::noLongerAutoLoad : templateTexts::willAutoLoad));
            });
    });
    QObject::connect(deleteAction, &QAction::triggered, card, [host, owner, value] {
        if (host)
            startOwnedTask(host.data(), u"deleteTemplate"_s, [host, owner, value]() -> QCoro::Task<void> {
                if (!host)
                    co_return;
                const AppStrings& s = AppStrings::of(host.data());
                QCoro::Task<std::optional<bool>> asking = showConfirmDialog(host.data(), s(templateTexts::deleteTitle),
                    s(templateTexts::deleteAskStart) + quoted(value.name) + s(templateTexts::deleteAskEnd),
                    s(commonTexts::deleteText));
                const std::optional<bool> sure = co_await asking;
                // An empty answer means the question was closed without a choice, and it stops the
                // deletion just as a refusal does. The dialog must also still be open, since it
                // can close while the question is up.
                if (!sure || !*sure || !host)
                    co_return;
                QCoro::Task<bool> deleting = templates(*owner).deleteTemplate(value.id);
                const bool done = co_await deleting;
                if (!host)
                    co_return;
                // Fetched anew after the two waits instead of reusing the strings taken before the
                // question.
                const AppStrings& after = AppStrings::of(host.data());
                if (done)
                    showSnackMessage(host, after(templateTexts::deleted) + quoted(value.name));
                else
                    showErrorSnackMessage(host, after(templateTexts::deleteFailed) + failureText(templates(*owner).failure()));
            });
    });
    return card;
}

// The name field with its message under it, and the "Always load this template" switch.
struct NameAndDefault {
    // Plain pointers to children of the dialog, valid only while it exists. Tasks have to test the
    // dialog before they touch them after a wait.
    QLineEdit* name;
    QLabel* nameError;
    QCheckBox* isDefault;
};

// Adds the name label, field, error, switch and its explanation to the end of the column, in that
// order. The edit dialog later uses the switch as the mark before which it inserts its content
// field.
NameAndDefault nameAndDefault(QDialog* dialog, QVBoxLayout* column, const QString& name, bool isDefault)
{
    const AppStrings& strings = AppStrings::of(dialog);
    column->addWidget(financeLabel(strings(commonTexts::templateName), dialog));
    auto* field = new QLineEdit(name, dialog);
    field->setObjectName(u"invoiceTemplateNameField"_s);
    column->addWidget(field);
    QLabel* error = errorLabel(dialog, u"invoiceTemplateNameError"_s);
    column->addWidget(error);
    auto* check = new QCheckBox(strings(templateTexts::always), dialog);
    check->setObjectName(u"invoiceTemplateDefaultSwitch"_s);
    check->setChecked(isDefault);
    column->addWidget(check);
    column->addWidget(financeLabel(strings(templateTexts::alwaysSub), dialog));
    return {field, error, check};
}

// Connects Cancel to the dialog's reject but leaves Save unconnected and returns it, because what
// saving means differs between the callers.
QPushButton* footerButtons(QDialog* dialog, QVBoxLayout* column)
{
    const AppStrings& strings = AppStrings::of(dialog);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(strings(commonTexts::cancel), dialog);
    cancel->setObjectName(u"invoiceTemplateCancel"_s);
    auto* save = new QPushButton(strings(commonTexts::save), dialog);
    save->setObjectName(u"invoiceTemplateSave"_s);
    // As the default button, Save is pressed by Enter in the name field.
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return save;
}

} // namespace

QCoro::Task<std::optional<QString>> showLoadInvoiceTemplateDialog(QWidget* context, ProviderContainer& account)
{
    const AppStrings& strings = AppStrings::of(context);
    QPointer<QDialog> dialog = newTemplateDialog(context, "loadInvoiceTemplateDialog", strings(financeSharedTexts::loadTemplate));
    auto* column = new QVBoxLayout(dialog);
    QHBoxLayout* top = header(dialog, strings(financeSharedTexts::loadTemplate), "loadInvoiceTemplateTitle");
    auto* manage = new QPushButton(strings(commonTexts::manage), dialog);
    manage->setObjectName(u"invoiceTemplateManageButton"_s);
    manage->setFlat(true);
    top->insertWidget(1, manage);
    column->addLayout(top);
    // Shared between this coroutine and the row tasks, because the choice is read after the dialog
    // has been deleted. It stays empty when the dialog is closed without picking a row.
    auto chosen = std::make_shared<std::optional<QString>>();
    ProviderContainer* owner = &account;
    // Each row is a flat button with labels laid out inside. A click starts a task that counts the
    // use, stores the content and accepts the dialog, which ends the wait at the bottom of this
    // function.
    auto* list = new TemplateList(account, TemplateList::Mode::load,
        [dialog, owner, chosen](const InvoiceTemplate& value, int index, QWidget* parent) -> QWidget* {
            const AppStrings& s = AppStrings::of(parent);
            auto* row = new QPushButton(parent);
            row->setObjectName(u"invoiceTemplateRow"_s + QString::number(index));
            row->setFlat(true);
            auto* line = new QHBoxLayout(row);
            auto* texts = new QVBoxLayout;
            texts->addWidget(financeLabel(value.name, row, QString(), false));
            texts->addWidget(financeLabel(firstLines(value.content, 2), row));
            line->addLayout(texts, 1);
            if (value.isDefault)
                line->addWidget(financeLabel(u"✔ "_s + s(commonTexts::defaultText), row, u"invoiceTemplateDefaultChip"_s, false));
            if (value.isFavorite)
                line->addWidget(financeLabel(u"★"_s, row, QString(), false));
            line->addWidget(financeLabel(u"›"_s, row, QString(), false));
            // A push button computes its size hint from its own text and icon and ignores a layout
            // placed inside it. Without this minimum the rows would be too low for their labels.
            row->setMinimumHeight(row->layout()->sizeHint().height() + 8);
            QObject::connect(row, &QPushButton::clicked, row, [dialog, owner, chosen, value] {
                if (!dialog)
                    return;
                startOwnedTask(dialog.data(), u"loadTemplate"_s, [dialog, owner, chosen, value]() -> QCoro::Task<void> {
                    QCoro::Task<void> counting = templates(*owner).recordUse(value.id);
                    // The dialog stays open until the use is counted. The content is stored after
                    // that and before accept, since accept ends the wait and the result is read
                    // next.
                    co_await counting;
                    *chosen = value.content;
                    if (dialog)
                        dialog->accept();
                });
            });
            return row;
        },
        dialog);
    column->addWidget(list, 1);
    QObject::connect(manage, &QPushButton::clicked, dialog, [dialog, owner] {
        if (dialog)
            startOwnedTask(dialog.data(), u"manageTemplates"_s, [dialog, owner]() -> QCoro::Task<void> {
                if (!dialog)
                    co_return;
                // Opens over the load dialog, which stays open; its list follows the revision and
                // so picks up what is changed there.
                QCoro::Task<void> managing = showManageInvoiceTemplatesDialog(dialog.data(), *owner);
                co_await managing;
            });
    });
    sizeTo(dialog, context, 0.7, 0.7);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    co_await waiting;
    co_return *chosen;
}

QCoro::Task<void> showManageInvoiceTemplatesDialog(QWidget* context, ProviderContainer& account)
{
    const AppStrings& strings = AppStrings::of(context);
    QPointer<QDialog> dialog = newTemplateDialog(context, "manageInvoiceTemplatesDialog", strings(templateTexts::manageTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addLayout(header(dialog, strings(templateTexts::manageTitle), "manageInvoiceTemplatesTitle"));
    ProviderContainer* owner = &account;
    // The tiles receive the dialog as their host, so their tasks and messages are tied to it and
    // survive a redraw of the list.
    column->addWidget(new TemplateList(account, TemplateList::Mode::manage,
                          [dialog, owner](const InvoiceTemplate& value, int index, QWidget* parent) -> QWidget* {
                              return manageTile(dialog.data(), *owner, value, index, parent);
                          },
                          dialog),
        1);
    sizeTo(dialog, context, 0.8, 0.78);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    co_await waiting;
}

// The template is taken by value because the coroutine runs on while the dialog is open, and the
// tile that supplied it may be deleted by then. Returns true only after a successful update;
// cancelling leaves the flag false.
QCoro::Task<bool> showEditInvoiceTemplateDialog(QWidget* context, ProviderContainer& account, InvoiceTemplate value)
{
    const AppStrings& strings = AppStrings::of(context);
    QPointer<QDialog> dialog = newTemplateDialog(context, "editInvoiceTemplateDialog", strings(templateTexts::editTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addLayout(header(dialog, strings(templateTexts::editTitle), "editInvoiceTemplateTitle"));
    NameAndDefault fields = nameAndDefault(dialog, column, value.name, value.isDefault);
    // The switch is the mark for three insertions. It sits at index 4 at first, so the label goes
    // to 4 and pushes it to 5, the field then goes to 5 and the error label to 6. The final order
    // is label, field, error, switch.
    column->insertWidget(column->indexOf(fields.isDefault), financeLabel(strings(commonTexts::templateContent), dialog));
    auto* content = new QPlainTextEdit(value.content, dialog);
    content->setObjectName(u"invoiceTemplateContentField"_s);
    const int line = content->fontMetrics().lineSpacing();
    // Between five and eight lines of text plus 12 pixels: with a line spacing of 16 that is 92 to
    // 140 pixels.
    content->setMinimumHeight(5 * line + 12);
    content->setMaximumHeight(8 * line + 12);
    column->insertWidget(column->indexOf(fields.isDefault), content);
    QLabel* contentError = errorLabel(dialog, u"invoiceTemplateContentError"_s);
    column->insertWidget(column->indexOf(fields.isDefault), contentError);
    auto* favorite = new QCheckBox(strings(templateTexts::favorite), dialog);
    favorite->setObjectName(u"invoiceTemplateFavoriteSwitch"_s);
    favorite->setChecked(value.isFavorite);
    column->addWidget(favorite);
    QLabel* failure = errorLabel(dialog, u"invoiceTemplateSaveError"_s);
    column->addWidget(failure);
    QPushButton* save = footerButtons(dialog, column);
    auto written = std::make_shared<bool>(false);
    ProviderContainer* owner = &account;
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const AppStrings& s = AppStrings::of(dialog.data());
        // Both fields are checked before returning, so two faulty fields show both messages at
        // once, and a corrected field has its old message cleared.
        const std::optional<TextPair> nameError = invoiceTemplateNameError(fields.name->text());
        const std::optional<TextPair> textError = invoiceTemplateContentError(content->toPlainText());
        showError(fields.nameError, nameError ? s(*nameError) : QString());
        showError(contentError, textError ? s(*textError) : QString());
        if (nameError || textError)
            return;
        // Disabled until the update ends, so a second click cannot start another update meanwhile.
        save->setEnabled(false);
        startOwnedTask(dialog.data(), u"updateTemplate"_s, [=]() -> QCoro::Task<void> {
            QCoro::Task<bool> updating = templates(*owner).updateTemplate(value.id, fields.name->text().trimmed(),
                content->toPlainText().trimmed(), fields.isDefault->isChecked(), favorite->isChecked());
            const bool done = co_await updating;
            // Closing the dialog during the update destroys the captured widgets, so nothing below
            // may run without it. The flag then stays false, even if the update itself succeeded.
            if (!dialog)
                co_return;
            save->setEnabled(true);
            if (!done) {
                // A failure leaves the dialog open with the entered text, and Save is enabled
                // again for another try.
                showError(failure, AppStrings::of(dialog.data())(templateTexts::saveFailed)
                    + failureText(templates(*owner).failure()));
                co_return;
            }
            *written = true;
            dialog->accept();
        });
    });
    // Placed after the last widget because the height of 0 asks for the size hint of the finished
    // layout.
    sizeTo(dialog, context, 0.62, 0);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    co_await waiting;
    co_return *written;
}

// Saves the given text as a new template and asks only for a name and the default switch. The
// content is taken by value, since the save task needs it long after the caller's string may have
// changed.
QCoro::Task<bool> showSaveInvoiceTemplateDialog(QWidget* context, ProviderContainer& account, QString content)
{
    const AppStrings& strings = AppStrings::of(context);
    QPointer<QDialog> dialog = newTemplateDialog(context, "saveInvoiceTemplateDialog", strings(templateTexts::saveTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addLayout(header(dialog, strings(templateTexts::saveTitle), "saveInvoiceTemplateTitle"));
    NameAndDefault fields = nameAndDefault(dialog, column, {}, false);
    column->addWidget(financeLabel(strings(commonTexts::preview), dialog));
    // Only the preview is shortened to five lines; the full content goes to createTemplate.
    QLabel* preview = financeLabel(firstLines(content, 5), dialog, u"invoiceTemplatePreview"_s);
    preview->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: 8px; padding: 8px; }"_s.arg(
        themeOf(context).scheme.outlineVariant.name()));
    column->addWidget(preview);
    QLabel* failure = errorLabel(dialog, u"invoiceTemplateSaveError"_s);
    column->addWidget(failure);
    QPushButton* save = footerButtons(dialog, column);
    auto written = std::make_shared<bool>(false);
    ProviderContainer* owner = &account;
    // The success message goes to the widget under the dialog, because the dialog itself closes
    // right after it is shown. The guard covers a context that is destroyed while the dialog is
    // open.
    QPointer<QWidget> messages(context);
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        const AppStrings& s = AppStrings::of(dialog.data());
        const std::optional<TextPair> nameError = invoiceTemplateNameError(fields.name->text());
        showError(fields.nameError, nameError ? s(*nameError) : QString());
        if (nameError)
            return;
        save->setEnabled(false);
        startOwnedTask(dialog.data(), u"createTemplate"_s, [=]() -> QCoro::Task<void> {
            // Copied before the wait, so the success message names what was sent even if the field
            // is edited during the save.
            const QString name = fields.name->text().trimmed();
            QCoro::Task<bool> creating = templates(*owner).createTemplate(name, content, fields.isDefault->isChecked());
            const bool done = co_await creating;
            if (!dialog)
                co_return;
            save->setEnabled(true);
            const AppStrings& after = AppStrings::of(dialog.data());
            if (!done) {
                showError(failure, after(templateTexts::saveFailed) + failureText(templates(*owner).failure()));
                co_return;
            }
            *written = true;
            showSnackMessage(messages, after(templateTexts::savedStart) + quoted(name) + after(templateTexts::savedEnd));
            dialog->accept();
        });
    });
    QCoro::Task<int> waiting = openAndAwait(dialog);
    co_await waiting;
    co_return *written;
}

// Builds the row of load, manage and save buttons for an editor's notes. The notes are guarded and
// may go first, but the account is held as a plain pointer and must outlive the row. Loading
// replaces the notes and then calls loaded, if one was given.
QWidget* makeInvoiceTemplateButtons(ProviderContainer& account, InvoiceEditorText& notes, std::function<void()> loaded,
    QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(u"invoiceTemplateButtons"_s);
    // The buttons wrap onto a second line where the three do not fit (a phone-wide editor in
    // Bulgarian), so the notes never hold the form wider than its window.
    auto* line = new FlowLayout(row, 6);
    line->setContentsMargins(0, 0, 0, 0);
    auto* load = new QPushButton(strings(financeSharedTexts::loadTemplate), row);
    load->setObjectName(u"invoiceLoadTemplateButton"_s);
    auto* manage = new QPushButton(strings(templateTexts::manageButton), row);
    manage->setObjectName(u"invoiceManageTemplatesButton"_s);
    auto* save = new QPushButton(strings(templateTexts::saveButton), row);
    save->setObjectName(u"invoiceSaveTemplateButton"_s);
    save->setFlat(true);
    line->addWidget(load);
    line->addWidget(manage);
    line->addWidget(save);
    // The dialogs open over the window: the form under them is built again on a theme or
    // language change, and this row with it.
    const auto follow = [save](const QString& text) { save->setEnabled(!text.trimmed().isEmpty()); };
    // Called once by hand because the signal reports only later changes; without it, Save would be
    // enabled over empty notes until the first edit.
    follow(notes.text());
    QObject::connect(&notes, &InvoiceEditorText::changed, save, follow);
    ProviderContainer* owner = &account;
    QPointer<InvoiceEditorText> text(&notes);
    QObject::connect(load, &QPushButton::clicked, row, [row, owner, text, loaded] {
        startOwnedTask(row, u"loadTemplate"_s, [row = QPointer<QWidget>(row), owner, text, loaded]() -> QCoro::Task<void> {
            if (!row)
                co_return;
            // The outer row pointer is a plain one, so the task captures a guarded copy under the
            // same name and tests it before asking for the window.
            QCoro::Task<std::optional<QString>> choosing = showLoadInvoiceTemplateDialog(row->window(), *owner);
            const std::optional<QString> content = co_await choosing;
            // No content means the dialog was closed without a choice, and the notes stay as they
            // are. The notes object is tested here as well, because it can be destroyed while the
            // dialog is open.
            if (!content || !text)
                co_return;
            // The whole text is replaced, not appended to. The callback runs afterwards, so it
            // sees the new notes.
            text->setText(*content);
            if (loaded)
                loaded();
        });
    });
    QObject::connect(manage, &QPushButton::clicked, row, [row, owner] {
        startOwnedTask(row, u"manageTemplates"_s, [row = QPointer<QWidget>(row), owner]() -> QCoro::Task<void> {
            if (!row)
                co_return;
            QCoro::Task<void> managing = showManageInvoiceTemplatesDialog(row->window(), *owner);
            co_await managing;
        });
    });
    QObject::connect(save, &QPushButton::clicked, row, [row, owner, text] {
        if (!text || text->text().trimmed().isEmpty())
            return;
        // The trimmed text is captured at the click, so the template holds the notes as they were
        // then, whatever happens to them while the dialog is open.
        startOwnedTask(row, u"saveTemplate"_s, [row = QPointer<QWidget>(row), owner, content = text->text().trimmed()]() -> QCoro::Task<void> {
            if (!row)
                co_return;
            QCoro::Task<bool> saving = showSaveInvoiceTemplateDialog(row->window(), *owner, content);
            co_await saving;
        });
    });
    return row;
}

} // namespace quorvane
