// The address steps of an editor import: the rows planned from the imported stops, and the
// validation jobs against the fake place search with an editor that records what it is told,
// including answers dropped for rows the user changed or for an older import.

#include "PlacesTestFixture.h"
#include "core/backend/NetworkHttpClient.h"
#include "partners/api/ImportedStopValidation.h"
#include "partners/api/StopAddressValidator.h"
#include "partners/api/PlacesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/fakes/PlacesFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::PlacesFake;
using testing::runTask;

// The default place id is a single blank, not an empty text, so a plan has to trim it before
// deciding whether there is an id at all. Without a company the field keeps its default, which
// candidateMatchesStop treats as no objection to any company.
OcrAddressCandidate candidate(const char* address, std::optional<double> lat, std::optional<double> lng,
                              const char* company = nullptr, const char* placeId = " ")
{
    OcrAddressCandidate c;
    c.address = QString::fromUtf8(address);
    if (company)
        c.companyName = QString::fromUtf8(company);
    c.lat = lat;
    c.lng = lng;
    c.placeId = QString::fromUtf8(placeId);
    return c;
}

ImportedStop stop(const char* address, const char* type, std::optional<OcrAddressCandidate> chosen = std::nullopt,
                  const char* company = "")
{
    ImportedStop s;
    s.address = QString::fromUtf8(address);
    s.activityType = QString::fromUtf8(type);
    s.companyName = QString::fromUtf8(company);
    // Every stop carries a blank comment and a padded reference, so the plans must turn the first
    // into no value and the second into PO-1.
    s.comment = u"  "_qs;
    s.reference = u" PO-1 "_qs;
    s.candidate = std::move(chosen);
    return s;
}

TEST(ImportedStops, PlansRowsKindsAndTheJobsStillNeeded)
{
    using S = ActivityAddressResolutionState;
    // Five stops give four plans. The dropped one is second, so plans[1] comes from stop 2, and
    // sourceIndex is the way back from a row to its stop once positions have shifted.
    const QList<ImportedStopRowPlan> plans = planImportedStops({
        stop("Sofia depot", "loading", candidate("Sofia depot", 42.7, 23.3, "Acme", " place-1 "), "Acme"),
        stop("", "unloading"),
        stop("Varna port", "unloading", candidate("Varna port", 43.2, 27.9, "Other Ltd"), "Acme"),
        stop("Ruse", "pickup", candidate("Ruse", std::nullopt, std::nullopt)),
        stop("Pleven", "midpoint"),
    });
    ASSERT_EQ(plans.size(), 4) << "the stop without an address makes no row";
    // Kept candidate with a position: resolved, placed, no job.
    EXPECT_EQ(plans[0].sourceIndex, 0);
    EXPECT_EQ(plans[0].state, S::resolved);
    EXPECT_EQ(plans[0].placeId, u"place-1"_qs);
    ASSERT_TRUE(plans[0].location);
    EXPECT_FALSE(plans[0].needsValidation);
    EXPECT_EQ(plans[0].comment, std::nullopt);
    EXPECT_EQ(plans[0].reference, u"PO-1"_qs);
    // Another company's candidate is not kept.
    EXPECT_EQ(plans[1].sourceIndex, 2);
    EXPECT_EQ(plans[1].activity, ActivityType::unloading);
    EXPECT_FALSE(plans[1].fromAddressBook);
    // The address is equal, but Other Ltd is not Acme. Refusing the candidate also refuses its
    // position, so the row starts without a location and depends on its validation job.
    EXPECT_EQ(plans[1].issue, u"address-not-resolved"_qs);
    EXPECT_FALSE(plans[1].location);
    EXPECT_TRUE(plans[1].needsValidation);
    // An unknown kind is loading; a kept candidate without a position needs review and a job.
    EXPECT_EQ(plans[2].activity, ActivityType::loading);
    EXPECT_TRUE(plans[2].fromAddressBook);
    EXPECT_EQ(plans[2].state, S::reviewRequired);
    EXPECT_EQ(plans[2].issue, u"invalid-coordinates"_qs);
    EXPECT_EQ(plans[2].placeId, std::nullopt);
    EXPECT_TRUE(plans[2].needsValidation);
    EXPECT_EQ(plans[3].activity, ActivityType::midpoint);

    // The rules one by one: outer blanks in the address are ignored and a candidate without a
    // company fits Acme; two given companies must be equal, so Acme does not fit Acme Ltd; an
    // address that merely begins with the stop's text is no match.
    EXPECT_TRUE(candidateMatchesStop(candidate(" Sofia ", 1, 1), u"Sofia"_qs, u"Acme"_qs));
    EXPECT_FALSE(candidateMatchesStop(candidate("Sofia", 1, 1, "Acme"), u"Sofia"_qs, u"Acme Ltd"_qs));
    EXPECT_FALSE(candidateMatchesStop(candidate("Sofia 1", 1, 1), u"Sofia"_qs, std::nullopt));
}

TEST(ImportedStops, TheFailureMessageCutsLongAddresses)
{
    EXPECT_EQ(importedStopFailureMessage(u"Sofia"_qs, Language::english),
              u"Could not validate address: Sofia. Please verify manually."_qs);
    // 53 characters: the first 50 stay and bcd gives way to three dots. The sentence's own full
    // stop follows, hence four dots in the expected text. Exactly 50 characters, checked last, are
    // left whole.
    const QString longer = QString(50, u'a') + u"bcd"_qs;
    EXPECT_EQ(importedStopFailureMessage(longer, Language::english),
              u"Could not validate address: "_qs + QString(50, u'a') + u".... Please verify manually."_qs);
    EXPECT_TRUE(importedStopFailureMessage(QString(50, u'x'), Language::english).contains(QString(50, u'x') + u". "_qs));
}

// Records what the validation tells the editor.
class RecordingEditor final : public ImportedStopEditor {
public:
    QList<RowView> current;
    // Equal to the default generation of job(), so jobs count as current until a test raises one
    // of the two.
    qint64 generation = 1;
    bool shown = true;
    QList<std::pair<qint64, PlaceFound>> resolved;
    QList<std::pair<qint64, QString>> reviews;
    QList<std::pair<qint64, QString>> fields;
    QStringList messages;
    int routeStarts = 0;

    QList<RowView> rows() const override { return current; }
    qint64 currentImportGeneration() const override { return generation; }
    bool isShown() const override { return shown; }
    void applyResolvedPlace(qint64 index, const PlaceFound& place) override
    {
        resolved.append({index, place});
        // Writes the position back into the row, so that later calls of rows() report it as
        // placed. The decision to start the route after the jobs depends on this.
        current[index].location = place.position;
    }
    void markForReview(qint64 index, const QString& issue) override { reviews.append({index, issue}); }
    void setAddressFieldText(qint64 index, const QString& text) override { fields.append({index, text}); }
    void showAddressNotValidated(const QString& address) override { messages.append(address); }
    void calculateRouteFromFirstLeg() override { ++routeStarts; }
};

struct Fixture : testing::PlacesFixture {
    RecordingEditor editor;
};

PendingStopValidation job(const QString& address, qint64 index, qint64 generation = 1, bool fromBook = false)
{
    PendingStopValidation j;
    j.address = address;
    // Matches the revision 0 that the tests give their rows; a row with another revision makes the
    // job's answer stale.
    j.addressRevision = 0;
    j.generation = generation;
    j.index = index;
    j.resolvedByCandidate = fromBook;
    return j;
}

TEST(ImportedStops, JobsPlaceRowsOrMarkThemAndTheRouteStartsAfterAll)
{
    Fixture f;
    const QString found = u"bul. Vitosha 1, Sofia"_qs;
    // With 67 characters this is longer than the failure message allows. The editor is still
    // expected to get it whole, because the cutting belongs to importedStopFailureMessage.
    const QString lost = u"Nowhere street 5 !zero, 1234 Atlantis and a very long tail of words"_qs;
    f.editor.current = {{found, 0, std::nullopt}, {lost, 0, std::nullopt}, {u"42.1, 24.7"_qs, 0, std::nullopt}};
    runTask(finishImportedStopValidation({job(found, 0), job(lost, 1), job(u"42.1, 24.7"_qs, 2)}, f.validator, {},
                                         f.editor));
    // Typed coordinates answer at once, the search later: find each row's answer by its index.
    ASSERT_EQ(f.editor.resolved.size(), 2);
    // Both returns spell out the optional type, since a lambda with a deduced return type needs
    // the same type from each of them; a bare std::nullopt would not compile.
    const auto answerFor = [&](qint64 index) {
        for (const auto& [at, place] : f.editor.resolved) {
            if (at == index)
                return std::optional<ImportedStopEditor::PlaceFound>(place);
        }
        return std::optional<ImportedStopEditor::PlaceFound>();
    };
    const auto sofia = answerFor(0);
    ASSERT_TRUE(sofia);
    // The search's formatted address replaces the typed one, in the row's place and in its text
    // field. Typed coordinates keep their own text as the address.
    EXPECT_EQ(sofia->address, u"bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"_qs);
    EXPECT_EQ(sofia->placeId, u"fake-vitosha-1"_qs);
    EXPECT_EQ(sofia->countryCode, u"BG"_qs);
    const auto typed = answerFor(2);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->address, u"42.1, 24.7"_qs);
    EXPECT_DOUBLE_EQ(typed->position.latitude, 42.1);
    EXPECT_TRUE(f.editor.fields.contains(std::pair<qint64, QString>{0, u"bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"_qs}));
    // The failure: the message once, the row for review with the resolution's reason.
    EXPECT_EQ(f.editor.messages, QStringList{lost});
    ASSERT_EQ(f.editor.reviews.size(), 1);
    EXPECT_EQ(f.editor.reviews[0].first, 1);
    EXPECT_FALSE(f.editor.reviews[0].second.isEmpty());
    // One start for the whole batch, not one per placed row, and the failed row does not hold it
    // back.
    EXPECT_EQ(f.editor.routeStarts, 1) << "two rows are placed and the jobs are current";
}

TEST(ImportedStops, AnswersForChangedRowsOrAnOlderImportAreDropped)
{
    struct Case {
        const char* name;
        std::function<void(RecordingEditor&)> change;
    };
    const QString text = u"bul. Vitosha 1, Sofia"_qs;
    // Each change breaks one link between the job and its row: address, revision, generation or
    // the row itself. With the row gone, index 0 is past the end of the list, so it must be
    // checked before the row is read.
    const Case cases[] = {
        {"the user rewrote the address", [](RecordingEditor& e) { e.current[0].address = u"Plovdiv"_qs; }},
        {"the row's revision moved on", [](RecordingEditor& e) { e.current[0].addressRevision = 1; }},
        {"a newer import ran", [](RecordingEditor& e) { e.generation = 2; }},
        {"the row is gone", [](RecordingEditor& e) { e.current.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.editor.current = {{text, 0, std::nullopt}};
        c.change(f.editor);
        // One address that the search finds and one that it does not, so that neither the success
        // path nor the failure path may touch the editor.
        for (const QString& address : {text, u"Atlantis !zero"_qs})
            runTask(validateImportedStop(job(address, 0), f.validator, {}, f.editor));
        EXPECT_TRUE(f.editor.resolved.isEmpty());
        EXPECT_TRUE(f.editor.reviews.isEmpty());
        EXPECT_TRUE(f.editor.messages.isEmpty());
        EXPECT_TRUE(f.editor.fields.isEmpty());
    }
    // Blanks and letter case do not make the answer stale; a hidden editor shows no message.
    Fixture f;
    f.editor.current = {{u"  BUL. Vitosha 1,  Sofia"_qs, 0, std::nullopt}, {u"Atlantis !zero"_qs, 0, std::nullopt}};
    // Hiding affects the message alone: the found row is still placed and the lost one still
    // marked for review.
    f.editor.shown = false;
    runTask(validateImportedStop(job(text, 0), f.validator, {}, f.editor));
    runTask(validateImportedStop(job(u"Atlantis !zero"_qs, 1), f.validator, {}, f.editor));
    EXPECT_EQ(f.editor.resolved.size(), 1);
    EXPECT_EQ(f.editor.reviews.size(), 1);
    EXPECT_TRUE(f.editor.messages.isEmpty());
}

TEST(ImportedStops, AnAddressBookRowKeepsItsTextAndAPlacedOneAsksNothing)
{
    Fixture f;
    LatLng placed;
    placed.latitude = 42.7;
    placed.longitude = 23.3;
    // The first row already has a position, so its job must leave it alone. The second has none
    // and is looked up, but as an address-book row it takes only the place: the same text was
    // replaced by the formatted address in the earlier test, where the job was not from the book.
    f.editor.current = {{u"Sofia depot"_qs, 0, placed}, {u"bul. Vitosha 1, Sofia"_qs, 0, std::nullopt}};
    runTask(finishImportedStopValidation({job(u"Sofia depot"_qs, 0, 1, true), job(u"bul. Vitosha 1, Sofia"_qs, 1, 1, true)},
                                         f.validator, {}, f.editor));
    ASSERT_EQ(f.editor.resolved.size(), 1);
    EXPECT_EQ(f.editor.resolved[0].first, 1);
    EXPECT_EQ(f.editor.resolved[0].second.address, u"bul. Vitosha 1, Sofia"_qs) << "the row's own text stays";
    EXPECT_TRUE(f.editor.fields.isEmpty());
    EXPECT_EQ(f.editor.routeStarts, 1);

    // Jobs of an older import start no route even with placed rows.
    f.editor.generation = 2;
    // Clears the record, not the rows: both keep their positions, so the raised generation is the
    // only thing that can stop a second route start.
    f.editor.resolved.clear();
    runTask(finishImportedStopValidation({job(u"Sofia depot"_qs, 0, 1, true)}, f.validator, {}, f.editor));
    EXPECT_EQ(f.editor.routeStarts, 1);
}

} // namespace
} // namespace quorvane
