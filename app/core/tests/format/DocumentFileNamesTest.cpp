/*
 * Checks how a date range filter is written to and read from text, and how document names yield an
 * extension, a file type, a short label and a yes or no on opening. Inputs are literals and
 * results are compared whole, so nothing carries over from one test to the next. The document
 * functions form a chain: a link gives a name, the name an extension, and the extension a file
 * type.
 */
#include "core/format/DateRangeFilterValue.h"
#include "core/format/DocumentFileNames.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(DateRangeFilterValue, ParseTable)
{
    using D = std::optional<QDate>;
    // Both bounds stand or fall together. In "range:2025-01-01:abc" the start alone could be read,
    // yet neither bound is returned. An empty half is no fault: it leaves that side open. The
    // prefix is matched by case, so "Range:" gives nothing.
    const struct {
        const char* value;
        D start;
        D end;
    } cases[] = {
        {"range:2025-03-01:2025-03-31", QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {"range:2025-01-01:", QDate(2025, 1, 1), std::nullopt},
        {"range::2025-03-31", std::nullopt, QDate(2025, 3, 31)},
        {"range:2025-3-1:", QDate(2025, 3, 1), std::nullopt},           // lenient digits
        {"range:2025-04-01:2025-03-01", QDate(2025, 4, 1), QDate(2025, 3, 1)}, // order not checked
        {"range::", std::nullopt, std::nullopt},
        {"range:", std::nullopt, std::nullopt},
        {"range:2025-01-01:abc", std::nullopt, std::nullopt},
        {"range:2025-02-30:", std::nullopt, std::nullopt},
        {"Range:2025-01-01:", std::nullopt, std::nullopt},
        {"range:2025-01-01T10:00:00:", std::nullopt, std::nullopt},
        {"range:2025-01-01:2025-01-02:x", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"Open", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each message carries the input text, because one loop runs all rows and the line number
        // alone would not tell which row failed.
        const auto [start, end] = parseDateRangeFilterValue(QString::fromLatin1(c.value));
        EXPECT_EQ(start, c.start) << c.value;
        EXPECT_EQ(end, c.end) << c.value;
    }
}

TEST(DateRangeFilterValue, FormatAndFirstRangeOfASet)
{
    EXPECT_EQ(formatDateRangeFilterValue(QDate(2025, 3, 1), QDate(2025, 3, 31)),
              QStringLiteral("range:2025-03-01:2025-03-31"));
    EXPECT_EQ(formatDateRangeFilterValue(QDate(2025, 3, 1), std::nullopt), QStringLiteral("range:2025-03-01:"));
    // The year is padded to four digits, so 987 is written as 0987.
    EXPECT_EQ(formatDateRangeFilterValue(std::nullopt, QDate(987, 1, 2)), QStringLiteral("range::0987-01-02"));
    // With no bound at all there is no text, rather than "range::", although the parser accepts
    // "range::" as an open range.
    EXPECT_EQ(formatDateRangeFilterValue(std::nullopt, std::nullopt), std::nullopt);
    // What is written reads back.
    const auto value = *formatDateRangeFilterValue(QDate(2026, 12, 31), std::nullopt);
    EXPECT_EQ(parseDateRangeFilterValue(value), DateRangeFilter(QDate(2026, 12, 31), std::nullopt));

    // Values that are not ranges are passed over: "x" is skipped and the range after it is used.
    EXPECT_EQ(dateRangeOfFilterValues({QStringLiteral("x"), QStringLiteral("range::2025-01-05")}),
              DateRangeFilter(std::nullopt, QDate(2025, 1, 5)));
    EXPECT_EQ(dateRangeOfFilterValues({QStringLiteral("x")}), DateRangeFilter());
}

TEST(DocumentFileNames, NamesTypesAndSafety)
{
    // The name is the last part of the path with the query cut off. Percent escapes stay encoded,
    // so the name holds %D0%A4 as it was in the link.
    const QString clean = documentFileName(QStringLiteral("https://h/docs/%D0%A4%D0%B0.v2.PDF?token=x"));
    EXPECT_EQ(clean, QStringLiteral("%D0%A4%D0%B0.v2.PDF"));
    EXPECT_EQ(documentExtension(clean), QStringLiteral("pdf"));
    EXPECT_EQ(documentFileTypeOf(documentExtension(clean)), DocumentFileType::pdf);
    // A name without a dot is taken whole as its extension, in lower case. That is why the next
    // line expects "readme" to map to the type other.
    EXPECT_EQ(documentExtension(QStringLiteral("README")), QStringLiteral("readme"));
    EXPECT_EQ(documentFileTypeOf(QStringLiteral("readme")), DocumentFileType::other);
    EXPECT_EQ(documentFileTypeOf(QStringLiteral("docx")), DocumentFileType::word);
    EXPECT_EQ(documentFileTypeOf(QStringLiteral("jpeg")), DocumentFileType::image);
    EXPECT_EQ(documentFileTypeOf(QStringLiteral("xlsx")), DocumentFileType::spreadsheet);

    // Thirty characters is the longest name left as it is. At 31 the first 15 and the last 10 are
    // kept around three dots, which makes 28.
    const QString thirty(30, u'a');
    EXPECT_EQ(shortDocumentName(thirty), thirty);
    const QString thirtyOne = QStringLiteral("0123456789abcdefghijklmnopqrstu");
    ASSERT_EQ(thirtyOne.size(), 31);
    EXPECT_EQ(shortDocumentName(thirtyOne), QStringLiteral("0123456789abcde...lmnopqrstu"));

    // Letter case does not matter, as "PNG" passes.
    for (const char* safe : {"pdf", "PNG", "jpg", "docx", "xlsx", "odt", "txt", "csv"})
        EXPECT_TRUE(isSafeToOpenWithSystem(QString::fromLatin1(safe))) << safe;
    // An empty extension is refused, and so is "readme", which is what a name without a dot
    // yields. A near relative of an accepted type gets no credit: docx passes while docm does not.
    for (const char* unsafe : {"exe", "sh", "desktop", "bat", "js", "html", "svg", "jar", "appimage", "docm", "", "readme"})
        EXPECT_FALSE(isSafeToOpenWithSystem(QString::fromLatin1(unsafe))) << unsafe;

    // Blanks around the link and capitals in the scheme are tolerated.
    for (const char* ok : {"https://example.com", "http://example.com/a?b=c", " HTTPS://Example.com/x "})
        EXPECT_TRUE(isAllowedExternalLink(QString::fromLatin1(ok))) << ok;
    // An http or https scheme is not enough without a host, and a bare host without a scheme is
    // refused too.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.c", "ftp://h/x",
                                "smb://h/share", "https://", "example.com", ""})
        EXPECT_FALSE(isAllowedExternalLink(QString::fromLatin1(refused))) << refused;
}
