// The review of an imported work order's stops over a recording form: which saved place each
// extracted stop gets, the texts the user then edits, the stop's time as the saved place fills it,
// and the order of the form's reset.

#include "partners/api/ImportedStopReview.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Passed to the prefill as the current time, so the results do not hang on the clock of the
// computer. The stops' day is four days later.
const QDateTime kReviewNow(QDate(2026, 12, 17), QTime(15, 0));
const QDate kDay(2026, 12, 21);

Address bookEntry(const char* id, const char* address, const char* company)
{
    Address a;
    a.id = QString::fromLatin1(id);
    a.address = QString::fromUtf8(address);
    a.companyName = QString::fromUtf8(company);
    // Derived from the id, so a-1 gets place-a-1. The coordinates below are the same for every
    // entry, which means that only ids and texts can tell two entries apart in these tests.
    a.placeId = u"place-"_qs + a.id;
    a.lat = 42.69;
    a.lng = 23.32;
    return a;
}

// The form as a list of what was asked of it; the review it holds is the last one set.
struct RecordingForm : DocumentImportForm {
    QStringList calls;
    QList<ImportStopReviewEntry> review;
    void clearTextFields() override { calls.append(u"texts"_qs); }
    void clearSelections() override { calls.append(u"selections"_qs); }
    void releaseRowListeners() override { calls.append(u"listeners"_qs); }
    void clearRowLists() override
    {
        calls.append(u"lists"_qs);
        // Emptying the review here is what lets the reset test see that the rows are really gone,
        // not just that the call was made.
        review.clear();
    }
    void setStopReview(QList<ImportStopReviewEntry> entries) override
    {
        calls.append(u"review"_qs);
        // Assigns instead of appending, so the form never adds up entries by itself. Stops left
        // over from an earlier prefill would have to come from the code under test.
        review = std::move(entries);
    }
};

TEST(ImportedStopReview, EachStopGetsItsSavedPlaceTextsAndTime)
{
    Address dondukov = bookEntry("a-1", "Knyaz Dondukov 15, 1000 Sofia", "Acme Logistics");
    // Only this entry has a preferred loading time, a slot from 09:00 to 12:00. The first case
    // must take all three values from it, the second none of them.
    dondukov.preferredLoadingTime = u"09:00"_qs;
    dondukov.preferredLoadingTimeType = u"slot"_qs;
    dondukov.preferredLoadingSlotEndTime = u"12:00"_qs;
    const QList<Address> book{dondukov, bookEntry("a-2", "Tsar Simeon 3, 9000 Varna", "Sea Port")};

    const struct {
        const char* name;
        ExtractedStop stop;
        const char* address;
        // The text offered for editing. A selected place puts its own name here, so the ACME that
        // was read becomes Acme Logistics; without a selection the read name stays, and a missing
        // one becomes an empty text.
        const char* company;
        const char* comment;
        bool autoSelected;
        // Midnight counts as a date without a time: 21 December 00:00 becomes 09:00 on the same
        // day, with the place's slot type and end. A read 10:30 is a real time, so it stays fixed
        // and the place's 12:00 end is not added.
        std::optional<QDateTime> at;
        std::optional<ActivityTimeType> type;
        // A time of day without its date, cut to the minute: the read end 14:30:45 is expected as
        // 14:30. Its presence also turns the read type from fixed into slot.
        std::optional<QTime> slotEnd;
    } cases[] = {
        {"a known place with an imported midnight takes the place's time on the stop's day",
            {u"loading"_qs, u"Knyaz Dondukov 15, 1000 Sofia"_qs, u"ACME"_qs, u"REF-1"_qs, QDateTime(kDay, QTime(0, 0)),
                std::nullopt, std::nullopt, u"Ramp 4"_qs},
            "Knyaz Dondukov 15, 1000 Sofia", "Acme Logistics", "Ramp 4", true, QDateTime(kDay, QTime(9, 0)),
            ActivityTimeType::slot, QTime(12, 0)},
        {"a known place keeps a time the document gave",
            {u"loading"_qs, u"Knyaz Dondukov 15, 1000 Sofia"_qs, std::nullopt, std::nullopt, QDateTime(kDay, QTime(10, 30)),
                ActivityTimeType::fixed, std::nullopt, std::nullopt},
            "Knyaz Dondukov 15, 1000 Sofia", "Acme Logistics", "", true, QDateTime(kDay, QTime(10, 30)),
            ActivityTimeType::fixed, std::nullopt},
        {"a slot end makes a slot whatever kind was read",
            {u"unloading"_qs, u"Industrial Zone, 5800 Pleven"_qs, u"Pleven Mill"_qs, std::nullopt,
                QDateTime(kDay, QTime(8, 0)), ActivityTimeType::fixed, QDateTime(kDay, QTime(14, 30, 45)), std::nullopt},
            "Industrial Zone, 5800 Pleven", "Pleven Mill", "", false, QDateTime(kDay, QTime(8, 0)),
            ActivityTimeType::slot, QTime(14, 30)},
        {"an unknown place keeps the document's texts and no slot end without a slot",
            {u"custom stop"_qs, u"Main Road 1, 4000 Plovdiv"_qs, std::nullopt, std::nullopt, std::nullopt,
                ActivityTimeType::deadline, std::nullopt, u"Call ahead"_qs},
            "Main Road 1, 4000 Plovdiv", "", "Call ahead", false, std::nullopt, ActivityTimeType::deadline, std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingForm form;
        prefillImportedStopReview(form, {c.stop}, book, kReviewNow);
        ASSERT_EQ(form.review.size(), 1) << c.name;
        const ImportStopReviewEntry& e = form.review[0];
        // The extracted fields keep what the document said even when a saved place is selected;
        // only the text fields take the place's wording. Both have to be checked, since the user
        // edits one and compares it with the other.
        EXPECT_EQ(e.extractedAddress, c.stop.address) << c.name;
        EXPECT_EQ(e.extractedCompanyName, c.stop.companyName) << c.name;
        EXPECT_EQ(e.addressText, QString::fromUtf8(c.address)) << c.name;
        EXPECT_EQ(e.companyNameText, QString::fromUtf8(c.company)) << c.name;
        EXPECT_EQ(e.commentText, QString::fromUtf8(c.comment)) << c.name;
        EXPECT_EQ(e.reference, c.stop.reference) << c.name;
        EXPECT_EQ(e.stopTypeName, c.stop.typeName) << c.name;
        EXPECT_EQ(e.autoSelected, c.autoSelected) << c.name;
        // The flag and the candidate must agree: an entry marked as selected without a candidate,
        // or the reverse, would leave the form with a half-made choice.
        EXPECT_EQ(e.selectedCandidate.has_value(), c.autoSelected) << c.name;
        EXPECT_EQ(e.reason, e.outcome.reason) << c.name;
        EXPECT_EQ(e.dateTime, c.at) << c.name;
        EXPECT_EQ(e.timeType, c.type) << c.name;
        EXPECT_EQ(e.slotEnd, c.slotEnd) << c.name;
    }
}

TEST(ImportedStopReview, ARebuiltReviewHoldsTheNewStopsInOrderAndAnEmptyBookSelectsNothing)
{
    RecordingForm form;
    const QList<Address> book{bookEntry("a-1", "Knyaz Dondukov 15, 1000 Sofia", "Acme")};
    const ExtractedStop first{u"loading"_qs, u"Knyaz Dondukov 15, 1000 Sofia"_qs};
    const ExtractedStop second{u"unloading"_qs, u"Tsar Simeon 3, 9000 Varna"_qs};
    prefillImportedStopReview(form, {first, second, first}, book, kReviewNow);
    // Fewer stops in another order, after a first review that holds a duplicate. Appending would
    // give five entries, and reusing old rows by position would leave loading at the front.
    prefillImportedStopReview(form, {second, first}, book, kReviewNow);
    ASSERT_EQ(form.review.size(), 2) << "the previous review is replaced, not added to";
    EXPECT_EQ(form.review[0].stopTypeName, u"unloading"_qs);
    EXPECT_FALSE(form.review[0].autoSelected);
    EXPECT_TRUE(form.review[1].autoSelected);
    EXPECT_EQ(form.review[1].selectedCandidate->id, u"a-1"_qs);

    // The same stop was selected with the one-entry book above, so the empty book alone accounts
    // for the lost selection. The stop still gets its row, with the document's address and a
    // reason.
    prefillImportedStopReview(form, {first}, {}, kReviewNow);
    ASSERT_EQ(form.review.size(), 1);
    EXPECT_FALSE(form.review[0].autoSelected);
    EXPECT_EQ(form.review[0].reason, u"no-candidates"_qs);
    EXPECT_EQ(form.review[0].addressText, first.address);
}

TEST(ImportedStopReview, OnlyAnAddressBookCandidateFindsItsEntry)
{
    const QList<Address> book{bookEntry("a-1", "Knyaz Dondukov 15, 1000 Sofia", "Acme"), bookEntry("a-2", "Tsar Simeon 3, 9000 Varna", "Port")};
    OcrAddressCandidate candidate;
    // The candidate gets no address or company, so the entry can be found by its id alone.
    candidate.id = u"a-2"_qs;
    candidate.source = OcrAddressCandidateSource::globalAddress;
    const std::optional<Address> found = addressBookEntryForCandidate(book, &candidate);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->companyName, u"Port"_qs);

    // The id still names an existing entry; only the source differs. Ids from the two sources must
    // not be mixed, or a customer's place could pick up an unrelated entry's data.
    candidate.source = OcrAddressCandidateSource::customerSavedAddress;
    EXPECT_FALSE(addressBookEntryForCandidate(book, &candidate)) << "a customer's saved place is no address-book entry";
    // Puts the accepted source back, so that the unknown id is the sole cause of the next miss.
    candidate.source = OcrAddressCandidateSource::globalAddress;
    candidate.id = u"a-9"_qs;
    EXPECT_FALSE(addressBookEntryForCandidate(book, &candidate));
    EXPECT_FALSE(addressBookEntryForCandidate(book, nullptr));
}

TEST(ImportedStopReview, TheResetReleasesListenersBeforeItEmptiesTheListsAndTheStopsAreReplaced)
{
    RecordingForm form;
    prefillImportedStopReview(form, {ExtractedStop{u"loading"_qs, u"Sofia"_qs}}, {}, kReviewNow);
    // Drops the call recorded by the prefill, so the comparison below sees the reset's calls
    // alone. It compares the whole list: a missing, extra or swapped call fails.
    form.calls.clear();
    resetImportForm(form);
    EXPECT_EQ(form.calls, (QStringList{u"texts"_qs, u"selections"_qs, u"listeners"_qs, u"lists"_qs}));
    EXPECT_TRUE(form.review.isEmpty());

    ImportStopReviewEntry a;
    a.extractedAddress = u"A"_qs;
    ImportStopReviewEntry b;
    b.extractedAddress = u"B"_qs;
    replaceImportStops(form, {a, b});
    // The same two entries in reverse. Appending would give four rows, and ignoring the second
    // call would leave A in front.
    replaceImportStops(form, {b, a});
    ASSERT_EQ(form.review.size(), 2);
    EXPECT_EQ(form.review[0].extractedAddress, u"B"_qs);
    EXPECT_EQ(form.review[1].extractedAddress, u"A"_qs);
}

} // namespace
} // namespace quorvane
