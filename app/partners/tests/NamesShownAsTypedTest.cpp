// Customer, contact, asset and address names that look like markup, against the local backend:
// each screen and dialog that puts a name into a question, a sheet title, a message or a row
// shows it as typed.

#include "PartnersAccountTest.h"

#include "core/ui/ItemListView.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "partners/api/AddressProviders.h"
#include "partners/api/CustomerProviders.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/AddressDetailPanel.h"
#include "partners/ui/AddressEditorDialog.h"
#include "partners/ui/AddressListModel.h"
#include "partners/ui/ContractorContactPicker.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/CustomerListWidgets.h"
#include "partners/ui/CustomerRowsModel.h"
#include "partners/ui/CustomersScreen.h"
#include "partners/ui/SavedAssetsSection.h"
#include "work_orders/repository/CustomerTripsOverride.h"

#include "domain/customers/CustomerDataProviders.h"
#include "testing/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace quorvane {
namespace {

using testing::click;
using testing::eventually;
using testing::shownText;
using Json = nlohmann::json;

// Read as rich text, the first would show a bold x, the second an image in place of its text, and
// the third a single &. Each one loses characters if a label interprets it.
const QString kHostileNames[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=x>"),
    QStringLiteral("&amp;"),
};

// The label of `name` in `root` (shown or not) once `ready` holds for it.
QLabel* waitForLabel(QWidget* root, const char* name, const std::function<bool(QLabel*)>& ready = [](QLabel*) { return true; })
{
    return testing::eventuallyLastChild<QLabel>(root, name, ready, 15000);
}

// Waits for a visible button, where waitForLabel also takes a hidden label: the result is clicked
// straight away.
QPushButton* waitForButton(QWidget* root, const char* name)
{
    return testing::eventuallyLastChild<QPushButton>(root, name, [](QPushButton* button) { return button->isVisible(); }, 15000);
}

// Signs in once for the single test below, so rows added for one name are still in the database
// when the next name runs. Drivers therefore look for their own name or use a new customer, and
// don't count on an empty list.
class NamesShownAsTypedTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override { signIn(u"Plain Names"_qs, u"plainnames"_qs, {customerTripsServiceProvider.overrideWith(makeCustomerTripsService)}); }

    QString addCustomer(const QString& name, const QString& email)
    {
        // The name travels as a bound parameter, so its markup reaches the table unchanged.
        const QString id = *seed.value(u"insert into public.customers (company_id, name, email) values ($1, $2, $3) returning id"_qs,
                                       Json::array({companyId.toStdString(), name.toStdString(), email.toStdString()}));
        // The insert goes straight to the database, past the account's providers. Without this a
        // customer list loaded for an earlier name could be shown again without the new row.
        account->invalidate(customersListProvider);
        return id;
    }

    // Checked while the label is on screen: a sheet takes its labels with it when it closes.
    static void expectShown(QLabel* label, const QString& name)
    {
        // ASSERT_NE leaves only this helper, and the driver that called it goes on. Drivers that
        // use the label afterwards check it for null themselves.
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->objectName().toStdString());
        // Both checks are needed. Markup in a rich-text label fails this one; a name escaped
        // beforehand, such as &lt;b&gt;x&lt;/b&gt; in a plain label, fails the next. The name may
        // stand inside a longer sentence, hence contains.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(shownText(label).contains(name)) << shownText(label).toStdString();
    }

    // One place that shows a name. The window passed to drive is already shown and has an empty
    // layout and a message host; drive may leave its sheets open, as the test closes them.
    struct CallerCase {
        const char* caller;
        QSize window;
        std::function<void(QWidget* window, const QString& name)> drive;
    };

    // Most drivers capture this for the account and the seed connection, so the list must not
    // outlive the fixture. The two that build an Address in memory need neither.
    std::vector<CallerCase> callers()
    {
        return {
            {"CustomerFormDialog: the duplicate question", {700, 600}, [this](QWidget* window, const QString& name) {
                 // The address is made from the name's hash so that each name has its own. With a
                 // shared one, the customer of an earlier name would be a duplicate too, and the
                 // question could name that one instead.
                 const QString email = u"dup%1@names.bg"_qs.arg(qHash(name));
                 addCustomer(name, email);
                 // The question is left unanswered: its result is only held while the label is
                 // read.
                 auto ask = confirmPossibleDuplicateCustomer(window, *account, email, u"Another"_qs, std::nullopt, false, std::nullopt);
                 expectShown(waitForLabel(window, "confirmSheetMessage"), name);
             }},
            {"SavedAssetsSection: the remove question", {520, 640}, [this](QWidget* window, const QString& name) {
                 const QString carrier = addCustomer(u"Carrier"_qs, u"carrier@names.bg"_qs);
                 // In this section a truck's plate number is its title, so that is where the name
                 // goes. The carrier is new for each name and has this one truck.
                 seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, usage_count) values ($1, $2, $3, 1)"_qs,
                           Json::array({companyId.toStdString(), carrier.toStdString(), name.toStdString()}));
                 auto* trucks = new SavedAssetsSection(*account, SavedAssetKind::truck, carrier, {}, window);
                 window->layout()->addWidget(trucks);
                 // The rows are built again as the list loads: the row is the title's of this moment.
                 QLabel* title = waitForLabel(trucks, "savedAssetTitle", [&](QLabel* label) { return label->text() == name; });
                 ASSERT_NE(title, nullptr);
                 expectShown(title, name);
                 QWidget* row = title->parentWidget();
                 // Climbs from the title to the row that holds it, however many containers lie
                 // between, and ends with null if there is none.
                 while (row && row->objectName() != u"savedAssetRow")
                     row = row->parentWidget();
                 ASSERT_NE(row, nullptr);
                 // The action is triggered directly, with no menu to open first.
                 row->findChild<QAction*>(u"savedAssetRemove"_qs)->trigger();
                 // Searched from the window, not from the section: the question is not looked for
                 // among the section's own children.
                 expectShown(waitForLabel(window, "confirmSheetMessage"), name);
             }},
            {"ContractorContactPicker: the row and the delete question", {520, 420},
             [this](QWidget* window, const QString& name) {
                 const QString customer = addCustomer(u"Acme"_qs, u"acme@names.bg"_qs);
                 seed.exec(u"insert into public.customer_contractors (customer_id, company_id, contractor_name) values ($1, $2, $3)"_qs,
                           Json::array({customer.toStdString(), companyId.toStdString(), name.toStdString()}));
                 auto* picker = new ContractorContactPicker(*account, customer, window);
                 window->layout()->addWidget(picker);
                 // No condition on the text is needed: the customer was just created and has one
                 // contractor.
                 QLabel* row = waitForLabel(picker, "contractorName");
                 ASSERT_NE(row, nullptr);
                 expectShown(row, name);
                 // The search for the delete button starts at the label's direct parent, so the
                 // two must stay under the same widget.
                 click(row->parentWidget()->findChild<QToolButton*>(u"contractorDeleteButton"_qs));
                 expectShown(waitForLabel(window, "confirmSheetMessage"), name);
             }},
            {"CustomersScreen: the actions sheet and the deleted message", {420, 800},
             [this](QWidget* window, const QString& name) {
                 addCustomer(name, u"someone@names.bg"_qs);
                 auto* screen = new CustomersScreen({account.get(), {}, nullptr, nullptr, nullptr}, window);
                 window->layout()->addWidget(screen);
                 // The compact list's cards are rows of its model, drawn by a delegate.
                 std::optional<Customer> shown;
                 // Waits for the compact layout, which this driver needs and its 420 px window is
                 // there for, and for the new customer to arrive. Screen and model are fetched
                 // anew on each try, and the customer is copied out so that it survives later
                 // changes to the model.
                 ASSERT_TRUE(eventually([&] {
                     CompactCustomersScreen* compact = screen->compactScreen();
                     if (!compact || !compact->cardList()->isVisible())
                         return false;
                     const CustomerRowsModel* model = compact->cardsModel();
                     for (int row = 0; row < model->rowCount(); ++row)
                         if (model->customerAt(row).name == name)
                             shown = model->customerAt(row);
                     return shown.has_value();
                 }, 15000));
                 // Called directly, because a drawn card has no child widget that could be
                 // clicked.
                 screen->compactScreen()->showActions(*shown);
                 QWidget* sheet = window->findChild<QWidget*>(u"customerActionsSheet"_qs);
                 ASSERT_NE(sheet, nullptr);
                 expectShown(waitForLabel(sheet, "bottomSheetTitle"), name);
                 click(waitForButton(sheet, "customerActionDelete"));
                 // The order follows the user's path: the sheet's title, then the question, then
                 // the message after the deletion. Each label is checked before the click that may
                 // take it away.
                 expectShown(waitForLabel(window, "customerDeleteQuestion"), name);
                 click(waitForButton(window, "customerDeleteConfirm"));
                 // The label can be there before it has a text, so the wait is for the text.
                 expectShown(waitForLabel(window, "snackMessageText", [](QLabel* label) { return !label->text().isEmpty(); }), name);
             }},
            {"AddressBookWidgets: the delete question", {700, 600}, [](QWidget* window, const QString& name) {
                 // Nothing is stored: the question is built from the Address it is given.
                 Address address;
                 address.companyName = name;
                 auto ask = confirmAddressDeletion(window, address);
                 expectShown(waitForLabel(window, "confirmSheetMessage"), name);
             }},
            {"AddressEditorDialog: the duplicate warning", {700, 600}, [](QWidget* window, const QString& name) {
                 Address duplicate;
                 duplicate.companyName = name;
                 // A plain address, so the markup in the question can come from the company name
                 // alone.
                 duplicate.address = u"Sofia, Iskar 1"_qs;
                 auto ask = showDuplicateAddressWarning(window, duplicate, false);
                 expectShown(waitForLabel(window, "confirmSheetMessage"), name);
             }},
            {"AddressBookScreen: the row and the details sheet", {800, 760},
             [this](QWidget* window, const QString& name) {
                 // The name is stored as both company and address, so one row covers the two texts
                 // it draws.
                 seed.exec(u"insert into public.addresses (company_id, company_name, address) values ($1, $2, $3)"_qs,
                           Json::array({companyId.toStdString(), name.toStdString(), name.toStdString()}));
                 account->invalidate(addressListProvider);
                 auto* screen = new AddressBookScreen({account.get(), nullptr, nullptr, nullptr}, window);
                 window->layout()->addWidget(screen);
                 // The rows are a list model drawn by a delegate, which paints its texts as they are.
                 ItemListView* list = nullptr;
                 QModelIndex row;
                 ASSERT_TRUE(eventually([&] {
                     for (ItemListView* shown : screen->findChildren<ItemListView*>(u"addressRows"_qs))
                         if (shown->isVisible())
                             list = shown;
                     if (!list)
                         return false;
                     // Looks the row up by its text, as rows of earlier names may still be listed.
                     // A QModelIndex holds only until the model changes, so it is found here and
                     // used right after.
                     for (int at = 0; at < list->model()->rowCount(); ++at)
                         if (list->model()->index(at, 0).data().toString() == name)
                             row = list->model()->index(at, 0);
                     return row.isValid();
                 }, 15000));
                 EXPECT_EQ(row.data(AddressListModel::addressRole).toString(), name);
                 // On the row's text, left of the edit and delete buttons it draws at its right end.
                 const QRect body = list->areaRect(row, ItemDelegate::body);
                 // Sent to the viewport, the widget that receives an item view's mouse events;
                 // areaRect is used in the same coordinates.
                 QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(body.left() + 24, body.center().y()));
                 QWidget* sheet = nullptr;
                 // The sheet follows the click with a delay, so it is polled for; the customer
                 // sheet above is there as soon as showActions returns.
                 ASSERT_TRUE(eventually([&] { return (sheet = window->findChild<QWidget*>(u"addressDetailsSheet"_qs)) != nullptr; }));
                 expectShown(waitForLabel(sheet, "bottomSheetTitle"), name);
             }},
        };
    }
};

TEST_F(NamesShownAsTypedTest, EveryCallerShowsTheNameAsTyped)
{
    // Seven callers with three names make 21 runs, each in a window of its own, so no label of an
    // earlier run can be found by a later one.
    for (const CallerCase& c : callers()) {
        for (const QString& name : kHostileNames) {
            SCOPED_TRACE(std::string(c.caller) + " with " + name.toStdString());
            auto window = testing::makeWindow(c.window);
            // Must come before drive: several drivers add their widget through window->layout().
            new QVBoxLayout(window.get());
            new MessageHost(window.get(), testing::systemClock());
            window->show();
            c.drive(window.get(), name);
            // Runs even when an ASSERT in the driver fails, since that returns from the lambda
            // alone. Open sheets are closed while their window still exists.
            testing::closeOpenSurfaces(window.get());
        }
    }
}

} // namespace
} // namespace quorvane
