/*
 * Takes ColumnFilterModel, which holds the ticked values of one table column, through its
 * selection, search and loading states. config builds the settings, a test adds optional hooks,
 * and the model made from them is then changed call by call, so expectations depend on the calls
 * above them. applyResult gives the set to filter by, and an empty set there means that no filter
 * applies.
 */
#include "core/util/ColumnFilterModel.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Keeps the order of the options, so comparing the returned list checks sorting as well as
// content.
QStringList valuesOf(const QList<ColumnFilterModel::Option>& options)
{
    QStringList values;
    for (const auto& option : options)
        values << option.value;
    return values;
}

// A value without a label of its own comes back unchanged, so ABX is both value and label.
QString paymentLabel(const QString& value)
{
    if (value == u"bank_transfer")
        return QStringLiteral("Bank transfer");
    if (value == u"cash")
        return QStringLiteral("Cash");
    return value;
}

// Sets only the options and the stored selection; the other settings keep their defaults until a
// test changes them.
ColumnFilterModel::Config config(QStringList options, QSet<QString> selected = {})
{
    ColumnFilterModel::Config c;
    c.options = std::move(options);
    c.selectedValues = std::move(selected);
    return c;
}

} // namespace

TEST(ColumnFilterModel, AllTickedMeansNoFilterAndStaleValuesStay)
{
    ColumnFilterModel model(config({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("gone")}));
    // The stored value the column no longer returns is listed and stays ticked.
    EXPECT_EQ(valuesOf(model.allOptions()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("gone")}));
    EXPECT_TRUE(model.isSelected(QStringLiteral("gone")));
    EXPECT_EQ(model.applyResult(), QSet<QString>{QStringLiteral("gone")});

    model.selectAll();
    EXPECT_EQ(model.applyResult(), QSet<QString>());
    model.setSelected(QStringLiteral("a"), false);
    EXPECT_EQ(model.applyResult(), (QSet<QString>{QStringLiteral("b"), QStringLiteral("gone")}));
    // With nothing ticked the result is empty too, the same as with everything ticked, so the
    // result alone can't tell the two states apart.
    model.clearAll();
    EXPECT_EQ(model.applyResult(), QSet<QString>());
    EXPECT_TRUE(model.isReady());
}

TEST(ColumnFilterModel, StoredLabelsBecomeRawValuesAndSearchCoversBoth)
{
    auto payments = config({QStringLiteral("cash"), QStringLiteral("bank_transfer"), QStringLiteral("ABX")},
                           {QStringLiteral("Bank transfer")});
    payments.labelOf = paymentLabel;
    ColumnFilterModel model(payments);
    // The stored text is a label, and it is turned back into bank_transfer. Taken as a raw value
    // it would be kept as a stale fourth option, which the size check below rules out.
    EXPECT_EQ(model.selection(), QSet<QString>{QStringLiteral("bank_transfer")});
    EXPECT_EQ(model.allOptions().size(), 3);

    // The search is lower-cased before it is matched against the lower-cased value and label.
    model.setSearchText(QStringLiteral("AB"));
    EXPECT_EQ(valuesOf(model.visibleOptions()), QStringList{QStringLiteral("ABX")});
    model.setSearchText(QStringLiteral("transfer"));
    EXPECT_EQ(valuesOf(model.visibleOptions()), QStringList{QStringLiteral("bank_transfer")});
    model.setSearchText(QStringLiteral(" transfer"));
    EXPECT_EQ(valuesOf(model.visibleOptions()), QStringList{QStringLiteral("bank_transfer")}); // the label's blank
    model.setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(model.visibleOptions().isEmpty());
    // Select All reaches the options the search hides.
    model.selectAll();
    EXPECT_EQ(model.selection().size(), 3);
    EXPECT_EQ(model.applyResult(), QSet<QString>());
}

TEST(ColumnFilterModel, LoadingAndCustomFilters)
{
    auto loaded = config({}, {QStringLiteral("x")});
    loaded.hasOptionsLoader = true;
    // With a loader the model starts out loading, without a call to beginLoad.
    ColumnFilterModel model(loaded);
    EXPECT_TRUE(model.isLoading());
    EXPECT_FALSE(model.isReady());
    model.failLoad();
    EXPECT_TRUE(model.loadFailed());
    EXPECT_EQ(model.selection(), QSet<QString>{QStringLiteral("x")}); // unchanged by the failure
    model.beginLoad();
    EXPECT_TRUE(model.isLoading());
    EXPECT_FALSE(model.loadFailed());
    model.finishLoad({QStringLiteral("y"), QStringLiteral("")});
    EXPECT_TRUE(model.isReady());
    // x is listed though the load didn't return it, because it is still ticked.
    EXPECT_EQ(valuesOf(model.allOptions()), (QStringList{QString(), QStringLiteral("x"), QStringLiteral("y")}));

    auto numbers = config({QStringLiteral("10"), QStringLiteral("9")});
    // Works by sign, negative when a goes first. Text order would put 10 before 9.
    numbers.compareValues = [](const QString& a, const QString& b) { return a.toInt() - b.toInt(); };
    ColumnFilterModel byNumber(numbers);
    EXPECT_EQ(valuesOf(byNumber.allOptions()), (QStringList{QStringLiteral("9"), QStringLiteral("10")}));

    // A date column: no options, and apply passes the selection copied at opening.
    auto dateColumn = config({}, {QStringLiteral("range:2025-01-01:")});
    dateColumn.hasCustomFilter = true;
    ColumnFilterModel dates(dateColumn);
    EXPECT_TRUE(dates.allOptions().isEmpty());
    EXPECT_FALSE(dates.isLoading());
    EXPECT_EQ(dates.applyResult(), QSet<QString>{QStringLiteral("range:2025-01-01:")});
    auto emptyDates = config({});
    emptyDates.hasCustomFilter = true;
    ColumnFilterModel noDates(emptyDates);
    EXPECT_EQ(noDates.applyResult(), QSet<QString>());
}
