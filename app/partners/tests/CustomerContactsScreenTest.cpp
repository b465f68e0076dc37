// The contact-persons editor, the customer picker and the MOL field against the local backend,
// driven by object name; pictures of each in both themes and languages.

#include "PartnersAccountTest.h"

#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/MessageHost.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetLiveLists.h"
#include "partners/api/CustomerProviders.h"
#include "partners/ui/AddSavedAssetDialog.h"
#include "partners/ui/ContractorContactPicker.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/CustomerLabelDialogs.h"
#include "partners/ui/CustomerLabelWidgets.h"
#include "partners/ui/CustomerPickerField.h"
#include "partners/ui/MolPickerField.h"
#include "core/shell/AppStrings.h"
#include "partners/ui/SavedAssetsSection.h"
#include "partners/ui/TextController.h"
#include "partners/customers/CustomerSearchTokenBackfill.h"

#include <QSignalSpy>
#include "testing/TestSupport.h"

#include "domain/customers/CustomerDataProviders.h"

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyChild;
using testing::runTask;
using SeedJson = nlohmann::json;

// Draws `window` in each theme and language in turn and hands over the picture's file name.
void forEachThemeAndLanguage(QWidget* window, const QString& name,
    const std::function<void(Language, const QString& file)>& take)
{
    // The language is read off the end of the suffix: one that ends in "en" counts as English and
    // whatever else counts as Bulgarian. The same suffix goes into the file name, so
    // "customer-picker" becomes "customer-picker-<suffix>.png" in the screenshot directory, and
    // each combination gets a file of its own.
    testing::inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        take(suffix.endsWith(u"en") ? Language::english : Language::bulgarian,
            QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs));
    });
}

// The window's picture once `ready` holds.
void savePictures(QWidget* window, const QString& name, const std::function<bool(Language)>& ready)
{
    forEachThemeAndLanguage(window, name, [&](Language language, const QString& file) {
        // The wait comes before the grab because widgets may take up a new language or theme only
        // after events have run; without it the picture could still show the previous texts. A
        // failed ASSERT leaves just this callback, so a combination that never gets ready is
        // reported and has no picture saved.
        ASSERT_TRUE(eventually([&] { return ready(language); })) << name.toStdString();
        EXPECT_TRUE(window->grab().save(file));
    });
}

// Dialogs read their texts when they are built: each picture gets a dialog built in its theme and
// language, drawn on its own.
void saveDialogPictures(QWidget* window, const QString& name, const std::function<QDialog*(QWidget*)>& make)
{
    forEachThemeAndLanguage(window, name, [&](Language, const QString& file) {
        // The dialog is made anew inside the callback, after the theme and language are set, and
        // belongs to `window` only until the delete below. `make` must return a new dialog each
        // time, since the pointer is deleted here.
        QDialog* dialog = make(window);
        dialog->show();
        // Pending layout and paint events are handled first, so that the grab sees the dialog in
        // its final size.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(file));
        // Deleted at once instead of closed: the dialog leaves the window's children right here,
        // so a later findChild by type can't come upon a picture dialog in place of the one a test
        // is driving.
        delete dialog;
    });
}

// Tests here write rows with `seed` straight into the tables, build the widget on a page made by
// host(), and then drive it by object name. Since the rows don't go through the app's
// repositories, values the app would derive on saving are absent until something fills them in.
class CustomerContactsScreenTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override
    {
        // The company key is process-wide: each test's user starts without the previous one's.
        signIn(u"Customer Contacts"_qs, u"contacts"_qs);
    }

    // Inserts a customer for the signed-in company and gives back its id, which the tests pass to
    // the widgets and to later SQL. Other columns, such as the VAT number, are set by an update
    // afterwards.
    QString addCustomer(const char* name, const char* email, const char* phone = nullptr)
    {
        // A missing phone has to become a JSON null, and so an SQL null, by way of the
        // conditional: handing the null pointer itself to the JSON string constructor is
        // undefined. The result is dereferenced without a check, so the insert must return a row.
        return *seed.value(u"insert into public.customers (company_id, name, email, phone_number) values ($1, $2, $3, $4) returning id"_qs,
                           SeedJson::array({companyId.toStdString(), name, email, phone ? SeedJson(phone) : SeedJson()}));
    }

    // The page behind the field: the theme's surface, as the editors that embed it paint.
    class Page : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        // The theme is looked up on each paint and not kept, so the background follows when a test
        // switches themes between pictures.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), themeOf(this).scheme.surface); }
    };

    // Gives the window a margin-free layout with one page in it, and a MessageHost. The page
    // already has its own layout when it is returned, which is why callers go straight to
    // page->layout(). Qt parents own everything, so nothing here is for the caller to delete. Call
    // it once per window: a widget accepts only one layout.
    QWidget* host(QWidget* window)
    {
        auto* outer = new QVBoxLayout(window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* page = new Page(window);
        outer->addWidget(page);
        new QVBoxLayout(page);
        new MessageHost(window, testing::systemClock());
        return page;
    }

    // Reads the contacts' names in the order of the widget tree, which lets tests compare the
    // order of rows as well as their content. isVisible() is false when an ancestor is hidden, so
    // the result is empty while the open form hides the list; a wait for names therefore also
    // waits for the form to close.
    QStringList rowNames(QWidget* editor)
    {
        QStringList names;
        for (QLabel* label : editor->findChildren<QLabel*>(u"contractorName"_qs)) {
            if (label->isVisible())
                names << label->text();
        }
        return names;
    }
};

// Runs one contact editor through its whole life: empty, refused blank name, two additions, an
// edit, and a deletion first cancelled and then confirmed. The steps build on one another, because
// each expected row order follows from the contacts saved before it.
TEST_F(CustomerContactsScreenTest, ContactsAddEditDeleteAndPictures)
{
    const QString customerId = addCustomer("Acme", "office@acme.bg");
    auto window = testing::makeWindow(QSize(520, 420));
    QWidget* page = host(window.get());
    auto* editor = new ContractorContactPicker(*account, customerId, page);
    page->layout()->addWidget(editor);
    window->show();
    // The first load counts as a finished action, so the counter stands at 1 before the user has
    // done anything. Both conditions are needed: the counter shows that the load ran, and
    // isLoading() that none is still going.
    ASSERT_TRUE(eventually([&] { return !editor->isLoading() && editor->finishedActions() == 1; }, 15000)) << editor->isLoading() << " " << editor->finishedActions();
    EXPECT_TRUE(eventuallyChild<QLabel>(editor, "contractorsEmpty", [](QLabel* found) { return found->isVisible(); }));

    // While the form is open the add button and the list are hidden; a blank name saves nothing.
    auto* add = child<QPushButton>(editor, "contractorAddButton");
    click(add);
    EXPECT_TRUE(editor->isFormShown());
    EXPECT_FALSE(add->isVisible());
    QTest::keyClicks(child<QLineEdit>(editor, "contractorNameField"), u"   "_qs);
    click(child<QPushButton>(editor, "contractorFormSave"));
    // Lets work posted by the click run before the checks, so a form that closed on a blank name
    // would be seen closed. The counter still at 1 then shows that no further action has finished.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isFormShown());
    EXPECT_EQ(editor->finishedActions(), 1);

    child<QLineEdit>(editor, "contractorNameField")->setText(u"Maria Georgieva"_qs);
    click(child<QPushButton>(editor, "contractorFormSave"));
    ASSERT_TRUE(eventually([&] { return rowNames(editor) == QStringList{u"Maria Georgieva"_qs}; }, 15000));
    // A contact with neither phone nor e-mail gets no details label at all, not an empty one.
    EXPECT_EQ(editor->findChild<QLabel*>(u"contractorDetails"_qs), nullptr);

    click(child<QPushButton>(editor, "contractorAddButton"));
    child<QLineEdit>(editor, "contractorNameField")->setText(u"Petar Dimitrov"_qs);
    // Only phone characters can be typed.
    QTest::keyClicks(child<QLineEdit>(editor, "contractorPhoneField"), u"+359 (88) 1a2"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "contractorPhoneField")->text(), u"+359 (88) 12"_qs);
    QTest::keyClicks(child<QLineEdit>(editor, "contractorEmailField"), u"petar@acme.bg"_qs);
    click(child<QPushButton>(editor, "contractorFormSave"));
    ASSERT_TRUE(eventually([&] { return rowNames(editor).size() == 2; }, 15000));
    // The contact added second stands first: the list runs from the most recently used to the
    // least.
    EXPECT_EQ(rowNames(editor).first(), u"Petar Dimitrov"_qs);

    // The Add button's text tells whether the language switch has reached the editor, and the row
    // count that the list is complete. With only one of them checked, a picture could mix the old
    // language with the new, or miss a row.
    savePictures(window.get(), u"customer-contacts"_qs, [&](Language language) {
        return rowNames(editor).size() == 2
            && child<QPushButton>(editor, "contractorAddButton")->text()
                == (language == Language::english ? u"Add"_qs : u"Добави"_qs);
    });

    // Editing the older contact makes it the most recently used one.
    QWidget* mariaRow = nullptr;
    // Each row uses the same object names for its labels and buttons, so the row is found by the
    // contact's name first and the button is then searched inside that row. Searching from the
    // editor could hit the other contact's button.
    for (QLabel* label : editor->findChildren<QLabel*>(u"contractorName"_qs))
        if (label->text() == u"Maria Georgieva"_qs)
            mariaRow = label->parentWidget();
    ASSERT_NE(mariaRow, nullptr);
    click(child<QToolButton>(mariaRow, "contractorEditButton"));
    ASSERT_TRUE(editor->isFormShown());
    // Editing reuses the field and button names of the add form; the button's text and the
    // prefilled name are what set the two modes apart.
    EXPECT_EQ(child<QPushButton>(editor, "contractorFormSave")->text(), u"Update"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "contractorNameField")->text(), u"Maria Georgieva"_qs);
    child<QLineEdit>(editor, "contractorNameField")->setText(u"Maria Georgieva-Ivanova"_qs);
    click(child<QPushButton>(editor, "contractorFormSave"));
    // The expected list checks two things at once: the new name has been stored, and the edited
    // contact has moved ahead of the one that was first until now.
    ASSERT_TRUE(eventually([&] {
        return rowNames(editor) == QStringList{u"Maria Georgieva-Ivanova"_qs, u"Petar Dimitrov"_qs};
    }, 15000));

    // Delete asks first; Cancel keeps the contact.
    const auto deleteFirst = [&](const char* answer) {
        QWidget* row = nullptr;
        for (QLabel* label : editor->findChildren<QLabel*>(u"contractorName"_qs))
            if (label->isVisible() && label->text() == u"Petar Dimitrov"_qs)
                row = label->parentWidget();
        ASSERT_NE(row, nullptr);
        click(child<QToolButton>(row, "contractorDeleteButton"));
        QPushButton* button = nullptr;
        // The button is looked up again on every try, as it may not exist yet right after the
        // click, and it has to be visible before it is pressed.
        ASSERT_TRUE(eventually([&] {
            button = window->findChild<QPushButton*>(QString::fromLatin1(answer));
            return button && button->isVisible();
        }));
        EXPECT_EQ(child<QLabel>(window.get(), "confirmSheetMessage")->text(),
                  u"Are you sure you want to delete \"Petar Dimitrov\"?"_qs);
        click(button);
    };
    deleteFirst("confirmSheetCancel");
    // The cancel's posted work is handled: no row goes.
    QTest::qWait(0);
    EXPECT_EQ(rowNames(editor).size(), 2);
    const int before = editor->finishedActions();
    deleteFirst("confirmSheetConfirm");
    // The counter must rise by at least two, not one, before the rows are trusted: the first load
    // alone had already counted as one action. If it stood at 5 before the confirmation, the wait
    // ends at 7 or later, once a single row is left.
    ASSERT_TRUE(eventually([&] { return editor->finishedActions() >= before + 2 && rowNames(editor).size() == 1; }, 15000));
    // Deleting a contact keeps its row in the table and only sets is_deleted, so the check counts
    // a marked row instead of looking for a missing one.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_contractors where customer_id = $1 and is_deleted"_qs,
                         SeedJson::array({customerId.toStdString()})), u"1"_qs);
}

// The account ends (a sign-out) while a question of the contacts, the saved trucks or the customer
// form is open, the editor still shown; answered afterwards, nothing is written to the backend and
// nothing of the ended account is read.
TEST_F(CustomerContactsScreenTest, AQuestionAnsweredAfterTheAccountEndedChangesNothing)
{
    const QString customerId = addCustomer("Acme Logistics", "office@acme.bg");
    seed.exec(u"update public.customers set vat_number = 'BG123456789' where id = $1"_qs, SeedJson::array({customerId.toStdString()}));
    seed.exec(u"insert into public.customer_contractors (customer_id, company_id, contractor_name) values ($1, $2, 'Petar Dimitrov')"_qs,
              SeedJson::array({customerId.toStdString(), companyId.toStdString()}));
    seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, usage_count) values ($1, $2, 'CB 1001 AB', 1)"_qs,
              SeedJson::array({companyId.toStdString(), customerId.toStdString()}));

    // Describes one question and what must stay as it was after the answer. The loop below shows
    // the window, calls `ask`, ends the account, confirms, waits for `settled` and then runs
    // `unchanged`. That query always receives the customer's id as $1 and the company's as $2.
    struct Case {
        const char* what;
        // Builds the editor on the page and asks; the window shows the question once it returns.
        std::function<void(QWidget* page)> ask;
        // The row the answered question would have changed, as a count that stays as it was.
        QString unchanged;
        // The number the query must return, as text because each query casts its count: "1" where
        // a seeded row has to survive, "0" where a new row must not appear.
        QString count;
        // Whether the editor shows it is done with the answer (a save's button back on).
        std::function<bool(QWidget* page)> settled = [](QWidget*) { return true; };
    };
    // The lambdas use `*account` only when they are called, not when this table is built. That
    // matters because the container is destroyed in each round and made again for the next; a
    // reference taken here would point to the first one after it is gone.
    const Case cases[] = {
        {"a contact deleted",
            [&](QWidget* page) {
                auto* picker = new ContractorContactPicker(*account, customerId, page);
                page->layout()->addWidget(picker);
                ASSERT_TRUE(eventually([&] { return !picker->isLoading() && rowNames(picker).size() == 1; }, 15000));
                click(child<QToolButton>(picker, "contractorDeleteButton"));
            },
            u"select count(*)::text from public.customer_contractors where customer_id = $1 and company_id = $2 and not is_deleted"_qs, u"1"_qs},
        {"a saved truck removed",
            [&](QWidget* page) {
                auto* trucks = new SavedAssetsSection(*account, SavedAssetKind::truck, customerId, {}, page);
                page->layout()->addWidget(trucks);
                ASSERT_TRUE(eventually([&] { return trucks->rows().size() == 1; }, 15000));
                trucks->findChild<QAction*>(u"savedAssetRemove"_qs)->trigger();
            },
            u"select count(*)::text from public.customer_trucks where customer_id = $1 and company_id = $2"_qs, u"1"_qs},
        {"a customer like another created",
            [&](QWidget* page) {
                // The form stays open after `ask` has returned, so the task captures `page` and
                // `this` by value; a reference to the lambda's own parameter would no longer be
                // valid then. The page owns the task.
                startOwnedTask(page, u"form"_qs, [page, this]() -> QCoro::Task<void> {
                    co_await openCustomerForm(page, *account, std::nullopt);
                });
                CustomerFormDialog* form = nullptr;
                ASSERT_TRUE(eventually([&] { return (form = page->window()->findChild<CustomerFormDialog*>()) && form->isVisible(); }));
                QTest::keyClicks(child<QLineEdit>(form, "customerNameField"), u"Acme Copy"_qs);
                QTest::keyClicks(child<QLineEdit>(form, "customerEmailField"), u"copy@acme.bg"_qs);
                // The VAT number equals the one given to the seeded customer above. That match is
                // what raises the question; a different number would let the form save without
                // asking.
                QTest::keyClicks(child<QLineEdit>(form, "customerVatField"), u"BG123456789"_qs);
                click(child<QPushButton>(form, "customerFormSubmit"));
            },
            u"select count(*)::text from public.customers where company_id = $2 and id <> $1 and name = 'Acme Copy'"_qs, u"0"_qs,
            [](QWidget* page) {
                // For the form, the question's disappearance isn't enough: its submit button is on
                // again only when the save has come to an end. The form must also still exist,
                // since an answer without an account must not close it as if it had saved.
                auto* form = page->window()->findChild<CustomerFormDialog*>();
                return form && child<QPushButton>(form, "customerFormSubmit")->isEnabled();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before has ended the account, so from the second case on a new container is
        // built for the same user, with the user id and the customers repository overridden. The
        // first case uses the one the sign-in made.
        if (!account)
            account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
                std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId), overrideCustomersRepository()});
        auto window = testing::makeWindow(QSize(900, 760));
        QWidget* page = host(window.get());
        window->show();
        c.ask(page);
        // A guarded pointer, because answering may delete the sheet along with its button; the
        // wait after the click then sees null instead of a dangling address.
        QPointer<QPushButton> confirm;
        ASSERT_TRUE(eventually([&] {
            confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
            return confirm && confirm->isVisible();
        }, 15000));
        // The container goes while the editor and the question are still on screen, and only then
        // is the answer given. The window is destroyed later still, at the end of the round, so
        // the widgets also have to be torn down without their account.
        account.reset();
        click(confirm);
        ASSERT_TRUE(eventually([&] { return (!confirm || !confirm->isVisible()) && c.settled(page); }));
        // A write the answer started would have reached the backend by now.
        QTest::qWait(300);
        // The query goes through `seed`, which doesn't depend on the account that has just ended,
        // and so shows what is really in the table.
        EXPECT_EQ(seed.value(c.unchanged, SeedJson::array({customerId.toStdString(), companyId.toStdString()})), c.count);
    }
}

// Two of the three customers share a first word and one doesn't, so a search can be seen both to
// narrow and to rank. The test then follows one choice from the Enter key to the chips and on to a
// text set from outside.
TEST_F(CustomerContactsScreenTest, PickerRanksChoosesAndKeepsChips)
{
    addCustomer("Acme Logistics OOD", "office@acme.bg", "+359 88 123 4567");
    addCustomer("Acme Group", "acme-group@placeholder.local");
    addCustomer("Beta Cargo", "beta@beta.bg");
    auto window = testing::makeWindow(QSize(520, 360));
    QWidget* page = host(window.get());
    TextController controller;
    // Set before the picker exists, to check that the field takes over a text its controller
    // already holds and doesn't wait for the next change.
    controller.setText(u"Acme"_qs);
    auto* picker = new CustomerPickerField(*account, &controller, page);
    page->layout()->addWidget(picker);
    // The expanding spacer takes the height left over, so the picker keeps its natural size at the
    // top of the page.
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QList<Customer> chosen;
    QObject::connect(picker, &CustomerPickerField::selected, [&](const Customer& c) { chosen << c; });
    window->show();
    auto* input = child<QLineEdit>(picker, "customerPickerInput");
    ASSERT_TRUE(eventually([&] { return input->isVisible(); }, 15000));
    EXPECT_EQ(input->text(), u"Acme"_qs);

    input->setFocus();
    input->clear();
    // The typed company form differs from the stored one, "ltd" against "OOD", and the customer
    // must still be found. The other customer with the same first word has to drop out, as it
    // lacks the second.
    QTest::keyClicks(input, u"acme logistics ltd"_qs);
    EXPECT_EQ(controller.text(), u"acme logistics ltd"_qs);
    ASSERT_TRUE(eventually([&] { return picker->isSuggestionListShown(); }));
    ASSERT_EQ(picker->options().size(), 1);
    EXPECT_EQ(picker->options().first().name, u"Acme Logistics OOD"_qs);

    input->clear();
    QTest::keyClicks(input, u"acme"_qs);
    // Waits for the number of options and not for the list to be shown: the list from the previous
    // search may still be open with its single option.
    ASSERT_TRUE(eventually([&] { return picker->options().size() == 2; }));
    EXPECT_EQ(picker->options().last().name, u"Acme Group"_qs);
    // The list has to stay open through every switch of theme and language, so it is part of the
    // condition along with the translated caption.
    savePictures(window.get(), u"customer-picker"_qs, [&](Language language) {
        const auto* caption = picker->findChild<QLabel*>(u"customerPickerCaption"_qs);
        return picker->isSuggestionListShown() && caption
            && caption->text() == (language == Language::english ? u"Business"_qs : u"Фирма"_qs);
    });

    // Enter takes the first option: its name goes to the editor, its e-mail and phone show.
    ASSERT_TRUE(eventually([&] { return picker->isSuggestionListShown(); }));
    QTest::keyClick(input, Qt::Key_Return);
    // No wait is needed here: the key press chooses, emits `selected` and fills the controller
    // before it returns. Exactly one signal is expected, as a second would make an editor apply
    // the customer twice.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(controller.text(), u"Acme Logistics OOD"_qs);
    ASSERT_TRUE(eventually([&] { return picker->findChild<QWidget*>(u"customerPickerEmailChip"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(picker, "customerPickerEmailChipText")->text(), u"office@acme.bg"_qs);
    EXPECT_EQ(child<QLabel>(picker, "customerPickerPhoneChipText")->text(), u"+359 88 123 4567"_qs);
    // Typing further keeps the chosen customer and its chips.
    QTest::keyClicks(input, u" 2"_qs);
    EXPECT_EQ(controller.text(), u"Acme Logistics OOD 2"_qs);
    EXPECT_TRUE(picker->chosen());
    EXPECT_TRUE(child<QWidget>(picker, "customerPickerChips")->isVisible());

    // A document loaded by the editor sets the text from outside; an empty field is refused.
    controller.setText(QString());
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_FALSE(picker->validate());
    EXPECT_EQ(child<QLabel>(picker, "customerPickerMessage")->text(), u"Please enter a customer name"_qs);
}

// The picker asks the backend for the customers a text may find, never the whole register: a
// name typed in Latin letters finds one written in Cyrillic through its tokens once the fill-in
// gave them, among hundreds that the text leaves out.
TEST_F(CustomerContactsScreenTest, ThePickerAsksTheBackendAndFindsACyrillicNameTypedInLatin)
{
    // Gives 300 customers named "Customer 001" to "Customer 300"; the padding to three digits
    // keeps every name equally long. They are inserted by SQL and so have no search tokens yet.
    seed.exec(u"insert into public.customers (company_id, name, email) "
              "select $1, 'Customer ' || lpad(g::text, 3, '0'), '' from generate_series(1, 300) g"_qs,
              SeedJson::array({companyId.toStdString()}));
    const QString balkan = addCustomer("Балкан Логистик ЕООД", "office@balkan.bg");
    // The result is the number of customers that were given tokens: the 300 generated ones and the
    // one with the Cyrillic name, 301 in all. This must run before the first search, because the
    // Latin spelling finds the Cyrillic name only through its tokens.
    EXPECT_EQ(runTask(account->read(customerSearchTokenBackfillProvider).run()), 301);
    auto window = testing::makeWindow(QSize(520, 360));
    QWidget* page = host(window.get());
    TextController controller;
    auto* picker = new CustomerPickerField(*account, &controller, page);
    page->layout()->addWidget(picker);
    window->show();
    auto* input = child<QLineEdit>(picker, "customerPickerInput");
    input->setFocus();
    // Types `text` into an emptied field and returns the names offered for it. The spy is set up
    // before the typing, so an answer can't slip past between the input and the wait. A search
    // that never answers is reported with the text that caused it.
    const auto offered = [&](const char* text) {
        QSignalSpy answered(picker, &CustomerPickerField::searched);
        input->clear();
        input->insert(QString::fromUtf8(text)); // typed: Cyrillic is beyond the key simulation
        // The last keystroke's answer overtakes the earlier ones.
        EXPECT_TRUE(eventually([&] { return !answered.isEmpty() && picker->isSuggestionListShown(); }, 15000)) << text;
        QStringList names;
        for (const Customer& c : picker->options())
            names << c.name;
        return names;
    };
    EXPECT_EQ(offered("balkan"), QStringList{u"Балкан Логистик ЕООД"_qs});
    EXPECT_EQ(offered("Балкан"), QStringList{u"Балкан Логистик ЕООД"_qs});
    // Ten of the generated numbers begin with 29, from 290 to 299, and ten options are expected.
    // Numbers that merely contain those digits, such as 129 or 229, have to stay out.
    const QStringList customers = offered("customer 29");
    ASSERT_EQ(customers.size(), 10);
    EXPECT_EQ(customers.first(), u"Customer 290"_qs) << "the ranking orders what the backend found";
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(picker->chosen());
    EXPECT_EQ(picker->chosen()->name, u"Customer 290"_qs);
    EXPECT_NE(picker->chosen()->id, balkan);
}

// Covers where the MOL suggestions come from and how they follow the customer. All of a customer's
// names are in suggestions(), while offered() holds those that fit the text typed so far.
TEST_F(CustomerContactsScreenTest, MolFieldOffersTheCustomersMols)
{
    const QString customerId = addCustomer("Acme", "office@acme.bg");
    const QString otherId = addCustomer("Beta", "beta@beta.bg");
    CustomersRepository& repository = account->read(customersRepositoryProvider);
    // Saved through the repository and not by SQL, one after the other, so the field reads what
    // the app itself would have stored.
    runTask(repository.saveCustomerMol(customerId, u"Ivan Petrov"_qs));
    runTask(repository.saveCustomerMol(customerId, u"Georgi Georgiev"_qs));
    auto window = testing::makeWindow(QSize(420, 300));
    QWidget* page = host(window.get());
    TextController controller;
    auto* field = new MolPickerField(*account, &controller, customerId, page);
    page->layout()->addWidget(field);
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    window->show();
    ASSERT_TRUE(eventually([&] { return field->suggestions().size() == 2 && !field->isLoading(); }, 15000));
    // The name saved second is expected first, so the suggestions don't come in the order of
    // saving.
    EXPECT_EQ(field->suggestions(), (QStringList{u"Georgi Georgiev"_qs, u"Ivan Petrov"_qs}));
    // The invoice editor's client section labels it in the window's language.
    const auto captioned = [&](const QString& text) {
        // Goes through all labels in the field and compares texts, so the check holds wherever in
        // the field the caption sits.
        const QList<QLabel*> labels = field->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(captioned(u"MOL"_qs));
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(eventually([&] { return captioned(u"МОЛ"_qs); }));
    AppStrings::setScope(window.get(), Language::english);

    QString reported;
    QObject::connect(field, &MolPickerField::changed, [&](const QString& text) { reported = text; });
    field->input()->setFocus();
    // Typed in capitals to show that matching ignores case. The controller and the signal still
    // carry the text exactly as typed; it isn't replaced by the suggestion until one is chosen.
    QTest::keyClicks(field->input(), u"IVAN"_qs);
    EXPECT_EQ(field->offered(), QStringList{u"Ivan Petrov"_qs});
    EXPECT_EQ(controller.text(), u"IVAN"_qs);
    EXPECT_EQ(reported, u"IVAN"_qs);
    ASSERT_TRUE(eventually([&] { return field->isSuggestionListShown(); }));
    // Choosing has to do the same two things as typing, write to the controller and emit
    // `changed`, or an editor that listens to only one of them would keep the old text.
    field->choose(u"Ivan Petrov"_qs);
    EXPECT_EQ(controller.text(), u"Ivan Petrov"_qs);
    EXPECT_EQ(reported, u"Ivan Petrov"_qs);

    // Another customer without MOLs, then none: no suggestions.
    field->setCustomerId(otherId);
    ASSERT_TRUE(eventually([&] { return field->suggestions().isEmpty() && !field->isLoading(); }, 15000));
    field->setCustomerId(customerId);
    ASSERT_TRUE(eventually([&] { return field->suggestions().size() == 2; }, 15000));
    // Without a customer there is nothing to load, so the list must be empty as soon as the call
    // returns; this is why no wait stands here, unlike in the two switches above.
    field->setCustomerId(std::nullopt);
    EXPECT_TRUE(field->suggestions().isEmpty());
}

// One long run with two forms: a new customer that shares a VAT number with a stored one, then an
// edit of the stored one. The second half depends on the first, since the copy created there is
// what the edit is warned about.
TEST_F(CustomerContactsScreenTest, FormWarnsOfDuplicatesAndSyncsLabels)
{
    const QString existing = addCustomer("Acme Logistics", "office@acme.bg");
    seed.exec(u"update public.customers set vat_number = 'BG123456789', eik = '123456789', current_mol = 'Ivan Petrov' where id = $1"_qs,
              SeedJson::array({existing.toStdString()}));
    // Inserts a label for the company and returns its id. The flag marks a system label, which the
    // form treats differently: its chip can't be removed.
    const auto label = [&](const char* name, const char* color, bool system = false) {
        return *seed.value(u"insert into public.customer_labels (company_id, name, color, is_system) values ($1, $2, $3, $4) returning id"_qs,
                           SeedJson::array({companyId.toStdString(), name, color, system}));
    };
    const QString vip = label("VIP", "#ef4444");
    const QString slow = label("Slow payer", "#f59e0b");
    label("Partner", "#3b82f6", true);
    seed.exec(u"insert into public.customer_label_assignments (customer_id, label_id) values ($1, $2)"_qs,
              SeedJson::array({existing.toStdString(), slow.toStdString()}));
    // The subscriptions are held in variables for the length of the test, so that both lists stay
    // live and the reads further down see later changes.
    auto labelsSub = account->listen(customerLabelsProvider);
    auto listSub = account->listen(customersListProvider);
    // The customer and its label sit in different tables; the wait ends only when the list has the
    // customer together with the assigned label.
    ASSERT_TRUE(eventually([&] {
        const auto& list = account->read(customersListProvider);
        return list.hasValue() && list.value().size() == 1 && list.value().first().labels.size() == 1;
    }, 15000));

    auto window = testing::makeWindow(QSize(900, 760));
    QWidget* page = host(window.get());
    window->show();

    // Adding a customer with an existing VAT number warns; Cancel keeps the dialog and stores nothing.
    bool finished = false;
    // `finished` turns true only when the awaited form has closed, which makes it the sign that a
    // save is completely done. It is captured by reference, so the test waits for it before it
    // leaves the scope.
    startOwnedTask(page, u"form"_qs, [&]() -> QCoro::Task<void> {
        co_await openCustomerForm(page, *account, std::nullopt);
        finished = true;
    });
    CustomerFormDialog* form = nullptr;
    ASSERT_TRUE(eventually([&] { return (form = window->findChild<CustomerFormDialog*>()) && form->isVisible(); }));
    // A window of 900 px is not wide: one column, the VAT number under the IBAN, the MOL's note under it.
    const auto at = [&](const char* name) { return child<QWidget>(form, name)->mapTo(form, QPoint()); };
    EXPECT_EQ(at("customerVatField").x(), at("customerIbanField").x());
    EXPECT_GT(at("customerVatField").y(), at("customerIbanField").y());
    EXPECT_EQ(child<QLabel>(form, "customerMolFieldNote")->text(), u"Used in invoices for this customer"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerNameField"), u"Acme Copy"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerEmailField"), u"copy@acme.bg"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerVatField"), u"BG123456789"_qs);
    click(child<QPushButton>(form, "customerFormSubmit"));
    QPushButton* answer = nullptr;
    // Besides waiting, this stores the button it found in `answer`, and the click(answer) calls
    // press that one. Each click therefore belongs to the waitFor just before it.
    const auto waitFor = [&](const char* name) {
        return eventually([&] {
            answer = window->findChild<QPushButton*>(QString::fromLatin1(name));
            return answer && answer->isVisible();
        }, 15000);
    };
    ASSERT_TRUE(waitFor("confirmSheetCancel"));
    EXPECT_EQ(child<QLabel>(window.get(), "confirmSheetMessage")->text(),
              u"\u201CAcme Logistics\u201D already looks like an existing customer. Review the existing record before creating another one."_qs);
    EXPECT_EQ(child<QPushButton>(window.get(), "confirmSheetConfirm")->text(), u"Create anyway"_qs);
    click(answer);
    // The submit button coming back on shows that the cancelled save is over. Only then does it
    // mean something that the form is still open with its text kept.
    ASSERT_TRUE(eventuallyChild<QPushButton>(form, "customerFormSubmit", [](QPushButton* found) { return found->isEnabled(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(child<QLineEdit>(form, "customerNameField")->text(), u"Acme Copy"_qs);

    // Labels picked in the dialog; a system label has no remove button on its chip.
    click(child<QPushButton>(form, "customerLabelsAdd"));
    SelectCustomerLabelsDialog* select = nullptr;
    ASSERT_TRUE(eventually([&] { return (select = window->findChild<SelectCustomerLabelsDialog*>()) && select->isVisible(); }));
    // A copy of the list, not a reference into the provider: it is used again much later for the
    // edit, after the live list may have been replaced.
    const QList<CustomerLabel> all = account->read(customerLabelsProvider).value();
    for (const CustomerLabel& l : all)
        if (l.id == vip || l.isSystem)
            select->toggle(l);
    // The picture dialogs get the current selection, so they show marked labels. They are separate
    // from `select`, which stays open and unchanged behind them.
    saveDialogPictures(window.get(), u"customer-labels-select"_qs, [&](QWidget* parent) {
        return new SelectCustomerLabelsDialog(*account, all, select->selection(), parent);
    });
    click(child<QPushButton>(select, "selectLabelsDone"));
    ASSERT_TRUE(eventually([&] { return form->findChildren<CustomerLabelChip*>().size() == 2; }));
    EXPECT_EQ(form->findChildren<QToolButton*>(u"customerLabelChipRemove"_qs).size(), 1);

    // The earlier Cancel isn't remembered: submitting the same VAT number asks again, and this
    // time the confirmation lets it through.
    click(child<QPushButton>(form, "customerFormSubmit"));
    ASSERT_TRUE(waitFor("confirmSheetConfirm"));
    click(answer);
    ASSERT_TRUE(eventually([&] { return finished; }, 15000));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_label_assignments a join public.customers c on c.id = a.customer_id "
                         "where c.name = 'Acme Copy'"_qs, SeedJson::array()), u"2"_qs);

    // Editing the existing customer: one label out, one in.
    Customer stored;
    // The list must hold both customers before the edit begins, so that the copy just created is
    // known. `stored` is taken from the live list because the form needs the customer with its
    // labels.
    ASSERT_TRUE(eventually([&] {
        const auto& list = account->read(customersListProvider);
        if (!list.hasValue())
            return false;
        for (const Customer& c : list.value())
            if (c.id == existing)
                stored = c;
        return stored.id == existing && list.value().size() == 2;
    }, 15000));
    // Has to be cleared before the second form opens; still true from the first, it would end the
    // wait for the edit's save at once.
    finished = false;
    startOwnedTask(page, u"form"_qs, [&]() -> QCoro::Task<void> {
        co_await openCustomerForm(page, *account, stored);
        finished = true;
    });
    ASSERT_TRUE(eventually([&] {
        // The first form may still be among the window's children, so the last one is taken, and
        // isEditing() makes sure it is the new one.
        const auto forms = window->findChildren<CustomerFormDialog*>();
        form = forms.isEmpty() ? nullptr : forms.last();
        return form && form->isVisible() && form->isEditing();
    }));
    // The single chip is "Slow payer", assigned by SQL at the start. It is removed and "VIP"
    // selected instead, so the save has to delete one assignment and add another.
    ASSERT_EQ(form->findChildren<CustomerLabelChip*>().size(), 1);
    click(child<QToolButton>(form, "customerLabelChipRemove"));
    click(child<QPushButton>(form, "customerLabelsAdd"));
    ASSERT_TRUE(eventually([&] {
        const auto dialogs = window->findChildren<SelectCustomerLabelsDialog*>();
        select = dialogs.isEmpty() ? nullptr : dialogs.last();
        return select && select->isVisible();
    }));
    for (const CustomerLabel& l : all)
        if (l.id == vip)
            select->toggle(l);
    click(child<QPushButton>(select, "selectLabelsDone"));
    // A cleared MOL leaves the stored one; the form has no EIK and the update keeps it.
    EXPECT_EQ(child<QLineEdit>(form, "customerMolField")->text(), u"Ivan Petrov"_qs);
    EXPECT_EQ(form->findChild<QLineEdit*>(u"customerEikField"_qs), nullptr);
    child<QLineEdit>(form, "customerMolField")->clear();
    click(child<QPushButton>(form, "customerFormSubmit"));
    // The copy made above shares the VAT number: the edit is warned of it, never of itself.
    ASSERT_TRUE(waitFor("confirmSheetConfirm"));
    EXPECT_EQ(answer->text(), u"Save anyway"_qs);
    EXPECT_TRUE(child<QLabel>(window.get(), "confirmSheetMessage")->text().startsWith(u"\u201CAcme Copy\u201D"_qs));
    click(answer);
    ASSERT_TRUE(eventually([&] { return finished; }, 15000));
    // The names are joined into one text so that a single comparison shows both halves of the
    // change: a label left behind would appear beside "VIP", and one not added would be missing.
    EXPECT_EQ(seed.value(u"select string_agg(l.name, ',') from public.customer_label_assignments a "
                         "join public.customer_labels l on l.id = a.label_id where a.customer_id = $1"_qs,
                         SeedJson::array({existing.toStdString()})), u"VIP"_qs);
    EXPECT_EQ(seed.value(u"select current_mol from public.customers where id = $1"_qs, SeedJson::array({existing.toStdString()})),
              u"Ivan Petrov"_qs);
    // Read through the repository and not by SQL, so the check also covers how the stored row is
    // turned back into a customer.
    const Customer reread = runTask(account->read(customersRepositoryProvider).getCustomer(existing));
    EXPECT_EQ(reread.eik, u"123456789"_qs);
}

// Checks the label list from both sides: a row written outside the app has to arrive without a
// reload, and a load that fails has to leave a usable value.
TEST_F(CustomerContactsScreenTest, LabelListFollowsTheTableAndFailsToEmpty)
{
    RealtimeTokenKeeper keeper;
    // Started before the list is listened to, so the keeper is already running when the list opens
    // its channel.
    keeper.start(*client);
    auto labelsSub = account->listen(customerLabelsProvider);
    ASSERT_TRUE(eventually([&] { return account->read(customerLabelsProvider).hasValue(); }, 15000));
    EXPECT_TRUE(account->read(customerLabelsProvider).value().isEmpty());
    // A change made before the channel has joined might never be delivered, so the insert below
    // must wait for it. With only the label list listened to, exactly one channel is expected.
    ASSERT_TRUE(eventually([&] {
        const auto channels = client->realtime().channels();
        return channels.size() == 1 && channels[0]->state() == RealtimeChannel::State::joined;
    }, 15000));
    // A label written by someone else reaches the live list through the table's changes.
    seed.exec(u"insert into public.customer_labels (company_id, name, color) values ($1, 'Fragile', '#ef4444')"_qs,
              SeedJson::array({companyId.toStdString()}));
    ASSERT_TRUE(eventually([&] {
        const auto& labels = account->read(customerLabelsProvider);
        return labels.hasValue() && labels.value().size() == 1 && labels.value()[0].name == u"Fragile"_qs;
    }, 15000));
    // A failed load is an empty list, not an error.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/customer_labels"}, {"code", "42501"}});
    account->invalidate(customerLabelsProvider);
    ASSERT_TRUE(eventually([&] {
        const auto& labels = account->read(customerLabelsProvider);
        return labels.hasValue() && labels.value().isEmpty();
    }, 15000));
    seed.clearFaults();
    EXPECT_FALSE(account->read(customerLabelsProvider).hasError());
}

// Goes from a refused blank name to a stored label, and checks along the way that exactly the
// chosen swatch is marked.
TEST_F(CustomerContactsScreenTest, CreateLabelWithPaletteColour)
{
    auto labelsSub = account->listen(customerLabelsProvider);
    auto window = testing::makeWindow(QSize(520, 420));
    host(window.get());
    window->show();
    auto* dialog = new CreateCustomerLabelDialog(*account, window.get());
    // The dialog deletes itself once it closes, which is why the end of the test holds it through
    // a guarded pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The theme's primary colour is not in the palette: no circle is marked until one is chosen.
    const auto chosenCount = [&] {
        int count = 0;
        for (QToolButton* swatch : dialog->findChildren<QToolButton*>(u"createLabelSwatch"_qs))
            count += swatch->property("chosen").toBool() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(chosenCount(), 0);
    QTest::keyClicks(child<QLineEdit>(dialog, "createLabelName"), u"   "_qs);
    // Calls the save itself and waits for its end, so the count of zero that follows is not just a
    // write that hasn't arrived yet.
    runTask(dialog->saveNewLabel());
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customer_labels where company_id = $1"_qs,
                         SeedJson::array({companyId.toStdString()})), u"0"_qs);
    child<QLineEdit>(dialog, "createLabelName")->setText(u"  Night loading "_qs);
    // The colour is given as ARGB. The alpha byte FF is dropped on saving and the rest is written
    // in lower case, so 0xFF22C55E is stored as "#22c55e". The name set above loses its
    // surrounding spaces in the same way.
    dialog->chooseColor(0xFF22C55E);
    EXPECT_EQ(chosenCount(), 1);
    saveDialogPictures(window.get(), u"customer-label-create"_qs, [&](QWidget* parent) {
        auto* shown = new CreateCustomerLabelDialog(*account, parent);
        child<QLineEdit>(shown, "createLabelName")->setText(u"Night loading"_qs);
        shown->chooseColor(0xFF22C55E);
        return shown;
    });
    // Round at the size their code gives them, the chosen one's ring included, under the app's
    // style sheet too.
    for (QToolButton* swatch : dialog->findChildren<QToolButton*>(u"createLabelSwatch"_qs))
        EXPECT_EQ(swatch->size(), QSize(40, 40)) << swatch->property("argb").toUInt();
    QPointer<CreateCustomerLabelDialog> guard(dialog);
    click(child<QPushButton>(dialog, "createLabelCreate"));
    ASSERT_TRUE(eventually([&] { return !guard || !guard->isVisible(); }, 15000));
    EXPECT_EQ(seed.value(u"select name || '|' || color from public.customer_labels where company_id = $1"_qs,
                         SeedJson::array({companyId.toStdString()})), u"Night loading|#22c55e"_qs);
    // The label must reach the listened list too, not only the table, since that list is what the
    // label widgets show.
    ASSERT_TRUE(eventually([&] {
        const auto& labels = account->read(customerLabelsProvider);
        return labels.hasValue() && labels.value().size() == 1;
    }, 15000));
}

// A label created from the label picker is offered by that picker at once, not selected.
TEST_F(CustomerContactsScreenTest, ThePickerOffersALabelCreatedFromIt)
{
    auto window = testing::makeWindow(QSize(640, 480));
    host(window.get());
    auto* section = new CustomerLabelsSection(*account, {}, window.get());
    window->show();
    // Waits for the first load, so the empty picker below means that the company has no labels and
    // not that they are still on their way.
    ASSERT_TRUE(eventually([&] { return account->read(customerLabelsProvider).hasValue(); }, 15000));
    click(child<QPushButton>(section, "customerLabelsAdd"));
    SelectCustomerLabelsDialog* select = nullptr;
    ASSERT_TRUE(eventually([&] { return (select = window->findChild<SelectCustomerLabelsDialog*>()) && select->isVisible(); }));
    EXPECT_TRUE(select->labels().isEmpty());
    click(child<QPushButton>(select, "selectLabelsCreateNew"));
    CreateCustomerLabelDialog* create = nullptr;
    // Searched under `select`, not under the window: the creating dialog is a child of the picker
    // that opened it.
    ASSERT_TRUE(eventually([&] { return (create = select->findChild<CreateCustomerLabelDialog*>()) && create->isVisible(); }));
    child<QLineEdit>(create, "createLabelName")->setText(u"Cold chain"_qs);
    runTask(create->saveNewLabel());
    ASSERT_TRUE(eventually([&] { return select->labels().size() == 1; }, 15000));
    EXPECT_EQ(select->labels()[0].name, u"Cold chain"_qs);
    EXPECT_EQ(select->findChildren<QWidget*>(u"labelToggleChip"_qs).size(), 1);
    EXPECT_TRUE(select->selection().isEmpty()) << "a new label is not selected";
}

// Needs no backend, as the subtitles are plain functions of a saved row; hence TEST without the
// fixture.
TEST(SavedAssetRows, Subtitles)
{
    // A row counts as the fleet's when it has an id of a fleet driver, trailer or truck, and as
    // external otherwise. A driver's phone puts the source in brackets after it. A trailer's type
    // or a truck's make is followed by the source only for the fleet: "Tank" alone means external,
    // "Tank Автопарк" the fleet's. The flag is true for English.
    const struct {
        const char* row;
        QString subtitle;
        QString expected;
    } cases[] = {
        {"an external driver", savedDriverSubtitle(CustomerDriver{}, true), u"External"_qs},
        {"a fleet driver", savedDriverSubtitle(CustomerDriver{.driverId = u"w1"_qs}, true), u"Fleet"_qs},
        {"a fleet driver with a phone, in Bulgarian",
            savedDriverSubtitle(CustomerDriver{.driverId = u"w1"_qs, .phone = u"+359 1"_qs}, false), u"+359 1 (Автопарк)"_qs},
        {"an external trailer, in Bulgarian", savedTrailerSubtitle(CustomerTrailer{}, false), u"Външен"_qs},
        {"an external trailer with a type", savedTrailerSubtitle(CustomerTrailer{.trailerType = u"Tank"_qs}, true), u"Tank"_qs},
        {"a fleet trailer with a type, in Bulgarian",
            savedTrailerSubtitle(CustomerTrailer{.trailerId = u"t1"_qs, .trailerType = u"Tank"_qs}, false), u"Tank Автопарк"_qs},
        {"a fleet trailer without a type", savedTrailerSubtitle(CustomerTrailer{.trailerId = u"t1"_qs}, true), u"Fleet"_qs},
        {"an external truck", savedTruckSubtitle(CustomerTruck{}, true), u"External"_qs},
        {"an external truck with a make", savedTruckSubtitle(CustomerTruck{.make = u"Volvo"_qs}, true), u"Volvo"_qs},
        {"a fleet truck with a make and model",
            savedTruckSubtitle(CustomerTruck{.truckId = u"k1"_qs, .make = u"Volvo"_qs, .model = u"FH16"_qs}, true),
            u"Volvo FH16 Fleet"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.subtitle, c.expected) << c.row;
}

// In a profile's column as narrow as the wide panel gives each section, a row's title, its chip and
// its subtitle each show whole or cut with an ellipsis, and never stand over each other.
TEST_F(CustomerContactsScreenTest, SavedAssetRowsFitANarrowColumn)
{
    const QString carrier = addCustomer("Narrow Carrier", "narrow@acme.bg");
    seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, usage_count, is_default) "
              "values ($1, $2, 'PB 7788 KK', 2, true), ($1, $2, 'PB 4455 TT', 1, false)"_qs,
              SeedJson::array({companyId.toStdString(), carrier.toStdString()}));
    // The driver with the long name is also the default, so the widest title has to share its line
    // with the chip; this is the tightest case the column has.
    seed.exec(u"insert into public.customer_drivers (company_id, customer_id, name, phone, usage_count, is_default) "
              "values ($1, $2, 'Nikolay Todorov', '+359877555444', 2, false), "
              "($1, $2, 'Konstantin Aleksandrov Hristov-Vasilev', '+359877555445', 1, true)"_qs,
              SeedJson::array({companyId.toStdString(), carrier.toStdString()}));
    // The column's width is the panel's share, whatever its rows would ask for.
    auto window = testing::makeWindow(QSize(250, 640));
    window->setFixedSize(250, 640);
    QWidget* page = host(window.get());
    auto* trucks = new SavedAssetsSection(*account, SavedAssetKind::truck, carrier, {}, page);
    auto* drivers = new SavedAssetsSection(*account, SavedAssetKind::driver, carrier, {}, page);
    page->layout()->addWidget(trucks);
    page->layout()->addWidget(drivers);
    window->show();
    ASSERT_TRUE(eventually([&] {
        return trucks->findChildren<QWidget*>(u"savedAssetRow"_qs).size() == 2 && drivers->findChildren<QWidget*>(u"savedAssetRow"_qs).size() == 2;
    }, 15000));
    // Rows can exist before they have been laid out; handling the pending events gives the labels
    // their final geometry, which everything below measures.
    QCoreApplication::processEvents();
    // Tells whether a label's text has room. A wrapped label is measured by the height its lines
    // need, with one pixel allowed for rounding, and any other by its width. A title shortened
    // with an ellipsis passes, because text() then already holds the short form; one merely
    // clipped by its edge fails.
    const auto fits = [](const QLabel* label) {
        const QFontMetrics metrics(label->font());
        if (label->wordWrap())
            return metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text()).height() <= label->contentsRect().height() + 1;
        return metrics.horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    for (QWidget* section : {static_cast<QWidget*>(trucks), static_cast<QWidget*>(drivers)}) {
        for (QWidget* row : section->findChildren<QWidget*>(u"savedAssetRow"_qs)) {
            auto* title = row->findChild<QLabel*>(u"savedAssetTitle"_qs);
            auto* subtitle = row->findChild<QLabel*>(u"savedAssetSubtitle"_qs);
            ASSERT_NE(title, nullptr);
            ASSERT_NE(subtitle, nullptr);
            for (QLabel* label : {title, subtitle})
                EXPECT_TRUE(fits(label)) << label->objectName().toStdString() << " cut without an ellipsis: " << label->text().toStdString()
                                         << " in " << label->contentsRect().width() << " px";
            // Only a default row has the chip, so its absence is normal and the overlap is checked
            // just where both exist.
            if (auto* chip = row->findChild<QLabel*>(u"savedAssetDefault"_qs)) {
                EXPECT_FALSE(title->geometry().intersects(chip->geometry())) << title->text().toStdString();
            }
        }
    }
    // A driver's phone and its source show whole, on two lines where one is short; the long name
    // beside its chip gives way with an ellipsis.
    QStringList shown;
    for (QWidget* section : {static_cast<QWidget*>(trucks), static_cast<QWidget*>(drivers)}) {
        for (QLabel* label : section->findChildren<QLabel*>()) {
            if (label->objectName() == u"savedAssetTitle"_qs || label->objectName() == u"savedAssetSubtitle"_qs)
                shown << label->text();
        }
    }
    for (const QString& whole : {u"+359877555444 (External)"_qs, u"+359877555445 (External)"_qs})
        EXPECT_TRUE(shown.contains(whole)) << whole.toStdString() << " not whole among " << shown.join(u'|').toStdString();
    // At least the first four letters of the long name must remain in front of the ellipsis, so a
    // title squeezed down to almost nothing would fail.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith(u"Kons"_qs) && t.endsWith(u'\u2026'); }))
        << shown.join(u'|').toStdString();
}

// Takes two sections of one customer through showing more rows, changing the default, removing and
// adding. The truck section starts with more rows than it shows at first, and the trailer section
// starts empty.
TEST_F(CustomerContactsScreenTest, SavedTrucksAddDefaultAndRemove)
{
    const QString carrier = addCustomer("Carrier", "carrier@acme.bg");
    // Plates run from CB 1000 AB to CB 1005 AB with usage falling from 10 to 5, which fixes the
    // order of the rows. The first is the default, and the second, CB 1001 AB, is the one changed
    // and removed below.
    for (int i = 0; i < 6; ++i)
        seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, usage_count, is_default) "
                  "values ($1, $2, $3, $4, $5)"_qs,
                  SeedJson::array({companyId.toStdString(), carrier.toStdString(), "CB 100" + std::to_string(i) + " AB",
                               10 - i, i == 0}));
    // A trailer of the company's own fleet, not one saved for the customer: it has to appear in
    // the add dialog but not in the trailer section.
    seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'TR 1111 AA', 'trailer')"_qs,
              SeedJson::array({companyId.toStdString()}));

    auto window = testing::makeWindow(QSize(520, 640));
    QWidget* page = host(window.get());
    auto* trucks = new SavedAssetsSection(*account, SavedAssetKind::truck, carrier, {}, page);
    auto* trailers = new SavedAssetsSection(*account, SavedAssetKind::trailer, carrier, {}, page);
    page->layout()->addWidget(trucks);
    page->layout()->addWidget(trailers);
    window->show();
    const auto shownRows = [](QWidget* section) {
        // Rows beyond the shown ones are not built; rebuilt ones leave the tree at once.
        return int(section->findChildren<QWidget*>(u"savedAssetRow"_qs).size());
    };
    // Six rows are loaded and four are built, which leaves the two that the button announces.
    ASSERT_TRUE(eventually([&] { return trucks->rows().size() == 6 && shownRows(trucks) == 4; }, 15000));
    auto* more = child<QToolButton>(trucks, "savedAssetsMoreLess");
    EXPECT_EQ(more->text(), u"+ 2 more"_qs);
    click(more);
    ASSERT_TRUE(eventually([&] { return shownRows(trucks) == 6; }));
    EXPECT_EQ(child<QToolButton>(trucks, "savedAssetsMoreLess")->text(), u"Less"_qs);
    ASSERT_TRUE(eventuallyChild<QLabel>(trailers, "savedAssetsEmpty", [](QLabel* found) { return found->isVisible(); }, 15000));

    // The default row's menu offers only Remove; setting another one moves the chip.
    const auto rowOf = [&](const QString& id) {
        for (QWidget* row : trucks->findChildren<QWidget*>(u"savedAssetRow"_qs))
            if (row->property("assetId").toString() == id)
                return row;
        return static_cast<QWidget*>(nullptr);
    };
    // The ids are copied, so they go on naming the same trucks after the rows have been replaced
    // by a reload.
    const QString first = trucks->rows()[0].id;
    const QString second = trucks->rows()[1].id;
    ASSERT_NE(rowOf(first), nullptr);
    EXPECT_EQ(rowOf(first)->findChild<QAction*>(u"savedAssetSetDefault"_qs), nullptr);
    const int before = trucks->finishedActions();
    rowOf(second)->findChild<QAction*>(u"savedAssetSetDefault"_qs)->trigger();
    // The second row is checked in its old place: a new default gets the mark but doesn't move to
    // the top. All six rows must be back as well, so that a half-done reload doesn't pass.
    ASSERT_TRUE(eventually([&] { return trucks->finishedActions() > before && trucks->rows().size() == 6 && trucks->rows()[1].isDefault; }, 15000));
    EXPECT_FALSE(trucks->rows()[0].isDefault);
    // The reload that follows the change must not fold the section back to four rows.
    EXPECT_TRUE(trucks->isExpanded());

    // Remove asks first; Cancel keeps the row.
    const auto removeSecond = [&](const char* answer) {
        rowOf(second)->findChild<QAction*>(u"savedAssetRemove"_qs)->trigger();
        QPushButton* button = nullptr;
        ASSERT_TRUE(eventually([&] {
            button = window->findChild<QPushButton*>(QString::fromLatin1(answer));
            return button && button->isVisible();
        }));
        EXPECT_EQ(child<QLabel>(window.get(), "confirmSheetMessage")->text(), u"Remove CB 1001 AB from saved trucks?"_qs);
        click(button);
    };
    removeSecond("confirmSheetCancel");
    // The cancelled sheet may be hidden or already deleted, and either will do. It has to be gone
    // before the question is asked again, or the next search could find the old sheet's button.
    ASSERT_TRUE(eventually([&] { return !window->findChild<QWidget*>(u"confirmSheet"_qs) || !window->findChild<QWidget*>(u"confirmSheet"_qs)->isVisible(); }));
    EXPECT_EQ(trucks->rows().size(), 6);
    removeSecond("confirmSheetConfirm");
    ASSERT_TRUE(eventually([&] { return trucks->rows().size() == 5; }, 15000));

    // Adding: the trailer dialog offers the fleet's trailer; outside plates are sent trimmed and
    // upper-cased; switching the source empties the inputs.
    auto trailersList = account->listen(fleetTrailersStreamProvider);
    click(child<QToolButton>(trailers, "savedAssetAddButton"));
    AddSavedAssetDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<AddSavedAssetDialog*>()) && dialog->isVisible(); }));
    ASSERT_TRUE(eventually([&] { return dialog->candidateIds().size() == 1; }, 15000));
    dialog->setExternal(true);
    // Letters turn to capitals while they are typed, but the spaces stay until the plate is sent.
    QTest::keyClicks(child<QLineEdit>(dialog, "savedAssetPlate"), u" ab 12 cd "_qs);
    EXPECT_EQ(child<QLineEdit>(dialog, "savedAssetPlate")->text(), u" AB 12 CD "_qs);
    dialog->setExternal(false);
    dialog->setExternal(true);
    EXPECT_TRUE(child<QLineEdit>(dialog, "savedAssetPlate")->text().isEmpty());
    // With the plate emptied by the switch of source, Add must do nothing and leave the dialog
    // open.
    click(child<QPushButton>(dialog, "savedAssetAdd"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(child<QLineEdit>(dialog, "savedAssetPlate"), u" ab 12 cd "_qs);
    // A click on the source already chosen keeps what was typed and the source chosen.
    click(child<QPushButton>(dialog, "savedAssetExternalSource"));
    EXPECT_EQ(child<QLineEdit>(dialog, "savedAssetPlate")->text(), u" AB 12 CD "_qs);
    EXPECT_TRUE(child<QPushButton>(dialog, "savedAssetExternalSource")->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "savedAssetOwnSource")->isChecked());
    // Entry 5 is the type that comes back as "Tank" in the new row's subtitle. The trailer is
    // external, so the type stands there without a source.
    child<QComboBox>(dialog, "savedAssetTrailerType")->setCurrentIndex(5);
    QPointer<AddSavedAssetDialog> guard(dialog);
    click(child<QPushButton>(dialog, "savedAssetAdd"));
    // While the write runs both buttons are off and Add shows progress in place of its text.
    ASSERT_TRUE(guard && guard->isVisible());
    {
        EXPECT_FALSE(child<QPushButton>(dialog, "savedAssetAdd")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dialog, "savedAssetCancel")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "savedAssetAdd")->text().isEmpty());
        auto* progress = dialog->findChild<QProgressBar*>(u"savedAssetAddProgress"_qs);
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
    }
    // The guard covers both ways the dialog can go, hidden or deleted, when the write has
    // succeeded.
    ASSERT_TRUE(eventually([&] { return !guard || !guard->isVisible(); }, 15000));
    ASSERT_TRUE(eventually([&] { return trailers->rows().size() == 1; }, 15000));
    // What was typed as " ab 12 cd " is stored with capitals and without the outer spaces, while
    // those between the groups are kept.
    EXPECT_EQ(trailers->rows()[0].title, u"AB 12 CD"_qs);
    EXPECT_EQ(trailers->rows()[0].subtitle, u"Tank"_qs);

    // The truck section is still expanded here, so its button has to read "Less" in the picture's
    // language, and every built row must be visible before the grab.
    savePictures(window.get(), u"customer-saved-assets"_qs, [&](Language language) {
        const auto rows = trucks->findChildren<QWidget*>(u"savedAssetRow"_qs);
        return child<QToolButton>(trucks, "savedAssetsMoreLess")->text() == (language == Language::english ? u"Less"_qs : u"По-малко"_qs)
            && std::all_of(rows.begin(), rows.end(), [](QWidget* row) { return row->isVisible(); });
    });
    // The sections follow a switch of theme: their add buttons kept the light primary on the dark page.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        // The icons are compared by the colour they are drawn in, because an icon is a finished
        // picture and doesn't change with the theme unless the section makes it again.
        for (QWidget* section : {static_cast<QWidget*>(trucks), static_cast<QWidget*>(trailers)})
            EXPECT_EQ(testing::iconInk(child<QToolButton>(section, "savedAssetAddButton")->icon()),
                      themeOf(section).scheme.primary.rgb())
                << qPrintable(suffix);
    });
    // Uses new dialogs for the pictures, so they show the state in which a user first meets the
    // dialog, with nothing typed yet.
    saveDialogPictures(window.get(), u"customer-add-trailer"_qs, [&](QWidget* parent) {
        return new AddSavedAssetDialog(*account, SavedAssetKind::trailer, carrier, parent);
    });
}

} // namespace
} // namespace quorvane
