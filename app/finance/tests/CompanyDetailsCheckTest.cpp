// The company-details check before a finance PDF: what counts as a value and as an address, which
// fields are listed, the dialog's paragraphs, and what the awaited check answers for each choice.

#include "finance/logic/CompanyDetailsCheck.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using P = FinancialPdfCompanyParty;
using F = FinancialPdfCompanyField;

// Checks the company details from the bottom up: single texts and addresses first, then the list
// of missing fields, then the wording built from that list, and last the awaited check that shows
// it and acts on the choice. The two builders here give a profile and a counterparty with nothing
// missing, and the tests spoil chosen fields of them, so an expected gap comes from the change
// made in the test. The awaited check runs against a double that stands for the screen, records
// calls and can change its state while the dialog is up.
CompanyProfile completeProfile(const QString& id = u"profile-1"_qs)
{
    CompanyProfile profile;
    profile.id = id;
    profile.companyName = u"Quorvane Transport OOD"_qs;
    profile.address = u"ul. Vitosha 12, Sofia"_qs;
    profile.vatNumber = u"BG123456789"_qs;
    return profile;
}

// The last member, the EIK, is left unset, so the VAT number is the one tax identifier here and a
// test that removes it makes the document incomplete.
DocumentCounterparty completeCounterparty(const QString& number = u"0000000017"_qs)
{
    return {number, u"Acme Logistics"_qs, u"Hauptstr. 5, Berlin"_qs, u"DE811907980"_qs, std::nullopt};
}

TEST(CompanyDetailsCheck, PartyTextsAndAddresses)
{
    // Placeholders are expected to be matched as whole texts, whatever their case and outer
    // spaces: " N/A " is no value, while "n/a ltd" is one because it merely begins like a
    // placeholder. A lone "0" is a value too.
    const std::pair<std::optional<QString>, bool> texts[] = {
        {std::nullopt, false}, {u""_qs, false}, {u"   "_qs, false}, {u" N/A "_qs, false}, {u"—"_qs, false},
        {u"Client Name"_qs, false}, {u"ИМЕ НА ФИРМАТА"_qs, false}, {u"Our company"_qs, false}, {u"null"_qs, false},
        {u"Acme"_qs, true}, {u"0"_qs, true}, {u"n/a ltd"_qs, true},
    };
    for (const auto& [text, meaningful] : texts)
        EXPECT_EQ(isMeaningfulPartyText(text), meaningful) << text.value_or(u"<none>"_qs).toStdString();

    // A country alone is no address, be it a name or a code, in English or Bulgarian, even with a
    // dot as in " bg. "; a town beside it makes one, as in "Sofia, Bulgaria". Among the rows of
    // digits, "123" and "1, 2; 3" fail and "1000" passes.
    const std::pair<std::optional<QString>, bool> addresses[] = {
        {u"Bulgaria"_qs, false}, {u"BG"_qs, false}, {u"BGR"_qs, false}, {u"българия"_qs, false},
        {u" bg. "_qs, false}, {u"Germany"_qs, false}, {u"Vatican City"_qs, false}, {u"XKX"_qs, false},
        {u"нидерландия"_qs, false}, {u"n/a"_qs, false}, {u"123"_qs, false}, {u"1, 2; 3"_qs, false},
        {u"1000"_qs, true}, {u"Varna"_qs, true}, {u"ul. Vitosha 12"_qs, true}, {u"Sofia, Bulgaria"_qs, true},
    };
    for (const auto& [text, meaningful] : addresses)
        EXPECT_EQ(isMeaningfulAddress(text), meaningful) << text.value_or(u"<none>"_qs).toStdString();
}

TEST(CompanyDetailsCheck, MissingFieldsInOrder)
{
    // The comparisons below are between vectors, so the order counts as well as the content: name,
    // address, VAT number.
    const std::vector<MissingPdfCompanyField> allOwn = {{P::ownCompany, F::name}, {P::ownCompany, F::address},
        {P::ownCompany, F::vatNumber}};
    EXPECT_TRUE(findMissingPdfCompanyFields(completeProfile(), completeCounterparty()).empty());
    // Placeholder profiles print nothing real even when filled in.
    EXPECT_EQ(findMissingPdfCompanyFields(completeProfile(u"default"_qs), completeCounterparty()), allOwn);
    EXPECT_EQ(findMissingPdfCompanyFields(completeProfile(u"temp"_qs), completeCounterparty()), allOwn);
    // No profile at all gives the same three gaps as a placeholder one.
    EXPECT_EQ(findMissingPdfCompanyFields(std::nullopt, completeCounterparty()), allOwn);
    // With the last argument false the own company is left out, so a missing profile adds nothing
    // and the complete counterparty leaves the list empty.
    EXPECT_TRUE(findMissingPdfCompanyFields(std::nullopt, completeCounterparty(), false).empty());

    DocumentCounterparty eikOnly = completeCounterparty();
    eikOnly.clientVatNumber = u""_qs;
    eikOnly.clientEik = u"204567890"_qs;
    EXPECT_TRUE(findMissingPdfCompanyFields(completeProfile(), eikOnly).empty());

    // Every value here is a placeholder or a bare country. The VAT number and the EIK both fail,
    // yet they are expected as a single tax identifier entry, not as two.
    DocumentCounterparty bare{u"7"_qs, u"CLIENT NAME"_qs, u"BG"_qs, u"n/a"_qs, u"-"_qs};
    CompanyProfile noAddress = completeProfile();
    noAddress.address = u"Bulgaria"_qs;
    // The own company's gaps come before the counterparty's, and within a party the name comes
    // first, then the address, then the tax field.
    const std::vector<MissingPdfCompanyField> expected = {{P::ownCompany, F::address}, {P::counterparty, F::name},
        {P::counterparty, F::address}, {P::counterparty, F::taxIdentifier}};
    EXPECT_EQ(findMissingPdfCompanyFields(noAddress, bare), expected);
}

TEST(CompanyDetailsCheck, DialogParagraphInBothLanguages)
{
    // The document number stands on the first line, followed by one line for each party with its
    // gaps joined by commas, so three gaps over two parties make three lines in total.
    const IncompleteDocumentDetails document{completeCounterparty(u"2025030001"_qs),
        {{P::ownCompany, F::address}, {P::ownCompany, F::vatNumber}, {P::counterparty, F::taxIdentifier}}};
    EXPECT_EQ(incompleteDocumentParagraph(document, Language::english),
        u"2025030001\nYour company: Address, VAT number\nCustomer / supplier: VAT or registration number"_qs);
    EXPECT_EQ(incompleteDocumentParagraph(document, Language::bulgarian),
        u"2025030001\nВашата фирма: Адрес, ДДС номер\nКлиент / доставчик: ДДС номер или регистрационен номер"_qs);
    // Without a document number its line is dropped altogether, and the text begins with the
    // party.
    const IncompleteDocumentDetails unnumbered{DocumentCounterparty{}, {{P::counterparty, F::name}}};
    EXPECT_EQ(incompleteDocumentParagraph(unnumbered, Language::english), u"Customer / supplier: Company name"_qs);
}

// The editors' banner over what the check finds: without a profile only the client is judged;
// an EIK stands in for a missing VAT number; a placeholder name counts as missing.
TEST(CompanyDetailsCheck, BannerTextInBothLanguages)
{
    struct Case {
        const char* what;
        std::optional<CompanyProfile> profile;
        DocumentCounterparty party;
        QString english;
        QString bulgarian;
    };
    CompanyProfile noAddress = completeProfile();
    noAddress.address = u"Bulgaria"_qs;
    DocumentCounterparty onlyEik = completeCounterparty(u"1"_qs);
    onlyEik.clientVatNumber.reset();
    onlyEik.clientEik = u"123456789"_qs;
    // Copied after the VAT number was removed, so taking away the EIK as well leaves no tax
    // identifier at all.
    DocumentCounterparty neither = onlyEik;
    neither.clientEik.reset();
    DocumentCounterparty placeholder = completeCounterparty(u"1"_qs);
    placeholder.clientName = u"n/a"_qs;
    const std::vector<Case> cases = {
        {"complete", completeProfile(), completeCounterparty(u"1"_qs), {}, {}},
        {"EIK only", completeProfile(), onlyEik, {}, {}},
        {"no tax identifier", completeProfile(), neither,
            u"Company details are incomplete\nCustomer / supplier: VAT or registration number"_qs,
            u"Непълни фирмени данни\nКлиент / доставчик: ДДС номер или регистрационен номер"_qs},
        {"placeholder client and own address", noAddress, placeholder,
            u"Company details are incomplete\nYour company: Address\nCustomer / supplier: Company name"_qs,
            u"Непълни фирмени данни\nВашата фирма: Адрес\nКлиент / доставчик: Име на фирмата"_qs},
        {"no profile found", std::nullopt, DocumentCounterparty{},
            u"Company details are incomplete\nCustomer / supplier: Company name, Address, VAT or registration number"_qs,
            u"Непълни фирмени данни\nКлиент / доставчик: Име на фирмата, Адрес, ДДС номер или регистрационен номер"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag follows the profile: without one the own company is not judged. Left at its
        // default, the "no profile found" row would also list the three own-company fields.
        const auto missing = findMissingPdfCompanyFields(c.profile, c.party, c.profile.has_value());
        EXPECT_EQ(companyDetailsBannerText(missing, Language::english), c.english);
        EXPECT_EQ(companyDetailsBannerText(missing, Language::bulgarian), c.bulgarian);
    }
}

// A screen double: records what the check asked of it and answers the dialog as told.
struct SurfaceDouble {
    bool mounted = true;
    quint64 generation = 1;
    // Unset means that the dialog was closed without a choice.
    std::optional<CompanyDetailsDialogChoice> answer;
    // Becomes the session generation as soon as the dialog is shown. At 1 it equals the starting
    // value and nothing changes; at 2 the session has moved on by the time the answer arrives.
    quint64 generationAfterDialog = 1;
    bool hasRouter = true;
    // One entry per dialog shown, each holding the documents it listed, so an empty list proves
    // that no dialog appeared.
    QList<QList<IncompleteDocumentDetails>> dialogs;
    int settingsOpened = 0;
    QStringList messages;

    // Each call makes a new surface that refers back to this double, so what the check does can be
    // read here afterwards. The double has to outlive the surface.
    std::shared_ptr<CompanyDetailsCheckSurface> surface() { return std::make_shared<Surface>(*this); }

private:
    class Surface final : public CompanyDetailsCheckSurface {
    public:
        explicit Surface(SurfaceDouble& screen) : m_screen(screen) {}

        bool mounted() override { return m_screen.mounted; }
        quint64 sessionGeneration() override { return m_screen.generation; }
        QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> listed) override
        {
            m_screen.dialogs.append(listed);
            // Changed before the answer is given, as if another session had begun while the dialog
            // was still open.
            m_screen.generation = m_screen.generationAfterDialog;
            const std::optional<CompanyDetailsDialogChoice> answer = m_screen.answer;
            co_return answer;
        }
        QCoro::Task<bool> openCompanySettings() override
        {
            // Counts an opening only when there is a router, and answers false without one, which
            // is how the check learns that the settings did not open.
            if (m_screen.hasRouter)
                ++m_screen.settingsOpened;
            const bool opened = m_screen.hasRouter;
            co_return opened;
        }
        void showMessage(QString m) override { m_screen.messages.append(m); }
        // Fixed to English, so the hint can be compared word for word.
        Language language() override { return Language::english; }

    private:
        SurfaceDouble& m_screen;
    };
};

TEST(CompanyDetailsCheck, AwaitedCheckAnswersPerChoice)
{
    // B has neither a VAT number nor an EIK, while A and C are complete, so with a complete
    // profile B is the one document to be listed.
    DocumentCounterparty noVat = completeCounterparty(u"B"_qs);
    noVat.clientVatNumber.reset();
    const QList<DocumentCounterparty> documents = {completeCounterparty(u"A"_qs), noVat, completeCounterparty(u"C"_qs)};

    {   // Nothing missing: no dialog at all.
        SurfaceDouble screen;
        EXPECT_TRUE(runTask(ensureCompanyDetailsComplete(completeProfile(), screen.surface(), {completeCounterparty()})));
        EXPECT_TRUE(screen.dialogs.isEmpty());
    }
    {   // Only the incomplete documents are listed, in order; generate goes on.
        SurfaceDouble screen;
        screen.answer = CompanyDetailsDialogChoice::generate;
        EXPECT_TRUE(runTask(ensureCompanyDetailsComplete(completeProfile(), screen.surface(), documents)));
        ASSERT_EQ(screen.dialogs.size(), 1);
        ASSERT_EQ(screen.dialogs[0].size(), 1);
        EXPECT_EQ(screen.dialogs[0][0].counterparty.documentNumber, u"B"_qs);
    }
    {   // Only counterparty fields missing: edit shows the hint instead of the settings and stops.
        SurfaceDouble screen;
        screen.answer = CompanyDetailsDialogChoice::edit;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(completeProfile(), screen.surface(), documents)));
        EXPECT_EQ(screen.settingsOpened, 0);
        EXPECT_EQ(screen.messages, QStringList{u"Complete the listed company fields in the document editor, then try again."_qs});
    }
    {   // Own company fields missing: edit opens the company settings and still stops.
        SurfaceDouble screen;
        screen.answer = CompanyDetailsDialogChoice::edit;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, screen.surface(), documents)));
        EXPECT_EQ(screen.settingsOpened, 1);
        EXPECT_TRUE(screen.messages.isEmpty());
        // A missing profile leaves own-company gaps in all three documents, so A and C are listed
        // now along with B.
        EXPECT_EQ(screen.dialogs[0].size(), 3);
    }
    {   // Without a router the hint is shown even for own company fields.
        SurfaceDouble screen;
        screen.answer = CompanyDetailsDialogChoice::edit;
        screen.hasRouter = false;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, screen.surface(), documents)));
        EXPECT_EQ(screen.messages.size(), 1);
    }
    {   // Closed without a choice.
        SurfaceDouble screen;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, screen.surface(), documents)));
    }
    {   // The account or company changed while the dialog was open: generate no longer counts.
        SurfaceDouble screen;
        // The same choice lets the check pass in the earlier case; here the changed generation
        // alone turns the answer to false.
        screen.answer = CompanyDetailsDialogChoice::generate;
        screen.generationAfterDialog = 2;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, screen.surface(), documents)));
    }
    {   // Gone before it starts, or no longer wanted: no dialog.
        SurfaceDouble screen;
        screen.mounted = false;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, screen.surface(), documents)));
        SurfaceDouble unwanted;
        // An answer that would pass is set up, so the false result must come from the last
        // argument, the callback saying that the check is no longer wanted.
        unwanted.answer = CompanyDetailsDialogChoice::generate;
        EXPECT_FALSE(runTask(ensureCompanyDetailsComplete(std::nullopt, unwanted.surface(), documents, [] { return false; })));
        EXPECT_TRUE(screen.dialogs.isEmpty());
        EXPECT_TRUE(unwanted.dialogs.isEmpty());
    }
}

} // namespace
} // namespace quorvane
