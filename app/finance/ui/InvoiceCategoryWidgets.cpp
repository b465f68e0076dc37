/*
 * Lets the user pick a category for an invoice line from a menu under a text field, and edit the
 * category list in a dialog. Picker and dialog list both draw from the state of the one controller
 * behind invoiceCategoriesProvider, and both listen to invoiceCategoriesRevisionProvider to draw
 * again when it changes. Writes go the other way: the dialog starts an owned task that calls the
 * controller, and no list is edited by hand here. Names travel in their stored form throughout and
 * are localized just before they are shown, so a label must not be passed where a stored name is
 * expected.
 */
#include "finance/ui/InvoiceCategoryWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

namespace categoryTexts {
constexpr TextPair title{"Edit Categories", "Редактирай категории"};
constexpr TextPair newCategory{"New category", "Нова категория"};
constexpr TextPair preconfigured{"Preconfigured", "Предварително конфигурирано"};
} // namespace categoryTexts

constexpr int kMenuMaxHeight = 250;
constexpr int kDialogWidth = 400;
// A cap, not a fixed size: rebuild() makes the list as tall as its rows until it reaches this,
// then the scroll area takes over.
constexpr int kListMaxHeight = 240;

// The list part of the dialog, drawn again from the controller's state on every change.
class CategoryList : public QWidget {
public:
    CategoryList(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
    {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(u"invoiceCategoriesList"_s);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(m_scroll);
        // The callback and the direct call below both end in rebuild(), which fills m_scroll, so
        // the scroll area has to exist before this line.
        m_subscription = m_account.listen(invoiceCategoriesRevisionProvider, [this] { rebuild(); });
        rebuild();
    }

    // Builds a whole new content widget and hands it to the scroll area, which deletes the one it
    // held before. Nothing may therefore keep a pointer to a row between two calls, and the
    // numbers in the object names are positions in the current list, not lasting ids.
    void rebuild()
    {
        const AppStrings& strings = AppStrings::of(this);
        const AppTheme& theme = themeOf(this);
        // Made without a parent; m_scroll becomes its owner in setWidget() at the end.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        InvoiceCategoriesController& controller = m_account.read(invoiceCategoriesProvider);
        const InvoiceCategoriesController::State& state = controller.state();
        // Gathers the height the content wants. The loading and error states hold a single widget
        // and use a flat 40, while the data state adds up its rows.
        int height = 0;
        if (std::holds_alternative<InvoiceCategoriesController::Loading>(state)) {
            auto* busy = new QProgressBar(content);
            busy->setObjectName(u"invoiceCategoriesLoading"_s);
            busy->setRange(0, 0);
            busy->setTextVisible(false);
            column->addWidget(busy);
            height = 40;
        } else if (const auto* error = std::get_if<InvoiceCategoriesController::Error>(&state)) {
            column->addWidget(financeLabel(strings(commonTexts::errorPrefix) + failureText(error->failure), content,
                u"invoiceCategoriesError"_s, false));
            height = 40;
        } else {
            const QList<QString>& names = std::get<InvoiceCategoriesController::Data>(state).names;
            // Membership here only adds the subtitle; a preconfigured name gets the same remove
            // button as the user's own.
            const QList<QString>& fixed = preconfiguredInvoiceCategories();
            for (qsizetype i = 0; i < names.size(); ++i) {
                // A copy, because the click handler below keeps it after this pass, while the list
                // it comes from belongs to the controller's state and can be replaced.
                const QString name = names[i];
                auto* row = new QWidget(content);
                row->setObjectName(u"invoiceCategoryRow"_s + QString::number(i));
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(4, 2, 4, 2);
                auto* texts = new QVBoxLayout;
                texts->addWidget(financeLabel(localizeCostCategoryName(strings.language(), name), row,
                    u"invoiceCategoryTitle"_s + QString::number(i), false));
                if (fixed.contains(name)) {
                    QLabel* sub = financeLabel(strings(categoryTexts::preconfigured), row,
                        u"invoiceCategorySubtitle"_s + QString::number(i), false);
                    QPalette grey = sub->palette();
                    grey.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
                    sub->setPalette(grey);
                    texts->addWidget(sub);
                }
                line->addLayout(texts, 1);
                auto* remove = new QToolButton(row);
                remove->setObjectName(u"invoiceCategoryRemove"_s + QString::number(i));
                remove->setText(QString(QChar(materialIcon::deleteBin)));
                remove->setFont(materialIconFont(20));
                remove->setToolTip(strings(commonTexts::remove));
                remove->setAutoRaise(true);
                // The stored name is removed, whatever language shows it.
                connect(remove, &QToolButton::clicked, this, [this, name] {
                    // Read at the time of the click. The task is owned by the list and not by the
                    // button, since a rebuild destroys the button together with its row.
                    InvoiceCategoriesController* controller = &m_account.read(invoiceCategoriesProvider);
                    startOwnedTask(this, u"removeInvoiceCategory"_s,
                        [controller, name] { return controller->deleteAndReload(name); });
                });
                line->addWidget(remove);
                column->addWidget(row);
                height += row->sizeHint().height();
            }
        }
        column->addStretch(1);
        m_scroll->setWidget(content);
        // Rows adding up to 120 give a height of 124; from 236 on the result stays at 240 and the
        // rest is scrolled to. An empty list leaves a strip of 4.
        m_scroll->setFixedHeight(std::min(kListMaxHeight, height + 4));
    }

private:
    ProviderContainer& m_account;
    QScrollArea* m_scroll;
    // Its callback captures this, so the subscription is held as a member and ends with the list.
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// The write, then the entry cleared; a failure keeps the entry and goes to the error reporting.
QCoro::Task<void> addCategory(InvoiceCategoriesController* controller, QPointer<QLineEdit> entry, QString name)
{
    QCoro::Task<void> adding = controller->addAndReload(name);
    // An exception from the write leaves the coroutine here, which is why the clearing below is
    // reached only after a success.
    co_await adding;
    // The write may finish after the dialog and its field are gone; the QPointer is null by then.
    if (entry)
        entry->clear();
}

// "Edit Categories": follows a change of language with its texts and its list.
class InvoiceCategoriesDialog : public QDialog {
public:
    // Labels and buttons are created without text and filled by retranslate() as the last step, so
    // opening the dialog and changing the language share one place for the wording. A new
    // translated widget needs its line there too.
    InvoiceCategoriesDialog(QWidget* context, ProviderContainer& account) : QDialog(context), m_account(account)
    {
        setObjectName(u"invoiceCategoriesDialog"_s);
        // The dialog deletes itself once closed, so no caller has to, and none may use its pointer
        // afterwards.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(this);
        m_title = financeLabel({}, this, u"invoiceCategoriesTitle"_s, false);
        QFont font = m_title->font();
        font.setPointSizeF(14);
        font.setWeight(QFont::DemiBold);
        m_title->setFont(font);
        column->addWidget(m_title);
        auto* content = new QWidget(this);
        content->setFixedWidth(kDialogWidth);
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* entryRow = new QHBoxLayout;
        auto* entryBox = new QVBoxLayout;
        m_entryLabel = financeLabel({}, content, QString(), false);
        m_entry = new QLineEdit(content);
        m_entry->setObjectName(u"invoiceCategoryNameField"_s);
        entryBox->addWidget(m_entryLabel);
        entryBox->addWidget(m_entry);
        entryRow->addLayout(entryBox, 1);
        m_add = new QPushButton(content);
        m_add->setObjectName(u"invoiceCategoryAddButton"_s);
        m_add->setDefault(true);
        entryRow->addWidget(m_add, 0, Qt::AlignBottom);
        inner->addLayout(entryRow);
        m_list = new CategoryList(account, content);
        inner->addWidget(m_list);
        column->addWidget(content);
        auto* footer = new QHBoxLayout;
        footer->addStretch(1);
        m_close = new QPushButton(this);
        m_close->setObjectName(u"invoiceCategoriesCloseButton"_s);
        footer->addWidget(m_close);
        column->addLayout(footer);
        connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
        connect(m_add, &QPushButton::clicked, this, [this] { addEntered(); });
        connect(m_entry, &QLineEdit::returnPressed, this, [this] { addEntered(); });
        retranslate();
    }

protected:
    // The list is rebuilt as well because its category names, subtitles and tooltips are set as
    // plain text while the rows are built, and CategoryList does not react to the event itself.
    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
            m_list->rebuild();
        }
    }

private:
    // Touches every translated widget the dialog itself owns, so it must not run before the
    // constructor has created them all. The rows are left to CategoryList::rebuild().
    void retranslate()
    {
        const AppStrings& strings = AppStrings::of(this);
        setWindowTitle(strings(categoryTexts::title));
        m_title->setText(strings(categoryTexts::title));
        m_entryLabel->setText(strings(categoryTexts::newCategory));
        m_entry->setPlaceholderText(strings(categoryTexts::newCategory));
        m_add->setText(strings(commonTexts::add));
        m_close->setText(strings(commonTexts::close));
    }

    // The text is trimmed first, so "  Fuel " is sent as "Fuel" and an entry of blanks starts no
    // task. Duplicates are not checked at this point.
    void addEntered()
    {
        const QString name = m_entry->text().trimmed();
        if (name.isEmpty())
            return;
        InvoiceCategoriesController* controller = &m_account.read(invoiceCategoriesProvider);
        // The name is captured by value, and the field by QPointer, because the task can still be
        // waiting for the write after this method has returned.
        startOwnedTask(this, u"addInvoiceCategory"_s,
            [controller, entry = QPointer<QLineEdit>(m_entry), name] { return addCategory(controller, entry, name); });
    }

    ProviderContainer& m_account;
    QLabel* m_title;
    QLabel* m_entryLabel;
    QLineEdit* m_entry;
    QPushButton* m_add;
    QPushButton* m_close;
    CategoryList* m_list;
};

} // namespace

// The category passed in is a stored name; the field shows its label in the current language, or
// stays empty when there is none. The picker keeps a reference to the account, which has to
// outlive it.
InvoiceCategoryPicker::InvoiceCategoryPicker(ProviderContainer& account, std::optional<QString> current,
    PaymentType paymentType, QWidget* parent)
    : QWidget(parent), m_account(account), m_current(std::move(current)), m_paymentType(paymentType)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"invoiceCategoryInput"_s);
    if (m_current) {
        m_input->setText(localizeCostCategoryName(AppStrings::of(parent ? parent : this).language(), *m_current));
        m_input->setCursorPosition(0);
    }
    auto* arrow = m_input->addAction(QIcon(), QLineEdit::TrailingPosition);
    arrow->setText(QString(QChar(materialIcon::arrowDropDown)));
    row->addWidget(m_input);
    m_input->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText(), so choose() can write a
    // label into the field without opening the menu again.
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        if (m_input->hasFocus())
            showMenu();
    });
    // Reading the controller starts its first load; the menu follows every change of its state.
    m_account.read(invoiceCategoriesProvider);
    // An open menu is refilled in place, for example when the loading row gives way to names. A
    // closed one needs nothing, as showMenu() reads the state afresh each time.
    m_subscription = m_account.listen(invoiceCategoriesRevisionProvider, [this] {
        if (isMenuShown())
            showMenu();
    });
}

// The menu's rows hold callbacks that capture this, so the menu is closed before the picker goes.
InvoiceCategoryPicker::~InvoiceCategoryPicker()
{
    hideMenu();
}

bool InvoiceCategoryPicker::isMenuShown() const
{
    // The overlay pointer is null until showMenu() has run for the first time.
    return m_overlay && m_overlay->isVisible();
}

// Serves both to open the menu and to refresh it: the overlay is emptied and filled again from the
// controller's state, the typed text, the current category and the payment type. It does nothing
// while the field is hidden, as the menu is placed by it.
void InvoiceCategoryPicker::showMenu()
{
    if (!m_input->isVisible())
        return;
    const AppStrings& strings = AppStrings::of(this);
    const InvoiceCategoryMenu menu = invoiceCategoryMenu(m_account.read(invoiceCategoriesProvider).state(), m_paymentType,
        m_input->text(), m_current, strings.language());
    // Has to come before any use of m_overlay, which is still null on the first opening.
    emptySuggestionOverlay(m_overlay, m_input, kMenuMaxHeight);
    const int width = invoiceCategoryOverlayWidth(m_input->width(), window() ? window()->width() : m_input->width() + 16);
    // Equal minimum and maximum pin the width, so long category names cannot stretch the menu.
    m_overlay->setMinimumWidth(width);
    m_overlay->setMaximumWidth(width);
    const QColor accent = themeOf(this).scheme.primary;
    // Kept so that menuNames() can report what was listed; the loading row and the edit entry are
    // not among them.
    m_menuNames = menu.names;
    if (menu.loading) {
        SuggestionOverlay::Row row;
        row.title = u"…"_s;
        row.objectName = u"invoiceCategoryLoading"_s;
        m_overlay->addRow(std::move(row));
    }
    for (const QString& name : menu.names) {
        SuggestionOverlay::Row row;
        row.title = localizeCostCategoryName(strings.language(), name);
        row.accent = accent;
        row.badge = m_current && *m_current == name ? QString(QChar(0x2713)) : QString();
        row.objectName = u"invoiceCategoryOption"_s;
        // The name is copied into the callback, because the menu it comes from is a local of this
        // method.
        row.onClick = [this, name] { choose(name); };
        m_overlay->addRow(std::move(row));
    }
    if (menu.editEntry) {
        m_overlay->addDivider();
        SuggestionOverlay::Row edit;
        edit.glyph = materialIcon::edit;
        edit.title = strings(invoiceCategoryTexts::edit);
        edit.objectName = u"invoiceCategoryEdit"_s;
        edit.onClick = [this] { chooseEdit(); };
        m_overlay->addRow(std::move(edit));
    }
    m_overlay->showUnderAnchor();
}

void InvoiceCategoryPicker::hideMenu()
{
    closeSuggestionOverlay(m_overlay);
}

// The field shows the label of the clicked name, while m_current and the signal carry the value
// that the payment type makes of it, and the two can differ. m_current is set before the signal
// goes out, so a slot that asks the picker to do more meets the new choice.
void InvoiceCategoryPicker::choose(const QString& storedName)
{
    hideMenu();
    m_input->setText(localizeCostCategoryName(AppStrings::of(this).language(), storedName));
    // A name longer than the column shows from its start.
    m_input->setCursorPosition(0);
    m_input->clearFocus();
    const QString value = itemTypeForPaymentType(storedName, m_paymentType);
    m_current = value;
    emit picked(value);
}

// Leaves the text and the current category as they are. Opening the dialog is up to whoever is
// connected to editRequested().
void InvoiceCategoryPicker::chooseEdit()
{
    hideMenu();
    m_input->clearFocus();
    emit editRequested();
}

bool InvoiceCategoryPicker::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a field that already has the focus brings no focus event, so a menu closed
    // earlier would stay closed without this case.
    if (watched == m_input && event->type() == QEvent::MouseButtonPress && !isMenuShown() && m_input->hasFocus())
        showMenu();
    // The state of the menu is asked for again, since the lines above may just have opened it. A
    // true result swallows the event before the field sees it.
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, isMenuShown(), [this] { showMenu(); }, [this] { hideMenu(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

QDialog* openInvoiceCategoriesDialog(QWidget* context, ProviderContainer& account)
{
    // open() shows the dialog window-modal and returns at once, so the result is a live dialog and
    // not an answer. It is valid only until the dialog closes; keep it in a QPointer if it is
    // needed for longer.
    auto* dialog = new InvoiceCategoriesDialog(context, account);
    dialog->open();
    return dialog;
}

} // namespace quorvane
