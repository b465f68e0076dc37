// Vehicle presets, document expiry (counted in calendar days, across a daylight-saving change),
// document rows and the titles of several files saved together.

#include "core/models/RecordJson.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/logic/VehiclePresets.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvane {
namespace {

// Vehicle presets and truck documents are checked here through functions that take all their input
// as arguments, today's date included, so no case depends on the day it runs. Presets turn a
// starting set of dimensions into a new one, compared field by field. Documents are either built
// in memory or read from JSON rows by records::fromJson, and then asked for their days left,
// status, labels and preview kind. The failure tables compare whole messages, so rewording an
// error means changing its row here.
TEST(VehiclePresetsTest, PresetCases)
{
    VehicleDimensions start;
    // Starting from euro4 shows whether a preset touches the emission class: the truck presets
    // move it to euro6, while the tanker trailer leaves it alone.
    start.emissionClass = EmissionClass::euro4;
    struct Case {
        const char* key;
        bool trailer;
        QStringList fields; // height, length, width, above axle, axle load, empty, total, technical
        AxleCount axles;
        EmissionClass emission;
    };
    // The key alone does not pick a preset. EUR_TANKER_TRAILER applies with the trailer flag and
    // does nothing without it, just like an unknown key.
    const Case cases[] = {
        {"EUR_TRUCK_40T", false, {u"400"_qs, u"1650"_qs, u"255"_qs, u"400"_qs, u"11500"_qs, u"15000"_qs, u"40000"_qs, u"40000"_qs},
            AxleCount::five, EmissionClass::euro6},
        {"EUR_TRUCK_11_99T", false, {u"350"_qs, u"1200"_qs, u"255"_qs, u"350"_qs, u"7000"_qs, u"12000"_qs, u"12000"_qs, u"12000"_qs},
            AxleCount::two, EmissionClass::euro6},
        {"EUR_TANKER_TRAILER", true, {u"400"_qs, u"1360"_qs, u"255"_qs, u"0"_qs, u"9000"_qs, u"8500"_qs, u"30000"_qs, u"30000"_qs},
            AxleCount::three, EmissionClass::euro4},
        {"EUR_TANKER_TRAILER", false, {}, AxleCount::two, EmissionClass::euro4}, // not a truck preset: nothing changes
        {"NOPE", true, {}, AxleCount::two, EmissionClass::euro4},
    };
    for (const Case& c : cases) {
        const VehicleDimensions result = applyVehiclePreset(start, QString::fromLatin1(c.key), c.trailer);
        const QStringList fields{result.heightCm, result.lengthCm, result.widthCm, result.heightAboveFrontAxleCm,
            result.maxAxleLoadKg, result.emptyWeightKg, result.totalPermittedWeightKg, result.technicallyPermittedWeightKg};
        // A row with no fields stands for eight empty texts, which is what the start value holds,
        // so it demands that nothing was filled in.
        EXPECT_EQ(fields, c.fields.isEmpty() ? QStringList(8, QString()) : c.fields) << c.key;
        EXPECT_EQ(result.axleCount, c.axles) << c.key;
        EXPECT_EQ(result.emissionClass, c.emission) << c.key;
    }
    EXPECT_EQ(parseWholeNumber(u"320"_qs), 320);
    // A fraction is refused outright, not cut to 32, unlike the numbers of a document row, which
    // lose their fraction.
    EXPECT_FALSE(parseWholeNumber(u"32.5"_qs));
    EXPECT_FALSE(parseWholeNumber(QString()));
}

// Counting elapsed hours would go wrong here: from midnight on 28 March to midnight on 30 March
// 2026 only 47 hours pass in Sofia, which cuts to one day, while the calendar says two.
TEST(TruckDocumentsTest, ExpiryCasesInSofiaAcrossTheSpringChange)
{
    // Days are calendar days of the local calendar, whatever the zone does in between.
    const testing::LocalTimeZone sofia("Europe/Sofia");
    TruckDocument document;
    document.reminderDaysBefore = 30;
    struct Case {
        QDate today;
        std::optional<QDate> expiry;
        qint64 window;
        std::optional<qint64> days;
        DocumentExpirationStatus status;
    };
    const QDate springEve(2026, 3, 28); // clocks go forward in Sofia on 29 March 2026
    // The window includes its last day: with 30 days, an expiry 30 days ahead is expiring soon and
    // one 31 days ahead is valid. A document that expires today is not yet expired, even with a
    // window of 0, and a window of -1 gives no warning the day before. The 34 days to 1 May are 3
    // left in March, 30 in April and 1 in May.
    const Case cases[] = {
        {springEve, QDate(2026, 3, 30), 30, 2, DocumentExpirationStatus::expiringSoon},
        {springEve, QDate(2026, 5, 1), 30, 34, DocumentExpirationStatus::valid},
        {springEve, springEve, 0, 0, DocumentExpirationStatus::expiringSoon},
        {springEve, springEve.addDays(-1), 30, -1, DocumentExpirationStatus::expired},
        {springEve, springEve.addDays(30), 30, 30, DocumentExpirationStatus::expiringSoon},
        {springEve, springEve.addDays(31), 30, 31, DocumentExpirationStatus::valid},
        {springEve, springEve.addDays(1), -1, 1, DocumentExpirationStatus::valid},
        {springEve, std::nullopt, 30, std::nullopt, DocumentExpirationStatus::noExpiration},
    };
    for (const Case& c : cases) {
        document.expirationDate = c.expiry;
        document.reminderDaysBefore = c.window;
        EXPECT_EQ(daysUntilExpiry(document, c.today), c.days);
        EXPECT_EQ(expirationStatus(document, c.today), c.status) << c.expiry.value_or(QDate()).toString(Qt::ISODate).toStdString();
    }
    // The badge is checked for an expired document in both languages; the last argument selects
    // Bulgarian.
    document.expirationDate = springEve.addDays(-1);
    EXPECT_EQ(expiryBadgeText(document, springEve, false), u"EXPIRED"_qs);
    EXPECT_EQ(expiryBadgeText(document, springEve, true), u"ИЗТЕКЪЛ"_qs);
}

// A document row: a reminder or state missing or null 30 days and active, numbers cut to their
// whole part, the optional columns none when missing or null; a type that is no stored value (or
// no text) fails as std::invalid_argument naming the supported values, every other column missing,
// null or of another kind as a record failure naming the column.
TEST(TruckDocumentsTest, RowColumnsTheirDefaultsAndTheirFailures)
{
    // The smallest row that can be read: these four columns have no default, so a case that breaks
    // one of them must fail.
    const Json row{{"id", "d"}, {"truck_id", "t"}, {"document_type", "insurance"}, {"title", "Policy"}};
    // Works on a copy and replaces or adds the given columns, so the shared row stays intact and
    // each case differs from it only in what it names.
    const auto with = [&row](const Json& more) {
        Json out = row;
        for (auto it = more.begin(); it != more.end(); ++it)
            out[it.key()] = it.value();
        return out;
    };
    const auto read = [](const Json& json) { return records::fromJson<TruckDocument>(json); };
    // The bare row and the one with explicit nulls go through the same expectations, which is what
    // makes missing and null equal for these columns.
    for (const Json& bare : {row, with({{"reminder_days_before", nullptr}, {"is_active", nullptr}, {"notes", nullptr},
                                  {"file_size", nullptr}, {"expiration_date", nullptr}, {"company_id", nullptr}})}) {
        SCOPED_TRACE(bare.dump());
        const TruckDocument document = read(bare);
        EXPECT_EQ(document.reminderDaysBefore, 30);
        EXPECT_TRUE(document.isActive);
        EXPECT_FALSE(document.notes || document.fileSize || document.expirationDate || document.companyId);
        EXPECT_EQ(document.title, u"Policy"_qs);
    }
    // Values chosen to tell cutting from rounding: 7.9 must give 7, where rounding would give 8.
    const TruckDocument given = read(with({{"reminder_days_before", 7.9}, {"is_active", false}, {"file_size", 2048.5},
        {"custom_type_name", "Photos"}, {"created_at", "2025-01-02T03:04:05Z"}}));
    EXPECT_EQ(given.reminderDaysBefore, 7);
    EXPECT_FALSE(given.isActive);
    EXPECT_EQ(given.fileSize, 2048);
    EXPECT_EQ(given.customTypeName, u"Photos"_qs);
    EXPECT_EQ(given.createdAt, Instant::parseIso(u"2025-01-02T03:04:05Z"_qs));

    // A bad document type quotes the stored value as it came, number or text, while null gets a
    // wording of its own. All three list the supported values in the same order, so a new type
    // changes every message here.
    const struct {
        Json row;
        const char* message;
    } broken[] = {
        {with({{"document_type", "passport"}}),
            "`passport` is not one of the supported values: insurance, technical_inspection, custom"},
        {with({{"document_type", 3}}), "`3` is not one of the supported values: insurance, technical_inspection, custom"},
        {with({{"document_type", nullptr}}), "A value must be provided. Supported values: insurance, technical_inspection, custom"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        try {
            read(item.row);
            // Reached only when the read succeeds; without it a row that is wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), item.message);
        }
    }
    // Kinds are not converted into one another: the text "7" is no integer, "yes" no truth value
    // and true no number. A null title fails although null notes are fine, because the title has
    // no default.
    const struct {
        Json row;
        const char* message;
    } unfit[] = {
        {Json::array(), "expected an object, found array"},
        {with({{"id", nullptr}}), "id: is null"},
        {with({{"truck_id", 4}}), "truck_id: expected a text, found number"},
        {with({{"title", nullptr}}), "title: is null"},
        {with({{"expiration_date", "soon"}}), "expiration_date: not an ISO-8601 date: \"soon\""},
        {with({{"reminder_days_before", "7"}}), "reminder_days_before: expected an integer, found string"},
        {with({{"is_active", "yes"}}), "is_active: expected a truth value, found string"},
        {with({{"file_size", true}}), "file_size: expected an integer, found boolean"},
    };
    for (const auto& item : unfit) {
        SCOPED_TRACE(item.row.dump());
        try {
            read(item.row);
            ADD_FAILURE() << "read";
        } catch (const records::RecordJsonException& error) {
            EXPECT_STREQ(error.what(), item.message);
        }
    }
}

TEST(TruckDocumentsTest, RowsLabelsAndFileTitles)
{
    // The size is written as 1024.0, so a whole number stored with a decimal point must still read
    // as an integer.
    const TruckDocument read = records::fromJson<TruckDocument>(Json::parse(
        R"({"id":"d","truck_id":"t","document_type":"technical_inspection","title":"Talon","expiration_date":"2027-01-31","file_size":1024.0})"));
    EXPECT_EQ(read.documentType, TruckDocumentType::technicalInspection);
    EXPECT_EQ(read.expirationDate, QDate(2027, 1, 31));
    EXPECT_EQ(read.fileSize, 1024);
    EXPECT_EQ(read.reminderDaysBefore, 30);
    EXPECT_TRUE(read.isActive);
    EXPECT_THROW(records::fromJson<TruckDocument>(Json::parse(R"({"id":"d","truck_id":"t","document_type":"passport","title":"x"})")),
        std::invalid_argument);

    // With no name of its own a custom document shows a general word in the chosen language. Once
    // named, it shows that name untranslated, even in Bulgarian.
    TruckDocument custom = read;
    custom.documentType = TruckDocumentType::custom;
    EXPECT_EQ(truckDocumentTypeLabel(custom, false), u"Custom"_qs);
    EXPECT_EQ(truckDocumentTypeLabel(custom, true), u"Други"_qs);
    custom.customTypeName = u"Photos and documents"_qs;
    EXPECT_EQ(truckDocumentTypeLabel(custom, true), u"Photos and documents"_qs);

    // The last argument is how many files are saved together. One file takes the trimmed title as
    // it is; with two, the file name is added so the titles differ. Only the last extension goes,
    // so scan.2026.pdf gives "Policy - scan.2026", and an empty title leaves just the file name,
    // with no dash before it.
    EXPECT_EQ(titleForFile(u" Policy "_qs, u"scan.pdf"_qs, 1), u"Policy"_qs);
    EXPECT_EQ(titleForFile(u"Policy"_qs, u"scan.2026.pdf"_qs, 2), u"Policy - scan.2026"_qs);
    EXPECT_EQ(titleForFile(QString(), u"scan.pdf"_qs, 2), u"scan"_qs);
}


TEST(TruckDocumentsTest, PreviewKindCases)
{
    struct Case {
        std::optional<QString> type;
        std::optional<QString> name;
        std::optional<QString> url;
        TruckDocumentPreviewKind kind;
    };
    // The stored type may be a bare extension or a media type, with case and outer spaces ignored.
    // Where it is missing the file name decides, and where that is missing too, the address does.
    const Case cases[] = {
        {u" PDF "_qs, std::nullopt, std::nullopt, TruckDocumentPreviewKind::pdf},
        {u"application/pdf"_qs, u"scan"_qs, std::nullopt, TruckDocumentPreviewKind::pdf},
        {std::nullopt, u"Scan.PDF"_qs, std::nullopt, TruckDocumentPreviewKind::pdf},
        {std::nullopt, std::nullopt, u"storage://truck_documents/c/t_1.webp"_qs, TruckDocumentPreviewKind::image},
        {u"image/bmp"_qs, u"x"_qs, std::nullopt, TruckDocumentPreviewKind::image},
        {u"docx"_qs, u"policy.docx"_qs, std::nullopt, TruckDocumentPreviewKind::unsupported},
        {std::nullopt, u"jpg"_qs, std::nullopt, TruckDocumentPreviewKind::image}, // a name without a dot is its own extension
    };
    for (const Case& c : cases) {
        TruckDocument document;
        document.fileType = c.type;
        document.fileName = c.name;
        document.fileUrl = c.url;
        EXPECT_EQ(truckDocumentPreviewKind(document), c.kind) << c.name.value_or(c.url.value_or(QString())).toStdString();
    }
    // The address makes this a PDF, so the size alone decides. The limit is inclusive: 64 MiB, or
    // 67108864 bytes, can be previewed and one byte more cannot.
    TruckDocument big;
    big.fileUrl = u"storage://truck_documents/c/a.pdf"_qs;
    big.fileSize = 64LL * 1024 * 1024;
    EXPECT_TRUE(isPreviewable(big));
    big.fileSize = 64LL * 1024 * 1024 + 1;
    EXPECT_FALSE(isPreviewable(big));
}

} // namespace
} // namespace quorvane
