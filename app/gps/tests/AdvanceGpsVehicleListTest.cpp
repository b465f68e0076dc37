// The AdvanceGPS vehicle list's fields as the server (doubled quotes kept, a repeated column's
// first cell) and the application (quotes dropped, its last cell) read them: the fake's answer with
// every column either side asks for, short rows, cells that are not numbers or flags, a repeated
// column and a refused login.

#include "gps/format/AdvanceGpsVehicleList.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Reads vehicle lists with the two pairs of settings that the sides use and compares the resulting
// fields. Both tests reach readAdvanceGpsVehicleList through serverReading and applicationReading,
// so a change to a side's settings is made in one place. The first test checks the mapping from
// column names to fields on one full row; the second checks a few fields over many odd answers. A
// missing cell is expected as an absent optional, which is not the same as an empty text.
AdvanceGpsVehicleList serverReading(const QString& answer)
{
    return readAdvanceGpsVehicleList(answer, AdvanceGpsQuotes::doubledQuoteKept, AdvanceGpsRepeatedColumn::firstCell);
}

// This side differs from the server's in both settings at once. The cases below therefore keep
// doubled quotes and repeated columns in separate answers, so that a failure points at one of
// them.
AdvanceGpsVehicleList applicationReading(const QString& answer)
{
    return readAdvanceGpsVehicleList(answer, AdvanceGpsQuotes::allDropped, AdvanceGpsRepeatedColumn::lastCell);
}

TEST(AdvanceGpsVehicleList, EveryColumnOfTheFakesAnswerUnderItsField)
{
    // The literals join into one text with two line ends, one after the header and one after the
    // row. Cells belong to names by position alone, so a column added to the header needs its cell
    // at the same place in the row, or the later cells move under wrong names.
    const QString answer =
        u"VEHICLE ID,DBID,REG NUMBER,MODEL,LAT,LON,SPEED,DIRECTION,LAST REPORT,LAST REPORT UTC,OBDIIVIS,OBDIIERR3,"
        u"OBDIIERR7,ODOMETER,TEMPERATURE1,TEMPERATURE2,IGNITION,FUEL,DRIVER,DRIVER2,DEVICE TYPE,TOTAL_FUEL,ADDRESS,"
        u"WEIGHT,TAHO_D1_PRESENT,TAHO_D2_PRESENT,DRIVER_CARD,TAHO_D1_WORK_STATE,TAHO_D1_REL_STATE,TACHO.CDDT.DR1,"
        u"TACHO.CWDT.DR1,TACHO.RTNB.DR1,TACHO.RCDT.DR1,TACHO.RDTCS.DR1,TACHO.RDTCW.DR1,EXTERNAL ID\n"
        u"V-1,501,\"CB 2222, BB\",Actros,42.6977,23.3219,54,180.5,2025-01-01 01:00:00,2025-01-01T00:00:00Z,1,P0101,,"
        u"402113.5,-4.5,3,1,310,Georgi Ivanov,Petar,FM-Tco4,12500.25,\"Sofia, Tsarigradsko 1\",18000,1,0,"
        u"BG0000012345678,DRIVE,REST,4:30,31:15,0:45,1:10,2:20,3:30,X-9\n"_s;
    // The answer has no doubled quote and no repeated name, so one set of expectations serves both
    // sides.
    for (const auto& [side, list] : {std::pair{"server", serverReading(answer)}, std::pair{"application", applicationReading(answer)}}) {
        ASSERT_TRUE(list.namesVehicleId) << side;
        // The assertion guards rows[0] below; being fatal, it ends the whole test and not just
        // this side's turn.
        ASSERT_EQ(list.rows.size(), 1) << side;
        const AdvanceGpsVehicleFields& v = list.rows[0];
        EXPECT_EQ(v.vehicleId, u"V-1"_s) << side;
        EXPECT_EQ(v.dbid, u"501"_s) << side;
        EXPECT_EQ(v.regNumber, u"CB 2222, BB"_s) << side;
        EXPECT_EQ(v.model, u"Actros"_s) << side;
        // The comparison is exact, with no tolerance, so the cell's text has to become the nearest
        // double without further arithmetic on it.
        EXPECT_EQ(v.latitude, 42.6977) << side;
        EXPECT_EQ(v.longitude, 23.3219) << side;
        EXPECT_EQ(v.speed, 54.0) << side;
        EXPECT_EQ(v.direction, 180.5) << side;
        EXPECT_EQ(v.lastReport, u"2025-01-01 01:00:00"_s) << side;
        EXPECT_EQ(v.lastReportUtc, u"2025-01-01T00:00:00Z"_s) << side;
        EXPECT_EQ(v.obdVisibility, u"1"_s) << side;
        EXPECT_EQ(v.obdError3, u"P0101"_s) << side;
        // The column is there and its cell is empty, so an empty text is expected; an absent value
        // would fail.
        EXPECT_EQ(v.obdError7, u""_s) << side;
        EXPECT_EQ(v.odometer, 402113.5) << side;
        EXPECT_EQ(v.temperature1, -4.5) << side;
        EXPECT_EQ(v.temperature2, 3.0) << side;
        EXPECT_TRUE(v.ignition) << side;
        EXPECT_EQ(v.fuel, 310.0) << side;
        EXPECT_EQ(v.driver, u"Georgi Ivanov"_s) << side;
        EXPECT_EQ(v.driver2, u"Petar"_s) << side;
        EXPECT_EQ(v.deviceType, u"FM-Tco4"_s) << side;
        EXPECT_EQ(v.totalFuel, 12500.25) << side;
        EXPECT_EQ(v.address, u"Sofia, Tsarigradsko 1"_s) << side;
        EXPECT_EQ(v.weight, 18000.0) << side;
        EXPECT_TRUE(v.driver1CardPresent) << side;
        EXPECT_FALSE(v.driver2CardPresent) << side;
        EXPECT_EQ(v.driverCard, u"BG0000012345678"_s) << side;
        EXPECT_EQ(v.driver1WorkState, u"DRIVE"_s) << side;
        EXPECT_EQ(v.driver1RelState, u"REST"_s) << side;
        EXPECT_EQ(v.tachoCddt, u"4:30"_s) << side;
        EXPECT_EQ(v.tachoCwdt, u"31:15"_s) << side;
        EXPECT_EQ(v.tachoRtnb, u"0:45"_s) << side;
        EXPECT_EQ(v.tachoRcdt, u"1:10"_s) << side;
        EXPECT_EQ(v.tachoRdtcs, u"2:20"_s) << side;
        EXPECT_EQ(v.tachoRdtcw, u"3:30"_s) << side;
    }
}

TEST(AdvanceGpsVehicleList, CellsTheSidesReadAlikeAndWhereTheyDiffer)
{
    using T = std::optional<QString>;
    using N = std::optional<double>;
    // The optionals tell "no such cell or no usable number" from a value, while ignition is a
    // plain flag in which a missing cell and an unknown word both read false.
    struct Row {
        T id, plate, driver;
        N latitude, speed;
        bool ignition;
    };
    const struct {
        const char* name;
        QString answer;
        // This depends on the header alone: a header without rows gives true, and a table without
        // VEHICLE ID gives false although its row is still read. A refused login is told from an
        // empty fleet this way.
        bool namesVehicleId;
        QList<Row> server;
        // Where the application's reading differs from the server's; else the same.
        std::optional<QList<Row>> application;
    } cases[] = {
        {"the fake's short list", u"VEHICLE ID,REG NUMBER,LAT,LON\nV-1,CA1111AA,42.6977,23.3219\nV-2,\"CB 2222, BB\",43.2141,27.9147\n"_s,
            true, {{u"V-1"_s, u"CA1111AA"_s, {}, 42.6977, {}, false}, {u"V-2"_s, u"CB 2222, BB"_s, {}, 43.2141, {}, false}}, {}},
        {"a row ending before a column gives none, blank lines none at all",
            u"VEHICLE ID,SPEED,REG NUMBER\nV-3\n\n  \nV-4,7\n"_s, true,
            {{u"V-3"_s, {}, {}, {}, {}, false}, {u"V-4"_s, {}, {}, {}, 7.0, false}}, {}},
        {"cells around numbers and flags", u"VEHICLE ID,LAT,SPEED,IGNITION\nV-5, 1e2 ,abc,true\nV-6,inf,-0,1\n"_s, true,
            {{u"V-5"_s, {}, {}, 100.0, {}, false}, {u"V-6"_s, {}, {}, {}, -0.0, true}}, {}},
        {"empty cells are texts, not numbers", u"VEHICLE ID,REG NUMBER,LAT,DRIVER\n,,,\n"_s, true,
            {{u""_s, u""_s, u""_s, {}, {}, false}}, {}},
        {"a column named twice", u"VEHICLE ID,SPEED,SPEED,IGNITION,IGNITION\nV-7,5,6,1,0\nV-8,5\n"_s, true,
            {{u"V-7"_s, {}, {}, {}, 5.0, true}, {u"V-8"_s, {}, {}, {}, 5.0, false}},
            QList<Row>{{u"V-7"_s, {}, {}, {}, 6.0, false}, {u"V-8"_s, {}, {}, {}, 5.0, false}}},
        {"a doubled quote inside quotes", u"VEHICLE ID,DRIVER\nV-9,\"Ivan \"\"Vanko\"\" Petrov\"\n"_s, true,
            {{u"V-9"_s, {}, u"Ivan \"Vanko\" Petrov"_s, {}, {}, false}},
            QList<Row>{{u"V-9"_s, {}, u"Ivan Vanko Petrov"_s, {}, {}, false}}},
        {"a header alone", u"VEHICLE ID,REG NUMBER\n"_s, true, {}, {}},
        {"a refused login: one line of text", u"Invalid username or password"_s, false, {}, {}},
        {"a table without vehicle ids", u"REG NUMBER,LAT\nCA1,42\n"_s, false, {{{}, u"CA1"_s, {}, 42.0, {}, false}}, {}},
    };
    // A fatal assertion inside a lambda leaves just the lambda, so after a wrong row count the
    // test goes on with the other side and the next case. The count is checked first because the
    // loop indexes both lists.
    const auto expectRows = [](const AdvanceGpsVehicleList& read, const QList<Row>& want, const std::string& what) {
        ASSERT_EQ(read.rows.size(), want.size()) << what;
        for (qsizetype i = 0; i < want.size(); ++i) {
            const AdvanceGpsVehicleFields& row = read.rows[i];
            EXPECT_EQ(row.vehicleId, want[i].id) << what << " row " << i;
            EXPECT_EQ(row.regNumber, want[i].plate) << what << " row " << i;
            EXPECT_EQ(row.driver, want[i].driver) << what << " row " << i;
            // " 1e2 " is read as 100, while inf gives no number, as does an empty cell.
            EXPECT_EQ(row.latitude, want[i].latitude) << what << " row " << i;
            EXPECT_EQ(row.speed, want[i].speed) << what << " row " << i;
            // In the cases 1 gives true, and the word true gives false just as 0 does.
            EXPECT_EQ(row.ignition, want[i].ignition) << what << " row " << i;
        }
    };
    for (const auto& c : cases) {
        const AdvanceGpsVehicleList server = serverReading(c.answer);
        const AdvanceGpsVehicleList application = applicationReading(c.answer);
        EXPECT_EQ(server.namesVehicleId, c.namesVehicleId) << c.name;
        EXPECT_EQ(application.namesVehicleId, c.namesVehicleId) << c.name;
        expectRows(server, c.server, std::string(c.name) + " (server)");
        // In V-7's row 5,6,1,0 the server takes 5 and ignition on, the application 6 and ignition
        // off. V-8's row ends after its first speed, so the application takes that 5 too: the last
        // cell means the last one the row has.
        expectRows(application, c.application.value_or(c.server), std::string(c.name) + " (application)");
    }
}

} // namespace
} // namespace quorvane
