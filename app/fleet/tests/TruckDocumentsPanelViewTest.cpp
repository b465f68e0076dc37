// The vehicle documents panel's list: order by expiry urgency, chip counts, filter and search,
// and which document is previewed.

#include "fleet/logic/TruckDocumentsPanelView.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the functions behind the documents panel without any widget: a list of documents, a
// filter, a search text, a stored selection and a day go in, and the rows shown, the count per
// chip and the previewed id come out. The day is a parameter, so nothing here depends on the
// clock. The helper gives each document a 30-day reminder, which places it in a chip by its expiry
// alone, and can leave out the file, which matters for the choice of preview. The last checks
// cover the small text functions for chips, counts and expiry days.
TruckDocument document(const QString& id, const QString& title, std::optional<QDate> expiry, bool file = true)
{
    TruckDocument document;
    document.id = id;
    document.title = title;
    document.expirationDate = expiry;
    document.reminderDaysBefore = 30;
    document.isActive = true;
    if (file) {
        document.fileUrl = u"storage://truck_documents/c/"_qs + id + u".pdf"_qs;
        document.fileName = title + u".pdf"_qs;
    }
    return document;
}

// Keeps the order of the list, so one comparison checks both which documents are shown and how
// they are sorted.
QStringList documentIds(const QList<TruckDocument>& documents)
{
    QStringList out;
    for (const TruckDocument& d : documents)
        out.append(d.id);
    return out;
}

TEST(TruckDocumentsPanelViewTest, OrderCountsFilterSearchAndSelection)
{
    const QDate today(2026, 6, 1);
    TruckDocument policy = document(u"valid"_qs, u"Vignette"_qs, today.addDays(100));
    policy.fileName = u"POLICY.PDF"_qs;
    TruckDocument custom = document(u"none-b"_qs, u"b permit"_qs, std::nullopt, false);
    custom.documentType = TruckDocumentType::custom;
    custom.customTypeName = u"Tachograph card"_qs;
    // The input is deliberately out of order. Against the 30-day reminder, 3 days ahead is
    // expiring soon, 100 days ahead is valid and 7 days back is expired; the two permits differ in
    // the case of one letter, which tests the tie.
    const QList<TruckDocument> all{policy, document(u"none-a"_qs, u"B permit"_qs, std::nullopt, false), custom,
        document(u"soon"_qs, u"Insurance"_qs, today.addDays(3)), document(u"expired"_qs, u"Inspection"_qs, today.addDays(-7))};

    const TruckDocumentsPanelView view = truckDocumentsPanelView(all, DocumentFilter::all, QString(), std::nullopt, today);
    EXPECT_EQ(documentIds(view.shown), (QStringList{u"expired"_qs, u"soon"_qs, u"valid"_qs, u"none-a"_qs, u"none-b"_qs}))
        << "without expiry by title, upper case first";
    EXPECT_EQ(view.counts.value(DocumentFilter::all), 5);
    EXPECT_EQ(view.counts.value(DocumentFilter::expired), 1);
    EXPECT_EQ(view.counts.value(DocumentFilter::expiringSoon), 1);
    EXPECT_EQ(view.counts.value(DocumentFilter::valid), 1);
    EXPECT_EQ(view.counts.value(DocumentFilter::noExpiration), 2);
    EXPECT_EQ(view.selectedId, u"expired"_qs);

    EXPECT_EQ(documentIds(truckDocumentsPanelView(all, DocumentFilter::all, u" policy "_qs, std::nullopt, today).shown), QStringList{u"valid"_qs})
        << "the file name counts";
    EXPECT_EQ(documentIds(truckDocumentsPanelView(all, DocumentFilter::all, u"tachograph"_qs, std::nullopt, today).shown),
        QStringList{u"none-b"_qs}) << "the custom kind counts";
    // Filter and search both have to match: the only expired document is the inspection, and
    // "policy" matches the vignette's file name, so nothing is left and there is no id to preview.
    const TruckDocumentsPanelView none = truckDocumentsPanelView(all, DocumentFilter::expired, u"policy"_qs, std::nullopt, today);
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_FALSE(none.selectedId.has_value());
    EXPECT_EQ(none.counts.value(DocumentFilter::all), 5) << "the search does not change the counts";

    // Without a stored selection the first document with a file; a stored one that is shown wins.
    const TruckDocumentsPanelView withoutFiles =
        truckDocumentsPanelView(all, DocumentFilter::noExpiration, QString(), std::nullopt, today);
    // Neither document without expiry has a file, so the choice falls back to the first one shown.
    EXPECT_EQ(withoutFiles.selectedId, u"none-a"_qs);
    const QList<TruckDocument> fileLater{document(u"old"_qs, u"Old"_qs, today.addDays(-7), false), all[3]};
    EXPECT_EQ(truckDocumentsPanelView(fileLater, DocumentFilter::all, QString(), std::nullopt, today).selectedId, u"soon"_qs)
        << "an earlier document without a file is passed over";
    EXPECT_EQ(truckDocumentsPanelView(all, DocumentFilter::all, QString(), u"valid"_qs, today).selectedId, u"valid"_qs);
    // The stored id is not among the rows the expired filter leaves, so the choice starts over as
    // if none were stored.
    EXPECT_EQ(truckDocumentsPanelView(all, DocumentFilter::expired, QString(), u"valid"_qs, today).selectedId, u"expired"_qs);

    EXPECT_EQ(truckDocumentChipText(DocumentFilter::expiringSoon, 1, Language::bulgarian), u"ИЗТИЧА СКОРО 1"_qs);
    EXPECT_EQ(truckDocumentsCountText(1, Language::english), u"1 document"_qs);
    EXPECT_EQ(truckDocumentsCountText(0, Language::english), u"0 documents"_qs);
    EXPECT_EQ(truckDocumentsCountText(7, Language::bulgarian), u"7 документа"_qs);
}

// The rows' expiry day and the preview footer's are one form: month name, day and year.
TEST(TruckDocumentsPanelViewTest, ExpiryDaysReadAsMonthDayAndYear)
{
    // The Bulgarian text is built with QLocale because the month's short name comes from Qt's
    // locale data; the English ones are spelled out.
    const std::tuple<QDate, Language, QString> cases[] = {
        {QDate(2026, 12, 19), Language::english, u"Dec 19, 2026"_qs},
        {QDate(2027, 5, 1), Language::english, u"May 1, 2027"_qs},
        {QDate(2027, 5, 1), Language::bulgarian, QLocale(QLocale::Bulgarian).toString(QDate(2027, 5, 1), u"d MMM yyyy"_qs) + u" г."_qs},
    };
    for (const auto& [day, language, expected] : cases)
        EXPECT_EQ(truckDocumentExpiryText(day, language), expected) << day.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace quorvane
