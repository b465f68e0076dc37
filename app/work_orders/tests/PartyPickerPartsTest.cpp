// The pieces of the editor's parties step: the label and hint rule of a party's search field, the
// pending-creation notice and when it shows, the loading and error stand-ins and a party's column,
// by object name offscreen; pictured in both themes and languages.

#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/PartyListStateFields.h"
#include "work_orders/ui/PartyPickerParts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the texts of the parties step as plain functions first, then the small widgets that show
// them, and last draws the widgets together in one column. Texts are compared in both languages,
// because they are put together from words the caller supplies. The drawing loop changes the
// application's palette, which is shared by the whole process, so the test ends by putting the
// light one back.
TEST(PartyPickerTexts, LabelHintNoticeAndListStates)
{
    // The hint is built on the label as shown, not as given: Supplier in Bulgarian becomes
    // Доставчик in both. The match is exact, so a lower-case first letter or a trailing space is
    // enough to leave the label untranslated.
    const struct {
        const char* label;
        Language language;
        const char* shown;
        const char* hint;
    } cases[] = {
        {"Supplier", Language::english, "Supplier", "Search or type new Supplier name"},
        {"Supplier", Language::bulgarian, "Доставчик", "Търсене или въвеждане на име на нов Доставчик"},
        {"Shipper", Language::bulgarian, "Товародател", "Търсене или въвеждане на име на нов Товародател"},
        // Any other label (the carrier's, or a near miss) is shown as the caller gives it.
        {"Превозвач", Language::bulgarian, "Превозвач", "Търсене или въвеждане на име на нов Превозвач"},
        {"Carrier", Language::english, "Carrier", "Search or type new Carrier name"},
        {"supplier", Language::bulgarian, "supplier", "Търсене или въвеждане на име на нов supplier"},
        {"Supplier ", Language::bulgarian, "Supplier ", "Търсене или въвеждане на име на нов Supplier "},
    };
    // The table holds UTF-8 bytes, so both the input and the expected texts go through fromUtf8;
    // reading them as Latin-1 would garble the Cyrillic.
    for (const auto& c : cases) {
        EXPECT_EQ(partyKindLabelShown(QString::fromUtf8(c.label), c.language), QString::fromUtf8(c.shown)) << c.label;
        EXPECT_EQ(partySearchHint(QString::fromUtf8(c.label), c.language), QString::fromUtf8(c.hint)) << c.label;
    }

    // The word for the party comes from the caller already in the right language; the function
    // adds only the sentence around it. The order differs too, with the name standing last in
    // Bulgarian.
    EXPECT_EQ(pendingPartyNoticeText(u"Nova Trans"_qs, u"carrier"_qs, Language::english),
        u"New carrier \"Nova Trans\" will be created when you save"_qs);
    EXPECT_EQ(pendingPartyNoticeText(u"Нова Транс"_qs, u"превозвач"_qs, Language::bulgarian),
        u"При запис ще бъде създаден нов превозвач \"Нова Транс\""_qs);
    EXPECT_EQ(partyListLoadingText(u"carriers"_qs, Language::english), u"Loading carriers..."_qs);
    EXPECT_EQ(partyListLoadingText(u"доставчици"_qs, Language::bulgarian), u"Зареждане на доставчици..."_qs);
    EXPECT_EQ(partyListErrorText(u"suppliers"_qs, Language::english), u"Error loading suppliers"_qs);
    EXPECT_EQ(partyListErrorText(u"превозвачи"_qs, Language::bulgarian), u"Грешка при зареждане на превозвачи"_qs);

    // The notice goes as soon as the field is emptied, whatever the flag still says.
    EXPECT_TRUE(showsPendingPartyNotice(true, u"N"_qs));
    EXPECT_FALSE(showsPendingPartyNotice(true, QString()));
    EXPECT_FALSE(showsPendingPartyNotice(false, u"Nova"_qs));
}

TEST(PartyPickerPartsTest, PiecesByObjectNameAndPictures)
{
    testing::ensureFonts();
    {
        PendingPartyNotice notice(u"supplier"_qs, Language::english);
        notice.setTypedName(u"Balkan \"Express\""_qs);
        EXPECT_EQ(notice.findChild<QLabel*>(u"party-pending-notice-text"_qs)->text(),
            u"New supplier \"Balkan \"Express\"\" will be created when you save"_qs)
            << "the name as typed, quotes and all";
        PartyListLoadingField loading(u"carriers"_qs, Language::english);
        EXPECT_EQ(loading.objectName(), u"party-list-loading"_qs);
        // The message is the placeholder of a disabled field, so nobody can type into it while
        // there is no list to search.
        EXPECT_FALSE(loading.isEnabled());
        EXPECT_EQ(loading.placeholderText(), u"Loading carriers..."_qs);
        PartyListErrorField failed(u"превозвачи"_qs, Language::bulgarian);
        EXPECT_EQ(failed.objectName(), u"party-list-error"_qs);
        EXPECT_FALSE(failed.isEnabled());
        EXPECT_EQ(failed.placeholderText(), u"Грешка при зареждане на превозвачи"_qs);
        // Created without a parent: the group takes it over, as the parentWidget check shows, and
        // deletes it as its child at the end of the block.
        auto* content = new QLabel(u"content"_qs);
        PartyFieldGroup group(u"Carrier"_qs, QString(), content);
        EXPECT_EQ(group.content(), content);
        EXPECT_EQ(content->parentWidget(), &group);
        // isHidden tells whether the label itself was hidden. isVisible would be false in any case
        // here, as the group is never shown.
        EXPECT_TRUE(group.findChild<QLabel*>(u"party-field-group-help"_qs)->isHidden()) << "no help line, no gap for it";
    }

    // Two languages by two themes make four pictures, each from a column built anew.
    for (Language language : {Language::english, Language::bulgarian}) {
        const bool en = language == Language::english;
        for (bool dark : {false, true}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            // On the stack, so that the column and everything its layouts have given it are gone
            // before the next round changes the theme.
            QWidget column;
            applyTheme(theme, &column);
            column.setFixedWidth(420);
            auto* layout = new QVBoxLayout(&column);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->setSpacing(16);
            auto* field = new QLineEdit(en ? u"Nova Trans"_qs : u"Нова Транс"_qs);
            field->setPlaceholderText(partySearchHint(u"Supplier"_qs, language));
            auto* party = new QWidget;
            // The field and its notice get a layout of their own, with a gap of 6 where the column
            // uses 16, so that the notice reads as part of the field above it.
            auto* partyLayout = new QVBoxLayout(party);
            partyLayout->setContentsMargins(0, 0, 0, 0);
            partyLayout->setSpacing(6);
            partyLayout->addWidget(field);
            auto* notice = new PendingPartyNotice(en ? u"supplier"_qs : u"доставчик"_qs, language);
            // Taken from the field, so that the notice names the party the picture shows as typed.
            notice->setTypedName(field->text());
            partyLayout->addWidget(notice);
            layout->addWidget(new PartyFieldGroup(partyKindLabelShown(u"Supplier"_qs, language),
                en ? u"Company that gives you the transport order."_qs : u"Компанията, която ви дава транспортната поръчка."_qs, party));
            layout->addWidget(new PartyFieldGroup(en ? u"Carrier"_qs : u"Превозвач"_qs, QString(),
                new PartyListLoadingField(en ? u"carriers"_qs : u"превозвачи"_qs, language)));
            layout->addWidget(new PartyListErrorField(en ? u"carriers"_qs : u"превозвачи"_qs, language));
            // Called once all parts are in. The width is fixed at 420, so only the height follows
            // the content.
            column.adjustSize();
            column.show();
            QCoreApplication::processEvents();
            // Language and theme both go into the name, as in party-picker-parts-bg-dark.png;
            // without either, a later round would overwrite an earlier picture.
            const QString name = u"party-picker-parts-%1-%2.png"_qs.arg(en ? u"en"_qs : u"bg"_qs, dark ? u"dark"_qs : u"light"_qs);
            EXPECT_TRUE(column.grab().save(QDir(testing::screenshotDir()).filePath(name)));
        }
    }
    // The last round leaves the dark palette on the application, and tests running later in this
    // process would inherit it.
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
