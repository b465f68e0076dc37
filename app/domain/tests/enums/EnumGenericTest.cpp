// Properties every domain enumeration must have, checked over all of them.

#include "EnumFacts.h"

#include "testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane::enum_tests {
namespace {

// Checks that the domain enumerations read back, carry unique names and are listed, by walking one
// shared table of plain facts instead of the enumeration types themselves. The table joins the
// office enumerations, read here, with the transport ones that transportEnumFacts() returns, and
// each test loops over it under a trace naming the type. The last test compares the table's type
// names with the declarations found in the source headers, so it needs the source tree at run
// time.
std::string describe(const QSet<QString>& names)
{
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted.join(u", ").toStdString();
}

const std::vector<EnumFacts>& allEnums()
{
    // Filled on the first call and reused by the later ones, so the facts are read once per run;
    // callers get a reference to the same vector.
    static const std::vector<EnumFacts> all = [] {
        std::vector<EnumFacts> out = factsOfEach<OfficeEnums>();
        for (EnumFacts& facts : transportEnumFacts())
            out.push_back(std::move(facts));
        return out;
    }();
    return all;
}

TEST(EveryEnum, RoundTripsEachMemberThroughStoredValueNameAndTextForm)
{
    for (const EnumFacts& e : allEnums()) {
        SCOPED_TRACE(e.typeName.toStdString());
        ASSERT_GT(e.members.size(), 0u);
        for (const MemberFacts& m : e.members) {
            SCOPED_TRACE(m.name.toStdString());
            // An empty optional is unequal to every index, so a stored value that reads as no
            // member fails here just like one that reads as another.
            EXPECT_EQ(m.fromStored, m.index);
            EXPECT_EQ(m.fromName, m.index);
            EXPECT_EQ(m.textForm, e.typeName + u'.' + m.name);
        }
    }
}

TEST(EveryEnum, NamesAndStoredValuesAreUniqueAndWellFormed)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    for (const EnumFacts& e : allEnums()) {
        SCOPED_TRACE(e.typeName.toStdString());
        QSet<QString> names;
        QSet<QString> stored;
        for (const MemberFacts& m : e.members) {
            EXPECT_TRUE(identifier.match(m.name).hasMatch()) << m.name.toStdString();
            EXPECT_FALSE(m.stored.isEmpty()) << m.name.toStdString();
            EXPECT_FALSE(names.contains(m.name)) << m.name.toStdString();
            EXPECT_FALSE(stored.contains(m.stored)) << m.stored.toStdString();
            names.insert(m.name);
            stored.insert(m.stored);
        }
    }
}

TEST(EveryEnum, LabelsComeInBothLanguagesOrNotAtAll)
{
    for (const EnumFacts& e : allEnums()) {
        SCOPED_TRACE(e.typeName.toStdString());
        for (const MemberFacts& m : e.members)
            EXPECT_EQ(m.englishLabel.isEmpty(), m.bulgarianLabel.isEmpty()) << m.name.toStdString();
    }
}

// Stored values are read exactly: no member answers to a near miss, and the caller's
// fallback is what comes back.
TEST(EveryEnum, UnknownStoredValueNamesNoMember)
{
    for (const EnumFacts& e : allEnums()) {
        SCOPED_TRACE(e.typeName.toStdString());
        const MemberFacts& first = e.members.front();
        const int last = e.members.back().index;
        // None of these is a stored value: a null string, a text made up for the test, upper case
        // with an extra letter, a trailing blank, and the "Type.member" form.
        for (const QString& text : {QString(), QStringLiteral("no such member"), first.stored.toUpper() + u'x',
                                    first.stored + u' ', first.textForm}) {
            EXPECT_EQ(e.fromStored(text), std::nullopt) << text.toStdString();
            EXPECT_EQ(e.fromStoredOrLast(text), last) << text.toStdString();
        }
    }
}

// A new enumeration that is not added to a list of AllEnums.h would silently escape the checks
// above.
TEST(EveryEnum, ListCoversEveryDeclaredEnumeration)
{
    QSet<QString> listed;
    for (const EnumFacts& e : allEnums()) {
        EXPECT_FALSE(listed.contains(e.typeName)) << "listed twice: " << e.typeName.toStdString();
        listed.insert(e.typeName);
    }

    // Captures the first macro argument, so QUORVANE_ENUM_TABLE(Foo, yields Foo; multiline mode
    // lets ^ match at each line start, and an indented declaration is not found.
    static const QRegularExpression declaration(
        QStringLiteral(R"(^QUORVANE_ENUM(?:_TABLE)?\((\w+),)"), QRegularExpression::MultilineOption);
    // Core's own enumerations (start-up, authentication) and the business ones of the domain.
    QSet<QString> declared;
    for (const char* folder : {"/app/core/enums", "/app/domain/catalogue"}) {
        const QDir dir(::quorvane::testing::sourceDir() + QString::fromLatin1(folder));
        for (const QString& file : dir.entryList({QStringLiteral("*Enums.h")}, QDir::Files)) {
            QFile header(dir.filePath(file));
            ASSERT_TRUE(header.open(QIODevice::ReadOnly)) << file.toStdString();
            const QString text = QString::fromUtf8(header.readAll());
            for (auto it = declaration.globalMatch(text); it.hasNext();)
                declared.insert(it.next().captured(1));
        }
    }
    // With nothing found, the first difference below would be empty and pass, so a wrong folder or
    // file pattern has to stop the test here.
    ASSERT_FALSE(declared.isEmpty());
    EXPECT_EQ(describe(declared - listed), "") << "declared but not in AllEnums";
    EXPECT_EQ(describe(listed - declared), "") << "in AllEnums but not declared";
}

} // namespace
} // namespace quorvane::enum_tests
