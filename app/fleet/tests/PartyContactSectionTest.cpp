// The contact section of a work-order party: picker entries and what choosing them reports, the
// typed fields and their reports, what shows while loading and without contacts, and the boxes'
// places at wide and medium widths. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/ui/PartyContactSection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>
#include <QSignalSpy>

namespace quorvane {
namespace fleettest {
namespace {

CustomerContractor contact(const QString& id, const QString& name)
{
    CustomerContractor result;
    result.id = id;
    result.customerId = u"customer-1"_qs;
    result.contractorName = name;
    return result;
}

const QList<CustomerContractor> kContacts{contact(u"c-1"_qs, u"Petar Ivanov"_qs), contact(u"c-2"_qs, u"Maria Georgieva"_qs),
    contact(u"c-1"_qs, u"Petar (older copy)"_qs)};

QStringList pickerEntries(QComboBox* picker)
{
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries.append(picker->itemText(i));
    return entries;
}

QRect boxOf(QWidget* section, const char* key)
{
    QWidget* box = child(section, key);
    return box ? box->geometry() : QRect();
}

TEST_F(FleetScreensTest, ThePartyContactSectionPicksTypesAndLaysOutItsFields)
{
    auto* section = show(new PartyContactSection(PartyContactSection::carrier), false, Language::english, QSize(1200, 400));
    EXPECT_EQ(child<QLabel>(section, "partyContactTitle")->text(), u"Carrier contact"_qs);
    EXPECT_EQ(child<QLabel>(section, "contact-selector-label")->text(), u"Select carrier contact"_qs);
    EXPECT_EQ(child<QLabel>(section, "contact-name-label")->text(), u"Carrier contact name"_qs);
    EXPECT_EQ(section->nameField()->placeholderText(), u"Enter carrier contact name"_qs);
    EXPECT_EQ(child<QLabel>(section, "contact-phone-label")->text(), u"Phone Number"_qs);
    EXPECT_EQ(section->emailField()->placeholderText(), u"Enter email address"_qs);

    // No saved contacts: the note, no picker; the name takes the whole line.
    EXPECT_TRUE(child(section, "partyContactEmptyNote")->isVisible());
    EXPECT_FALSE(child(section, "contact-selector")->isVisible());
    EXPECT_TRUE(eventually([&] { return boxOf(section, "contact-name").width() == 1200; }));
    EXPECT_GT(boxOf(section, "contact-phone").y(), boxOf(section, "contact-name").y());

    // Saved contacts, each id once; the selected one is the current entry.
    section->setContacts(kContacts, u"c-2"_qs);
    EXPECT_EQ(pickerEntries(section->picker()), (QStringList{u"-- None --"_qs, u"Petar Ivanov"_qs, u"Maria Georgieva"_qs}));
    EXPECT_EQ(section->picker()->currentIndex(), 2);
    EXPECT_FALSE(child(section, "partyContactEmptyNote")->isVisible());
    EXPECT_TRUE(child(section, "contact-selector")->isVisible());
    // Wide: one line, the e-mail twice as wide as the others.
    ASSERT_TRUE(eventually([&] { return boxOf(section, "contact-selector").width() < 300; }));
    const QRect picker = boxOf(section, "contact-selector");
    const QRect email = boxOf(section, "contact-email");
    EXPECT_EQ(picker.y(), email.y());
    EXPECT_NEAR(picker.width(), 233, 1);
    EXPECT_NEAR(email.width(), 466, 1);
    EXPECT_NEAR(email.right() + 1, 1200, 1);

    QStringList reports;
    QObject::connect(section, &PartyContactSection::contactSelected, section,
        [&](const CustomerContractor& chosen) { reports.append(u"select "_qs + chosen.contractorName); });
    QObject::connect(section, &PartyContactSection::contactCleared, section, [&] { reports.append(u"clear"_qs); });
    QObject::connect(section, &PartyContactSection::nameChanged, section, [&](const QString& t) { reports.append(u"name "_qs + t); });
    QObject::connect(section, &PartyContactSection::phoneChanged, section, [&](const QString& t) { reports.append(u"phone "_qs + t); });
    section->picker()->activated(1);
    section->picker()->activated(0);
    EXPECT_EQ(reports, (QStringList{u"select Petar Ivanov"_qs, u"clear"_qs}));

    // Typing reports; setting the texts does not. The phone takes digits, blanks and + - ( ).
    reports.clear();
    section->setContactTexts(u"Set by editor"_qs, QString(), QString());
    QTest::keyClicks(section->phoneField(), u"+359 (88) a-1"_qs);
    EXPECT_EQ(section->phoneField()->text(), u"+359 (88) -1"_qs);
    EXPECT_EQ(reports.last(), u"phone +359 (88) -1"_qs);
    EXPECT_FALSE(reports.contains(u"name Set by editor"_qs));
    // A pasted number keeps everything but the letters in it.
    section->phoneField()->clear();
    QGuiApplication::clipboard()->setText(u"+359 (88) 12a3-4b5"_qs);
    section->phoneField()->paste();
    EXPECT_EQ(section->phoneField()->text(), u"+359 (88) 123-45"_qs);
    EXPECT_EQ(reports.last(), u"phone +359 (88) 123-45"_qs);

    // An imported contact that is not saved names the first entry, also without saved contacts.
    section->setContacts({}, std::nullopt);
    section->setUnsavedContact(true);
    EXPECT_EQ(pickerEntries(section->picker()), QStringList{u"Imported contact (not saved)"_qs});
    EXPECT_TRUE(child(section, "contact-selector")->isVisible());

    // While loading: the bar, and neither picker nor note, whatever the last load left.
    section->setContacts(kContacts, std::nullopt);
    section->setLoading(true);
    EXPECT_TRUE(child<QProgressBar>(section, "partyContactLoading")->isVisible());
    EXPECT_EQ(child<QProgressBar>(section, "partyContactLoading")->height(), 2);
    EXPECT_FALSE(child(section, "contact-selector")->isVisible());
    EXPECT_FALSE(child(section, "partyContactEmptyNote")->isVisible());

    // Medium: picker and name on one line, phone and e-mail on the next.
    section->setLoading(false);
    window->resize(800, 400);
    ASSERT_TRUE(eventually([&] { return boxOf(section, "contact-selector").width() == 394; }));
    EXPECT_EQ(boxOf(section, "contact-name").y(), boxOf(section, "contact-selector").y());
    EXPECT_GT(boxOf(section, "contact-phone").y(), boxOf(section, "contact-name").y());
    EXPECT_NEAR(boxOf(section, "contact-email").width(), 512, 1);

    picture(u"party-contact-section"_qs, [] {
        auto* shown = new QWidget;
        auto* layout = new QVBoxLayout(shown);
        auto* supplier = new PartyContactSection(PartyContactSection::supplier);
        supplier->setContacts(kContacts, u"c-1"_qs);
        supplier->setContactTexts(u"Petar Ivanov"_qs, u"+359 88 123 4567"_qs, u"petar@example.bg"_qs);
        layout->addWidget(supplier);
        auto* carrier = new PartyContactSection(PartyContactSection::carrier);
        carrier->setContacts({}, std::nullopt);
        layout->addWidget(carrier);
        auto* loading = new PartyContactSection(PartyContactSection::carrier);
        loading->setLoading(true);
        layout->addWidget(loading);
        layout->addStretch(1);
        return shown;
    }, [](QWidget*) { return true; }, QSize(1200, 560));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
