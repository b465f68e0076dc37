// The route an imported work order must hold, the route text of the import overview, and the
// names given to attached documents and to the PDF of cropped images.

#include "work_orders/documents/AttachmentEntries.h"
#include "work_orders/documents/AttachmentNames.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/records/ImportedRouteChecks.h"
#include "domain/tests/catalogue/TripStops.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvane::testing {
namespace {

// Runs tables of inputs and expected results through the functions that judge an imported route,
// shorten it to a text, name documents and list a work order's attachments. namedStop and
// attachmentOf build the records, filling in just the fields a case needs. The tables carry a name
// for each case, printed on failure to tell which row broke. The tests share no state and need
// neither a backend nor a window.
TripActivity namedStop(TripActivityType type, const QString& address, std::optional<double> lat, std::optional<double> lng,
    std::optional<QString> company = std::nullopt)
{
    TripActivity s = tripStop(type, address, {}, lat, lng);
    // Unset unless the caller names a company, which makes routeSummary turn to the address.
    s.companyName = std::move(company);
    return s;
}

TEST(ImportedRouteChecks, CompleteRoute)
{
    const TripActivity loading = namedStop(TripActivityType::loading, u"Sofia"_qs, 42.7, 23.3);
    const TripActivity unloading = namedStop(TripActivityType::unloading, u"Varna"_qs, 43.2, 27.9);
    // NaN compares false with every number, so a check written as "below -90 or above 90" would
    // let it through. The "not finite" case guards against that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases with bad coordinates or a blank address spoil one field of the good loading stop
    // and keep the valid unloading, so a failure points to one rule. The limits themselves are
    // allowed: 90 and 180 pass, 91 does not. An address of two spaces counts as missing.
    struct Case {
        const char* name;
        QList<TripActivity> stops;
        bool complete;
    } cases[] = {
        {"loading and unloading", {loading, unloading}, true},
        {"bounds included", {namedStop(TripActivityType::loading, u"North"_qs, 90, 180), namedStop(TripActivityType::unloading, u"South"_qs, -90, -180)}, true},
        {"one stop", {loading}, false},
        {"no unloading", {loading, namedStop(TripActivityType::midpoint, u"Ruse"_qs, 43.8, 25.9)}, false},
        {"latitude 91", {namedStop(TripActivityType::loading, u"Sofia"_qs, 91, 23.3), unloading}, false},
        {"missing coordinates", {namedStop(TripActivityType::loading, u"Sofia"_qs, std::nullopt, 23.3), unloading}, false},
        {"not finite", {namedStop(TripActivityType::loading, u"Sofia"_qs, nan, 23.3), unloading}, false},
        {"blank address", {namedStop(TripActivityType::loading, u"  "_qs, 42.7, 23.3), unloading}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasCompleteRoute(c.stops), c.complete) << c.name;
}

TEST(ImportedRouteChecks, RouteSummary)
{
    Trip trip;
    EXPECT_EQ(routeSummary(trip), u"No activities"_qs);
    // A company name is preferred to the address. Without one, the last but one part between
    // commas is taken: "Main St 5, Plovdiv, Bulgaria" gives Plovdiv, and "Depot, Varna" below
    // gives Depot.
    trip.activities = {namedStop(TripActivityType::loading, u"x"_qs, 0, 0, u"Sofia Plant"_qs),
        namedStop(TripActivityType::unloading, u"Main St 5, Plovdiv, Bulgaria"_qs, 0, 0)};
    EXPECT_EQ(routeSummary(trip), u"Sofia Plant -> Plovdiv"_qs);
    // Once trimmed, both stops have the same name, which is written once and not as "Ruse ->
    // Ruse".
    trip.activities = {namedStop(TripActivityType::loading, u" Ruse "_qs, 0, 0), namedStop(TripActivityType::unloading, u"Ruse"_qs, 0, 0)};
    EXPECT_EQ(routeSummary(trip), u"Ruse"_qs);
    // A stop with neither company nor address keeps its place in the text as Unknown, so the
    // reader still sees that the route has a start.
    trip.activities = {namedStop(TripActivityType::loading, QString(), 0, 0), namedStop(TripActivityType::unloading, u"Depot, Varna"_qs, 0, 0)};
    EXPECT_EQ(routeSummary(trip), u"Unknown -> Depot"_qs);
}

TEST(AttachmentNames, SanitisedPartsAndMergedNames)
{
    // The file name is the number, an underscore and the label, each cleaned on its own. A run of
    // blanks and reserved characters becomes one underscore, and dots and underscores at the ends
    // are dropped: "../../etc" leaves etc, and "._._" leaves nothing. An empty number then becomes
    // Work_order and an empty label Document. A kind supplies the label when none is given.
    struct Case {
        const char* name;
        std::optional<QString> label;
        std::optional<QString> kind;
        QString number;
        QString file;
    } cases[] = {
        {"CMR", std::nullopt, u"cmr_consignment_note"_qs, u"202501-00012"_qs, u"202501-00012_CMR.pdf"_qs},
        {"blank number", std::nullopt, u"packing_list"_qs, u"   "_qs, u"Work_order_Packing_list.pdf"_qs},
        {"reserved characters and blanks", u"  Weighing / ticket: 3 "_qs, std::nullopt, u"W-7"_qs, u"W-7_Weighing_ticket_3.pdf"_qs},
        {"only dots and underscores", u"._._"_qs, std::nullopt, u"W-7"_qs, u"W-7_Document.pdf"_qs},
        {"no label", std::nullopt, std::nullopt, u"W-7"_qs, u"W-7_Document.pdf"_qs},
        {"path in the number", std::nullopt, u"delivery_note"_qs, u"../../etc"_qs, u"etc_Delivery_note.pdf"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergedDocumentFileName(c.label, c.kind, c.number), c.file) << c.name;
    EXPECT_EQ(sanitizeFileNamePart(u"a\tb\u0001c|d"_qs), u"a_b_c_d"_qs);
    EXPECT_EQ(sanitizeFileNamePart(u"..hidden.."_qs), u"hidden"_qs);
}

TEST(AttachmentNames, OptionsAndImageSplit)
{
    const QStringList kinds = presetDocumentKinds();
    // Stops the test on any other size, because kinds[0] and kinds[3] are read below.
    ASSERT_EQ(kinds.size(), 4);
    const DocumentNameOption cmr = presetDocumentNameOption(kinds[0], Language::bulgarian);
    EXPECT_EQ(cmr.id, u"preset:cmr_consignment_note"_qs);
    // The label follows the language, while defaultLabel stays English whatever language is asked
    // for.
    EXPECT_EQ(cmr.label, u"CMR товарителница"_qs);
    EXPECT_EQ(cmr.defaultLabel, u"CMR consignment note"_qs);
    EXPECT_EQ(cmr.documentKind, u"cmr_consignment_note"_qs);
    EXPECT_EQ(presetDocumentNameOption(kinds[3], Language::english).label, u"Customs document"_qs);
    // Names differing in case give the same id.
    EXPECT_EQ(savedDocumentNameOption(u"Weighing Ticket"_qs).id, savedDocumentNameOption(u"weighing ticket"_qs).id);
    EXPECT_EQ(savedDocumentNameOption(u"Weighing Ticket"_qs).label, u"Weighing Ticket"_qs);
    EXPECT_FALSE(savedDocumentNameOption(u"x"_qs).documentKind.has_value());

    // The extension alone decides, in upper or lower case. A name without one goes to the others,
    // so no picked file is lost, and both lists keep the paths and the order given.
    const PickedFileSplit split = splitImageFiles({u"/tmp/scan.HEIC"_qs, u"scan.pdf"_qs, u"README"_qs, u"photo.jpeg"_qs});
    EXPECT_EQ(split.images, (QStringList{u"/tmp/scan.HEIC"_qs, u"photo.jpeg"_qs}));
    EXPECT_EQ(split.others, (QStringList{u"scan.pdf"_qs, u"README"_qs}));
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The label and the key are both optional, so a case can have them agree, contradict each other or
// be missing, the last leaving the file name to show.
TripCustomAttachment attachmentOf(const QString& id, std::optional<QString> label, std::optional<QString> key, const QString& file)
{
    TripCustomAttachment a;
    a.id = id;
    a.fileUrl = u"https://files/"_qs + id;
    a.fileName = file;
    a.fileType = u"jpg"_qs;
    a.label = std::move(label);
    a.labelKey = std::move(key);
    return a;
}

TEST(AttachmentEntries, OutdatedDriverInstructions)
{
    const Instant made = Instant::fromUtcMicros(1'766'000'000'000'000);
    Trip trip;
    trip.updatedAt = made;
    // The instructions count as current only when both addresses are present and not empty and the
    // source revision equals the work order's last change. A change one second later is enough to
    // outdate them.
    struct Case {
        const char* name;
        std::optional<QString> bg;
        std::optional<QString> en;
        std::optional<Instant> source;
        Instant updated;
        bool outdated;
    } cases[] = {
        {"both, unchanged since", u"b"_qs, u"e"_qs, made, made, false},
        {"both, edited since", u"b"_qs, u"e"_qs, made, made.addSecs(1), true},
        {"only Bulgarian", u"b"_qs, std::nullopt, made, made, true},
        {"no source revision", u"b"_qs, u"e"_qs, std::nullopt, made, true},
        {"an empty address", u"b"_qs, u""_qs, made, made, true},
    };
    // One trip serves all the cases, so each round must set all four fields; one left out would
    // keep the value of the case before.
    for (const Case& c : cases) {
        trip.driverBriefBgUrl = c.bg;
        trip.driverBriefEnUrl = c.en;
        trip.driverBriefSourceUpdatedAt = c.source;
        trip.updatedAt = c.updated;
        EXPECT_EQ(isDriverBriefOutdated(trip), c.outdated) << c.name;
    }
}

TEST(AttachmentEntries, GeneratedFirstThenAttachmentsByTheirNames)
{
    Trip trip;
    // The blanks are there on purpose: the work order's own entry shows the number as stored, with
    // two spaces before W-12, while the CMR entry uses it trimmed.
    trip.tripNumber = u" W-12 "_qs;
    trip.pdfUrl = u"https://files/pdf"_qs;
    trip.driverBriefBgUrl = u"https://files/bg"_qs;
    // The first attachment's label and key agree, the second's contradict each other, and the
    // third has neither.
    const QList<TripCustomAttachment> attachments{
        attachmentOf(u"a1"_qs, u"CMR consignment note"_qs, u"cmr_consignment_note"_qs, u"scan.jpg"_qs),
        attachmentOf(u"a2"_qs, u"CMR consignment note"_qs, u"delivery_note"_qs, u"scan2.jpg"_qs),
        attachmentOf(u"a3"_qs, std::nullopt, std::nullopt, u"photo.jpg"_qs)};
    const QList<WorkOrderAttachmentEntry> entries = buildAttachmentEntries(trip, attachments, Language::english);
    // The PDF, the Bulgarian instructions and three attachments. The English instructions have no
    // address and so get no entry, but their absence marks the Bulgarian ones as outdated.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].displayName, u"Work Order  W-12 "_qs);
    EXPECT_EQ(entries[0].kind, WorkOrderAttachmentKind::workOrder);
    EXPECT_FALSE(entries[0].outdated);
    EXPECT_EQ(entries[1].displayName, u"Driver instructions - Bulgarian"_qs);
    EXPECT_TRUE(entries[1].outdated) << "the English instructions are missing";
    EXPECT_EQ(entries[2].displayName, u"W-12 CMR"_qs);
    EXPECT_EQ(entries[2].attachmentId, u"a1"_qs);
    // Here label and key disagree, so the expected name is asked of tripDocumentTypeLabel instead
    // of being spelled out. Unlike the CMR, it gets no number in front.
    EXPECT_EQ(entries[3].displayName, tripDocumentTypeLabel(Language::english, u"CMR consignment note"_qs, u"delivery_note"_qs));
    EXPECT_EQ(entries[4].displayName, u"photo.jpg"_qs);
    EXPECT_EQ(entries[4].fileType, u"jpg"_qs);
    const QList<WorkOrderAttachmentEntry> bulgarian = buildAttachmentEntries(trip, {}, Language::bulgarian);
    EXPECT_EQ(bulgarian[1].displayName, u"Инструкции за шофьора - Български"_qs);
    trip.tripNumber = u"  "_qs;
    // A number of blanks only is left out together with its separating space, so the name is CMR
    // alone.
    EXPECT_EQ(buildAttachmentEntries(trip, attachments, Language::english)[2].displayName, u"CMR"_qs);
}

} // namespace
} // namespace quorvane::testing
