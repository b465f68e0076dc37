// Properties every domain enumeration must have, checked over all of them.

#include "AllEnums.h"

#include "testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvane::enum_tests {
namespace {

// Sorted because a QSet has no fixed order, which keeps failure messages comparable between runs.
// An empty set gives "", the value the list check expects.
std::string describe(const QSet<QString>& names)
{
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(u", ").toStdString();
}

template <typename E>
QString typeNameOf()
{
    // A string_view need not end in a zero byte, so its length is passed along.
    const std::string_view t = EnumSpec<E>::typeName;
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

TEST(EveryEnum, RoundTripsEachMemberThroughStoredValueNameAndTextForm)
{
    // The lambda takes no argument from which E could be deduced; forEach has to name each
    // enumeration as its template argument.
    AllEnums::forEach([]<typename E>() {
        SCOPED_TRACE(typeNameOf<E>().toStdString());
        // Without this an enumeration with no members would pass, as the loop below would have
        // nothing to check. A failed ASSERT leaves only this call of the lambda.
        ASSERT_GT(enumCount<E>(), 0u);
        for (const E value : enumValues<E>()) {
            const QString name = enumName(value);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(enumFromStored<E>(storedValue(value)), value);
            EXPECT_EQ(enumFromName<E>(name), value);
            EXPECT_EQ(enumTextForm(value), typeNameOf<E>() + u'.' + name);
        }
    });
}

TEST(EveryEnum, NamesAndStoredValuesAreUniqueAndWellFormed)
{
    // Member names start with a small letter and hold only ASCII letters and digits: "workOrders"
    // fits, "WorkOrders" and "work_orders" do not.
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    AllEnums::forEach([]<typename E>() {
        SCOPED_TRACE(typeNameOf<E>().toStdString());
        QSet<QString> names;
        QSet<QString> stored;
        for (const E value : enumValues<E>()) {
            const QString name = enumName(value);
            EXPECT_TRUE(identifier.match(name).hasMatch()) << name.toStdString();
            EXPECT_FALSE(storedValue(value).isEmpty()) << name.toStdString();
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            // Two members sharing a stored value could not be told apart on reading, and one of
            // them would fail the round trip above.
            EXPECT_FALSE(stored.contains(storedValue(value))) << storedValue(value).toStdString();
            names.insert(name);
            stored.insert(storedValue(value));
        }
    });
}

TEST(EveryEnum, LabelsComeInBothLanguagesOrNotAtAll)
{
    AllEnums::forEach([]<typename E>() {
        SCOPED_TRACE(typeNameOf<E>().toStdString());
        for (const E value : enumValues<E>()) {
            // Compares emptiness only: a member without any label passes, while one labelled in a
            // single language fails.
            EXPECT_EQ(enumLabel(value, Language::english).isEmpty(),
                      enumLabel(value, Language::bulgarian).isEmpty())
                << enumName(value).toStdString();
        }
    });
}

// Stored values are read exactly: no member answers to a near miss, and the caller's
// fallback is what comes back.
TEST(EveryEnum, UnknownStoredValueNamesNoMember)
{
    AllEnums::forEach([]<typename E>() {
        SCOPED_TRACE(typeNameOf<E>().toStdString());
        const E first = enumValues<E>().front();
        // The last member serves as the fallback, so an answer that wrongly defaults to the first
        // one is noticed wherever there are two or more members.
        const E last = enumValues<E>().back();
        // For a stored value "trips" the near misses include "TRIPSx" and "trips ". The added x
        // matters for values already in capitals, which toUpper() would return unchanged and so
        // make a valid match.
        for (const QString& text : {QString(), QStringLiteral("no such member"),
                                    storedValue(first).toUpper() + u'x', storedValue(first) + u' ',
                                    enumTextForm(first)}) {
            EXPECT_EQ(enumFromStored<E>(text), std::nullopt) << text.toStdString();
            EXPECT_EQ(enumFromStoredOr<E>(text, last), last) << text.toStdString();
        }
    });
}

// A new enumeration that is not added to AllEnums would silently escape the checks above.
TEST(EveryEnum, ListCoversEveryDeclaredEnumeration)
{
    QSet<QString> listed;
    AllEnums::forEach([&]<typename E>() {
        // Has to be asked before the insert, because the set would silently swallow a second
        // entry.
        EXPECT_FALSE(listed.contains(typeNameOf<E>())) << "listed twice: " << typeNameOf<E>().toStdString();
        listed.insert(typeNameOf<E>());
    });

    // Finds the macro only at the very start of a line, with the name directly after the bracket
    // and a comma directly after the name. An indented declaration would not be seen.
    static const QRegularExpression declaration(
        QStringLiteral(R"(^QUORVANE_ENUM(?:_TABLE)?\((\w+),)"), QRegularExpression::MultilineOption);
    // Reads the headers from the source tree while the test runs, so the tree must be present.
    // Subfolders and files not ending in "Enums.h" are left out.
    const QDir dir(::quorvane::testing::sourceDir() + QStringLiteral("/app/core/enums"));
    QSet<QString> declared;
    for (const QString& file : dir.entryList({QStringLiteral("*Enums.h")}, QDir::Files)) {
        QFile header(dir.filePath(file));
        ASSERT_TRUE(header.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(header.readAll());
        for (auto it = declaration.globalMatch(text); it.hasNext();)
            declared.insert(it.next().captured(1));
    }
    // Stops here when nothing was found, as that points to the folder or the pattern rather than
    // to the list.
    ASSERT_FALSE(declared.isEmpty());
    EXPECT_EQ(describe(declared - listed), "") << "declared but not in AllEnums";
    EXPECT_EQ(describe(listed - declared), "") << "in AllEnums but not declared";
}

} // namespace
} // namespace quorvane::enum_tests
