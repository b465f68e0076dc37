/*
 * Checks how the editable settings of a shared tracking link are built from a stored session, when
 * they may be saved and what a save sends. A session goes through
 * SharedTrackingLinkSettingsState::opening into an editable state, setters and plain fields change
 * that state, canSave gates it, and save turns it into the preferences and flags that are also
 * compared as JSON text. Two further subjects are the audience load that waits for the first
 * frame, and the reading of document choice rows, where a bad required column raises FormatError
 * and a bad optional text is dropped.
 */
#include "gps/sharing/SharedTrackingLinkSettings.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(SharedTrackingLinkSettings, StartValues)
{
    // The name falls back in order: the stored audience, then the recipient, then an empty text.
    // With both stored, "Warehouse team" wins over "Ivan".
    const struct {
        std::optional<QString> audience;
        std::optional<QString> recipient;
        QString name;
    } names[] = {{u"Warehouse team"_s, u"Ivan"_s, u"Warehouse team"_s}, {std::nullopt, u"Ivan"_s, u"Ivan"_s}, {std::nullopt, std::nullopt, u""_s}};
    for (const auto& n : names) {
        SharedTrackingSession link;
        link.audienceName = n.audience;
        link.recipientName = n.recipient;
        EXPECT_EQ(SharedTrackingLinkSettingsState::opening(link).audienceName, n.name);
    }
    // Documents open as shared only when the preset is deliveryDetails and the stored flag is set.
    // A location link stored with shareDocuments true therefore opens with sharing off, while its
    // preset is kept.
    const struct {
        SharedTrackingPreset preset;
        bool shared;
        bool expected;
    } documents[] = {{SharedTrackingPreset::deliveryDetails, true, true}, {SharedTrackingPreset::location, true, false},
        {SharedTrackingPreset::locationEta, true, false}, {SharedTrackingPreset::deliveryDetails, false, false}};
    for (const auto& d : documents) {
        SharedTrackingSession link;
        link.sharingPreset = d.preset;
        link.shareDocuments = d.shared;
        // Both flags are set for each row, including those where document sharing opens as off, so
        // the checks below show that opening carries them over whatever the preset.
        link.notifyOnDocumentUpload = true;
        link.customerArrivalEmail = true;
        const auto state = SharedTrackingLinkSettingsState::opening(link);
        EXPECT_EQ(state.shareDocuments, d.expected);
        EXPECT_EQ(state.sharingPreset, d.preset);
        EXPECT_TRUE(state.notifyOnDocumentUpload);
        EXPECT_TRUE(state.customerArrivalEmail);
        EXPECT_FALSE(state.teamArrivalAlerts);
    }
}

TEST(SharedTrackingLinkSettings, TheAudienceLoadsOnceAfterTheFirstFrame)
{
    // The scheduler passed in below only stores the callback, so the test itself decides when the
    // first frame happens.
    std::function<void()> frame;
    bool shown = true;
    int loads = 0;
    // The arguments are the frame scheduler, the check that the dialog is still shown, and the
    // load. The lambdas capture locals by reference, so those locals have to outlive the stored
    // callback.
    scheduleFirstAudienceLoad([&](std::function<void()> callback) { frame = std::move(callback); }, [&] { return shown; }, [&] { ++loads; });
    EXPECT_EQ(loads, 0) << "nothing before the first frame";
    frame();
    EXPECT_EQ(loads, 1);

    std::function<void()> closedFrame;
    int closedLoads = 0;
    // The shown check now answers false, so running the stored callback has to end without calling
    // the load.
    scheduleFirstAudienceLoad([&](std::function<void()> callback) { closedFrame = std::move(callback); }, [] { return false; }, [&] { ++closedLoads; });
    closedFrame();
    EXPECT_EQ(closedLoads, 0) << "closed before its first frame: no request";
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Gives a state with document sharing on and its documents not loaded yet, the one situation where
// a save could lose ids the user has not seen.
SharedTrackingLinkSettingsState detailsWithDocuments()
{
    SharedTrackingSession link;
    link.sharingPreset = SharedTrackingPreset::deliveryDetails;
    link.shareDocuments = true;
    return SharedTrackingLinkSettingsState::opening(link);
}

// A save carries the whole list of document ids, so with sharing on and the list unknown it would
// overwrite the stored choice with too few. Saving is therefore held back until the documents are
// loaded, or until sharing is off and no ids are at stake.
TEST(SharedTrackingLinkSettings, SaveIsOfferedUnlessUnknownDocumentsWouldBeDropped)
{
    // The two failed cases that may save leave documentsLoaded alone: one turns sharing off
    // directly, the other through a preset that has no documents. The last case has loaded
    // documents and is refused only because a save is already running.
    const struct {
        const char* name;
        std::function<void(SharedTrackingLinkSettingsState&)> prepare;
        bool canSave;
    } cases[] = {
        {"documents still loading", [](SharedTrackingLinkSettingsState&) {}, false},
        {"documents loaded", [](SharedTrackingLinkSettingsState& s) { s.documentsLoading = false; s.documentsLoaded = true; }, true},
        {"documents failed", [](SharedTrackingLinkSettingsState& s) { s.documentsLoading = false; s.documentsError = u"x"_s; }, false},
        {"failed, sharing off", [](SharedTrackingLinkSettingsState& s) { s.documentsLoading = false; s.setShareDocuments(false); }, true},
        {"failed, another preset", [](SharedTrackingLinkSettingsState& s) { s.documentsLoading = false; s.choosePreset(SharedTrackingPreset::locationEta); }, true},
        {"saving", [](SharedTrackingLinkSettingsState& s) { s.documentsLoading = false; s.documentsLoaded = true; s.saving = true; }, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh state, so what one prepare changes cannot reach the next.
        SharedTrackingLinkSettingsState state = detailsWithDocuments();
        c.prepare(state);
        EXPECT_EQ(state.canSave(), c.canSave) << c.name;
    }
}

// The audience part as the backend takes it, whole and in its key order: the preset by its stored
// value, the name and ids as they are, each alert flag.
TEST(SharedTrackingLinkSettings, TheAudiencePartWhole)
{
    // Comparing the dumped text instead of single fields makes a missing, extra or reordered key
    // fail the test.
    const auto sent = [](const SharedTrackingAudiencePreferences& preferences) {
        return records::toJson(preferences).dump();
    };
    // Only the preset is set, which shows the defaults as sent: an empty text for the name and an
    // empty array for the ids, not null, and every alert flag false.
    SharedTrackingAudiencePreferences location;
    location.sharingPreset = SharedTrackingPreset::location;
    EXPECT_EQ(sent(location), R"({"sharing_preset":"location","audience_name":"","document_ids":[],)"
                              R"("team_arrival_alerts":false,"customer_arrival_alerts":false,"customer_arrival_email":false})");
    // Quotes in the name must come out escaped in the JSON. The arrival e-mail is sent as true
    // here because the customer arrival alerts are on as well.
    SharedTrackingAudiencePreferences eta;
    eta.sharingPreset = SharedTrackingPreset::locationEta;
    eta.audienceName = u"A \"quoted\" name"_s;
    eta.documentIds = {u"d1"_s};
    eta.customerArrivalAlerts = true;
    eta.customerArrivalEmail = true;
    EXPECT_EQ(sent(eta), R"({"sharing_preset":"location_eta","audience_name":"A \"quoted\" name","document_ids":["d1"],)"
                         R"("team_arrival_alerts":false,"customer_arrival_alerts":true,"customer_arrival_email":true})");
}

TEST(SharedTrackingLinkSettings, WhatASaveSends)
{
    SharedTrackingLinkSettingsState state = detailsWithDocuments();
    // A name of blanks counts as no name, so save uses the fallback it is given: three spaces
    // become "Клиент".
    state.audienceName = u"   "_s;
    // The ids are deliberately not in sorted order: the save must send d2 before d1, just as they
    // were selected.
    state.selectedDocumentIds = {u"d2"_s, u"d1"_s};
    state.notifyOnDocumentUpload = true;
    state.customerArrivalEmail = true; // without customer arrivals it is not sent
    state.teamArrivalAlerts = true;
    SharedTrackingAudienceSave sent = state.save(u"Клиент"_s);
    EXPECT_EQ(sent.preferences.audienceName, u"Клиент"_s);
    EXPECT_EQ(sent.preferences.documentIds, (QList<QString>{u"d2"_s, u"d1"_s}));
    EXPECT_TRUE(sent.shareDocuments);
    EXPECT_TRUE(sent.notifyOnDocumentUpload);
    EXPECT_FALSE(sent.preferences.customerArrivalEmail);
    EXPECT_EQ(records::toJson(sent.preferences).dump(),
        R"({"sharing_preset":"delivery_details","audience_name":"Клиент","document_ids":["d2","d1"],)"
        R"("team_arrival_alerts":true,"customer_arrival_alerts":false,"customer_arrival_email":false})");

    // The stored link decides which ids it shares.
    SharedTrackingSession stored;
    // The save still holds d2 and d1 in both checks. Only the flag on the stored session changes
    // the result, from no ids to both.
    stored.shareDocuments = false;
    EXPECT_TRUE(SharedTrackingLinkSettingsState::savedDocumentIds(sent, stored).isEmpty());
    stored.shareDocuments = true;
    EXPECT_EQ(SharedTrackingLinkSettingsState::savedDocumentIds(sent, stored).size(), 2);

    // Unchecking the last document still sends sharing with an empty list.
    state.setSelection({});
    // Here the name has text, so it is trimmed to "Acme" and the fallback "Customer" is not used.
    state.audienceName = u"  Acme  "_s;
    sent = state.save(u"Customer"_s);
    EXPECT_EQ(sent.preferences.audienceName, u"Acme"_s);
    EXPECT_TRUE(sent.preferences.documentIds.isEmpty());
    EXPECT_TRUE(sent.shareDocuments);

    // Away from delivery details and back: sharing stays off until switched on again.
    state.selectedDocumentIds = {u"d1"_s};
    // Taken before the preset changes. Only growth is asserted, not the size of the step.
    const int revision = state.editRevision;
    state.choosePreset(SharedTrackingPreset::location);
    EXPECT_GT(state.editRevision, revision);
    // Coming back to delivery details restores nothing: choosing the other preset has also cleared
    // the upload notice and the selected ids, so d1 is gone and the next save sends an empty list.
    state.choosePreset(SharedTrackingPreset::deliveryDetails);
    EXPECT_FALSE(state.shareDocuments);
    EXPECT_FALSE(state.notifyOnDocumentUpload);
    EXPECT_TRUE(state.selectedDocumentIds.isEmpty());
    sent = state.save(u"Customer"_s);
    EXPECT_FALSE(sent.shareDocuments);
    EXPECT_FALSE(sent.notifyOnDocumentUpload);
    EXPECT_TRUE(sent.preferences.documentIds.isEmpty());
}

TEST(SharedTrackingLinkSettings, DocumentChoiceRows)
{
    // The title is the label when there is one, here "CMR" and not "cmr.pdf".
    const SharedTrackingDocumentChoice full = records::fromJson<SharedTrackingDocumentChoice>(
        Json::parse(R"({"id":"d1","file_name":"cmr.pdf","label":"CMR","file_size":1200,"audiences":["Acme","Bank"]})"));
    EXPECT_EQ(full.title(), u"CMR"_s);
    EXPECT_EQ(full.audiences, (QList<QString>{u"Acme"_s, u"Bank"_s}));
    // An empty label counts as none and the title falls back to the file name. A missing audiences
    // key gives an empty list, not an error.
    const SharedTrackingDocumentChoice bare = records::fromJson<SharedTrackingDocumentChoice>(Json::parse(R"({"id":"d2","file_name":"pod.jpg","label":""})"));
    EXPECT_EQ(bare.title(), u"pod.jpg"_s);
    EXPECT_TRUE(bare.audiences.isEmpty());
    // One fault per row: an id that is a number, a null file name, a file size given as text, and
    // an array where an object belongs.
    for (const char* bad : {R"({"id":7,"file_name":"a"})", R"({"id":"d","file_name":null})", R"({"id":"d","file_name":"a","file_size":"12"})", "[]"})
        EXPECT_THROW(records::fromJson<SharedTrackingDocumentChoice>(Json::parse(bad)), FormatError) << bad;
}

SharedTrackingDocumentChoice readChoice(const Json& row)
{
    return records::fromJson<SharedTrackingDocumentChoice>(row);
}

// A document choice's label and audiences read only their texts; the id and file name are
// required, and a file size that is no number fails the row although the choice does not keep it.
TEST(SharedTrackingLinkSettings, DocumentChoiceColumnsAndTheirFailures)
{
    // The optional parts are lenient: the label 5 is no text and reads as none, of the three
    // audiences only "Acme" is kept, a null file size passes, and the unknown key x is ignored.
    const SharedTrackingDocumentChoice odd = readChoice(
        Json::parse(R"({"id": "d1", "file_name": "cmr.pdf", "label": 5, "file_size": null, "audiences": ["Acme", 3, null], "x": 1})"));
    EXPECT_EQ(odd.id, u"d1"_s);
    EXPECT_EQ(odd.label, std::nullopt);
    EXPECT_EQ(odd.audiences, (QList<QString>{u"Acme"_s}));
    // A text in place of the audience list reads as an empty list, and a fractional file size
    // still counts as a number.
    EXPECT_TRUE(readChoice(Json::parse(R"({"id": "d1", "file_name": "a", "audiences": "Acme", "file_size": 1.5})")).audiences.isEmpty());
    // The exact messages are part of the contract. The last row has both a bad id and a bad file
    // size and must report the id, which fixes the order of those two checks.
    const struct {
        const char* row;
        const char* message;
    } broken[] = {
        {R"([])", "Shared document choice is not an object."},
        {R"(null)", "Shared document choice is not an object."},
        {R"({"file_name": "a"})", "Shared document choice without a text id."},
        {R"({"id": 7, "file_name": "a"})", "Shared document choice without a text id."},
        {R"({"id": "d", "file_name": null})", "Shared document choice without a text file_name."},
        {R"({"id": "d", "file_name": "a", "file_size": "12"})", "Shared document choice with a file size that is not a number."},
        {R"({"id": 7, "file_name": "a", "file_size": "12"})", "Shared document choice without a text id."},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row);
        // A try block is used because the message is compared, not just the exception type. A row
        // that is read without an exception reaches ADD_FAILURE, and SCOPED_TRACE names the row in
        // the report.
        try {
            readChoice(Json::parse(item.row));
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
}

} // namespace
} // namespace quorvane
