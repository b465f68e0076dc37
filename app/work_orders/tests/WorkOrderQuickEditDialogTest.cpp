// The quick-edit dialog by object name, offscreen, with a stand-in write: the money inputs' filter
// and rounding, Save of no change, a colleague's save leaving only Close, the carrier choice; and
// its pictures in both themes and languages.

#include "core/backend/RevisionCheckedWrite.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/DocumentEditDialog.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

template <typename T>
T* child(QWidget* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

Trip forwardedOrder()
{
    Trip trip;
    trip.id = u"t-1"_qs;
    trip.tripNumber = u"202612-00042"_qs;
    trip.isForwarder = true;
    trip.customerId = u"c-old"_qs;
    trip.customerName = u"Old Carrier OOD"_qs;
    trip.supplierPrice = 1234.5678;
    trip.clientPrice = 900;
    trip.totalDistance = 512300;
    trip.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::rateBased, .currency = u"EUR"_qs,
        .isForwarder = true, .supplierPrice = 1234.5678, .clientPrice = 900, .profit = 334.5678};
    return trip;
}

const QList<Customer> kCustomers{
    Customer{.id = u"c-old"_qs, .name = u"Old Carrier OOD"_qs},
    Customer{.id = u"c-1"_qs, .name = QString::fromUtf8("АВС Транс ЕООД"), .email = u"office@abc.bg"_qs, .vatNumber = u"BG123456789"_qs},
    Customer{.id = u"c-2"_qs, .name = u"Express Carriers"_qs},
};

void picture(QDialog& dialog, const QString& name)
{
    for (bool dark : {false, true}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        QApplication::setPalette(theme.qpalette());
        applyTheme(theme, &dialog);
        dialog.resize(460, dialog.sizeHint().height());
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(QDir(testing::screenshotDir()).filePath(name + (dark ? u"-dark.png"_qs : u"-light.png"_qs))));
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(WorkOrderQuickEditDialogTest, PriceInputsFilterRoundAndSaveOnlyAChange)
{
    testing::ensureFonts();
    int writes = 0;
    bool conflict = false;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        ++writes;
        if (conflict)
            throw RevisionConflictError();
        co_return edited;
    };
    WorkOrderQuickEditDialog unchanged(forwardedOrder(), WorkOrderQuickEditSection::price, std::nullopt, write, {}, Language::english);
    unchanged.show();
    EXPECT_EQ(child<QLabel>(&unchanged, "quick-edit-title")->text(), u"Edit price"_qs);
    EXPECT_EQ(child<QLabel>(&unchanged, "quick-edit-price-label")->text(), u"Supplier price (EUR)"_qs);
    EXPECT_EQ(child<QLineEdit>(&unchanged, "quick-edit-price")->text(), u"1234.57"_qs);
    QSignalSpy rejected(&unchanged, &QDialog::rejected);
    child<QPushButton>(&unchanged, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rejected.count() == 1; }));
    EXPECT_EQ(writes, 0) << "the shown rounding is no change";
    EXPECT_FALSE(unchanged.result());

    WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::price, std::nullopt, write, {}, Language::english);
    dialog.show();
    auto* price = child<QLineEdit>(&dialog, "quick-edit-price");
    price->setFocus();
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Backspace);
    QTest::keyClicks(price, u"-7,1299"_qs);
    EXPECT_EQ(price->text(), u"7,1299"_qs) << "the minus cannot be typed";
    QTest::keyClicks(price, u"9"_qs);
    EXPECT_EQ(price->text(), u"7,1299"_qs) << "no fifth decimal";
    // Offscreen windows are never active, so the focus change is delivered by hand.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(price, &focusOut);
    EXPECT_EQ(price->text(), u"7.13"_qs) << "rounded when the focus leaves";

    conflict = true;
    child<QPushButton>(&dialog, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.state().stale(); }));
    EXPECT_FALSE(child<QPushButton>(&dialog, "quick-edit-save")->isVisible());
    EXPECT_EQ(child<QPushButton>(&dialog, "quick-edit-cancel")->text(), u"Close"_qs);
    EXPECT_TRUE(child<QLabel>(&dialog, "quick-edit-error")->text().startsWith(u"This work order changed while you were editing."_qs));
    EXPECT_TRUE(dialog.isVisible());

    conflict = false;
    WorkOrderQuickEditDialog saving(forwardedOrder(), WorkOrderQuickEditSection::priceAndDistance, std::nullopt, write, {},
        Language::english);
    saving.show();
    auto* distance = child<QLineEdit>(&saving, "quick-edit-distance");
    EXPECT_EQ(distance->text(), u"512.3"_qs);
    distance->setText(u"600"_qs);
    QSignalSpy accepted(&saving, &QDialog::accepted);
    child<QPushButton>(&saving, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    ASSERT_TRUE(saving.result());
    EXPECT_EQ(saving.result()->totalDistance, 600000.0);

    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(forwardedOrder(), WorkOrderQuickEditSection::priceAndDistance, std::nullopt, write, {}, language);
        picture(shown, u"quick-edit-price-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

TEST(WorkOrderQuickEditDialogTest, TheCarrierIsChosenFromTheOtherCustomers)
{
    testing::ensureFonts();
    Trip written;
    const QuickEditState::Save write = [&](Trip, Trip edited, std::optional<CustomerDriver>, std::optional<int>) -> QCoro::Task<Trip> {
        written = edited;
        co_return edited;
    };
    WorkOrderQuickEditDialog dialog(forwardedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, write, kCustomers,
        Language::english);
    dialog.show();
    auto* list = child<QListWidget>(&dialog, "quick-edit-carriers");
    EXPECT_EQ(list->count(), 2) << "not the current carrier";
    EXPECT_FALSE(child<QPushButton>(&dialog, "quick-edit-save")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(&dialog, "quick-edit-carrier-search"), u"abc"_qs);
    ASSERT_EQ(list->count(), 1) << "a Latin query finds the Cyrillic name";
    QTest::keyClicks(child<QLineEdit>(&dialog, "quick-edit-carrier-search"), u"zzz"_qs);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(child<QLabel>(&dialog, "quick-edit-no-carriers")->isVisible());
    child<QLineEdit>(&dialog, "quick-edit-carrier-search")->clear();
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(child<QPushButton>(&dialog, "quick-edit-save")->isEnabled());
    EXPECT_EQ(child<QLabel>(&dialog, "quick-edit-selected-carrier")->text(), QString::fromUtf8("Carrier · АВС Транс ЕООД"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(&dialog, "quick-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    EXPECT_EQ(written.customerId, u"c-1"_qs);
    EXPECT_EQ(written.truckPlateNumber, QString());

    for (Language language : {Language::english, Language::bulgarian}) {
        WorkOrderQuickEditDialog shown(forwardedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, write, kCustomers, language);
        picture(shown, u"quick-edit-carrier-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

TEST(DocumentEditDialogTest, SavesTheNameOrTheFileNameWithTheTypeAndKeepsItsInputsOnFailure)
{
    testing::ensureFonts();
    TripCustomAttachment attachment;
    attachment.id = u"a-1"_qs;
    attachment.fileName = u"scan-0042.pdf"_qs;
    attachment.label = u"Delivery note"_qs;
    attachment.labelKey = u"delivery_note"_qs;
    QList<std::tuple<QString, QString, std::optional<QString>>> calls;
    bool fails = true;
    const DocumentEditDialog::Update update = [&](QString id, QString label, std::optional<QString> key) -> QCoro::Task<void> {
        calls.append({id, label, key});
        if (fails)
            throw std::runtime_error("Missing work order");
        co_return;
    };
    DocumentEditDialog dialog(attachment, update, Language::bulgarian);
    dialog.show();
    EXPECT_EQ(child<QLineEdit>(&dialog, "document-edit-name")->text(), u"Delivery note"_qs);
    auto* type = child<QComboBox>(&dialog, "document-edit-type");
    EXPECT_EQ(type->currentData().toString(), u"delivery_note"_qs);
    EXPECT_EQ(type->currentText(), QString::fromUtf8("Доставна бележка"));
    EXPECT_EQ(type->itemText(type->count() - 1), QString::fromUtf8("Друго"));

    child<QLineEdit>(&dialog, "document-edit-name")->setText(u"   "_qs);
    type->setCurrentIndex(0);
    child<QPushButton>(&dialog, "document-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.saving(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(child<QLabel>(&dialog, "document-edit-error")->text(), QString::fromUtf8("Грешка при запазване: Missing work order"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::make_tuple(u"a-1"_qs, u"scan-0042.pdf"_qs, std::optional<QString>(u"cmr_consignment_note"_qs)))
        << "a blank name stores the file name";

    fails = false;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPushButton>(&dialog, "document-edit-save")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }));

    for (Language language : {Language::english, Language::bulgarian}) {
        DocumentEditDialog shown(attachment, update, language);
        picture(shown, u"document-edit-%1"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs));
    }
}

} // namespace
} // namespace quorvane
