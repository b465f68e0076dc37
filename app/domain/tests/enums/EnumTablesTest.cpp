// The stored values, labels, fixed fields, reading rules and orders that other code and the
// backend rely on.

#include "AllEnums.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane::enum_tests {
namespace {

// Pins the enumeration tables to literal texts, numbers and orders, so that an edit of a pinned
// entry shows up as a failing test. Small case records carry a name for the failure message beside
// the actual and the expected value; template helpers fill many of them from the enumeration
// functions, and plain loops compare them afterwards. storedCases() is shared by two tests: one
// checks its values, the other uses its names as the list of permitted differences between stored
// value and member name. The remaining tests cover text forms, labels, fixed fields, lenient
// reading and member order.
struct TextCase {
    QString what;
    QString actual;
    QString expected;
};

// Builds a case from the member itself, with its text form as the name of the case. That name is
// also the key that DifferFromTheNameOnlyWhereListed looks up, so it has to stay the
// enumTextForm() result.
template <DomainEnum E>
TextCase stored(E value, const char* expected)
{
    return {enumTextForm(value), storedValue(value), QString::fromUtf8(expected)};
}

// Compares as std::string so that a failure prints the text itself, and uses EXPECT so that one
// wrong entry does not hide the later ones.
void expectAll(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected.toStdString()) << c.what.toStdString();
}

// Every stored value that differs from the member name, plus the plain ones the backend
// columns are documented with.
const std::vector<TextCase>& storedCases()
{
    // Built once and held for both tests. Where name and stored value differ, the entry does two
    // jobs: HomeTotal.workOrders is expected to be stored as "trips" and is at the same time
    // allowed to differ. An entry such as InvoicePaymentMethod.cash, equal in both, only pins its
    // value.
    static const std::vector<TextCase> cases{
        stored(HomeRecordType::invoice, "invoice"),
        stored(HomeRecordType::creditNote, "credit_note"),
        stored(HomeRecordType::debitNote, "debit_note"),
        stored(HomeRecordType::workOrder, "work_order"),
        stored(HomeQueueCategory::missingPaperwork, "missing_paperwork"),
        stored(HomeTotal::workOrders, "trips"),
        stored(HomeTotal::customers, "customers"),
        stored(InvoicePaymentMethod::bankTransfer, "bank_transfer"),
        stored(InvoicePaymentMethod::cash, "cash"),
        stored(RecurringInvoiceRunStatus::deliveryUnknown, "delivery_unknown"),
        stored(RecurringInvoiceRunStatus::pending, "pending"),
        stored(TripStatusEnum::inProgress, "in_progress"),
        stored(TripStatusEnum::cancelled, "cancelled"),
        stored(TripAttachmentSource::driverApp, "driver_app"),
        stored(GoodsType::looseCargo, "loose_cargo"),
        stored(GoodsType::bigBags, "big_bags"),
        stored(GoodsType::dangerousGoods, "dangerous_goods"),
        stored(GoodsSubType::euroPallet, "euro_pallet"),
        stored(GoodsSubType::industrialPallet, "industrial_pallet"),
        stored(GoodsSubType::halfPallet, "half_pallet"),
        stored(GoodsSubType::blockPallet, "block_pallet"),
        stored(GoodsSubType::customPallet, "custom_pallet"),
        stored(GoodsSubType::boxesCrates, "boxes_crates"),
        stored(GoodsSubType::standardBigBag, "standard_big_bag"),
        stored(GoodsSubType::bulkBigBag, "bulk_big_bag"),
        stored(GoodsSubType::flammableLiquids, "flammable_liquids"),
        stored(GoodsSubType::otherGoods, "other"),
        stored(TruckDocumentType::technicalInspection, "technical_inspection"),
        stored(MaintenanceType::oilChange, "oil_change"),
        stored(MaintenanceType::tireRotation, "tire_rotation"),
        stored(MaintenanceType::brakeInspection, "brake_inspection"),
        stored(MaintenanceType::airFilter, "air_filter"),
        stored(MaintenanceType::fuelFilter, "fuel_filter"),
        stored(MaintenanceType::transmissionService, "transmission_service"),
        stored(MaintenanceType::coolantFlush, "coolant_flush"),
        stored(MaintenanceType::fullService, "full_service"),
        stored(VehicleMaintenanceHistorySource::maintenanceRecord, "maintenance_record"),
        stored(VehicleMaintenanceHistorySource::expenseInvoice, "expense_invoice"),
        stored(FleetAvailability::inWorkshop, "in_workshop"),
        stored(FleetAvailability::outOfService, "out_of_service"),
        stored(GpsEtaPredictionStatus::onTime, "on_time"),
        stored(GpsEtaPredictionStatus::atRisk, "at_risk"),
        stored(GpsEtaPredictionStatus::noDeadline, "no_deadline"),
        stored(ShareExpirationType::workOrder, "work_order"),
        stored(SharedTrackingPreset::locationEta, "location_eta"),
        stored(SharedTrackingPreset::deliveryDetails, "delivery_details"),
        stored(SharedTrackingDocumentAudienceMode::allShared, "all_shared"),
        stored(BonusType::onTimeDelivery, "on_time_delivery"),
        stored(BonusType::earlyDelivery, "early_delivery"),
        stored(BonusType::extraTrip, "extra_trip"),
        stored(BonusType::manual, "manual"),
        stored(CompanyRole::owner, "owner"),
        stored(EmissionClass::euro1, "euro1"),
        stored(AxleCount::two, "two"),
        stored(GpsProvider::rangeGps, "rangeGps"),
        stored(WorkerDocumentType::drivingLicense, "drivingLicense"),
        stored(VehicleTypeEnum::trailer, "trailer"),
        stored(DateRangePreset::last30Days, "last30Days"),
        stored(AuditFieldResultKind::private_, "private"),
    };
    return cases;
}

TEST(EnumStoredValues, MatchTheBackendTexts)
{
    expectAll(storedCases());
}

// A stored value that differs from its name by accident (a stray or misplaced override) would
// break reading existing rows; every deliberate one is in the table above.
TEST(EnumStoredValues, DifferFromTheNameOnlyWhereListed)
{
    // Type and member together form the key, since the same member name occurs in several
    // enumerations, such as inProgress in TripStatusEnum and TripStatus.
    QSet<QString> listed;
    for (const TextCase& c : storedCases())
        listed.insert(c.what);
    // The lambda is instantiated for each type in AllEnums, so a member added to a listed
    // enumeration is examined without a change here.
    AllEnums::forEach([&]<typename E>() {
        for (const E value : enumValues<E>()) {
            // Checked in one direction only: a difference needs an entry, while an entry without a
            // difference is fine. A new member stored in snake_case therefore needs a row in
            // storedCases() too.
            if (storedValue(value) != enumName(value)) {
                EXPECT_TRUE(listed.contains(enumTextForm(value)))
                    << enumTextForm(value).toStdString();
            }
        }
    });
}

TEST(EnumTextForm, IsTypeDotMemberEvenForKeywordMembers)
{
    EXPECT_EQ(enumTextForm(RoutingProvider::ptv), u"RoutingProvider.ptv");
    // The trailing underscore of private_ exists only in the C++ identifier; the name, the text
    // form and the lookup by name all use "private".
    EXPECT_EQ(enumTextForm(AuditFieldResultKind::private_), u"AuditFieldResultKind.private");
    EXPECT_EQ(enumFromName<AuditFieldResultKind>(u"private"), AuditFieldResultKind::private_);
    EXPECT_EQ(enumTextForm(InvoiceCreationType::import), u"InvoiceCreationType.import");
}

// Keeps both languages in one record; the expected texts stay as raw pointers to string literals,
// which live for the whole program.
struct LabelCase {
    QString what;
    TextPair actual;
    const char* english;
    const char* bulgarian;
};

// Takes the label pair straight from the member's table row instead of asking enumLabel() once per
// language, so the language choice is left to PickTheCurrentLanguage.
template <DomainEnum E>
LabelCase label(E value, const char* english, const char* bulgarian)
{
    return {enumTextForm(value), enumMember(value).label, english, bulgarian};
}

void expectLabels(const std::vector<LabelCase>& cases)
{
    // Decoding as UTF-8 is what lets the Cyrillic literals compare correctly. An expected "" also
    // matches a null QString, because Qt treats null and empty strings as equal in comparisons.
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        EXPECT_EQ(c.actual.english(), QString::fromUtf8(c.english));
        EXPECT_EQ(c.actual.bulgarian(), QString::fromUtf8(c.bulgarian));
    }
}

TEST(EnumLabels, ShowTheFixedTexts)
{
    // A pair of empty texts states that the member has no label, as for
    // EurowagImportCategory::fuel; filling in a label later fails its row. Equal member names may
    // differ in wording: custom is "Персонализирано" for TripActivityType but "Други" for
    // TruckDocumentType.
    expectLabels({
        label(DateRange::currentDay, "current day", "днес"),
        label(DateRange::rangeFromCalendar, "range from calendar", "от календар"),
        label(InvoiceStatus::cancelled, "Cancelled", "Анулирана"),
        label(PaymentType::credit, "Credit", "Кредитна"),
        label(InvoicePaymentMethod::bankTransfer, "Bank transfer", "Банков превод"),
        label(InvoicePaymentMethod::other, "Other", "Друг"),
        label(InvoiceNumberingMode::monthly, "Monthly auto", "Месечно авто"),
        label(FinancialPdfCompanyField::taxIdentifier, "VAT or registration number",
              "ДДС номер или регистрационен номер"),
        label(FinanceDashboardCardVariant::list, "List", "Списък"),
        label(FinanceReportType::revenueExpenseStatement, "Invoice Revenue & Expense Statement",
              "Отчет за приходи и разходи по документи"),
        label(FinanceReportType::customerVendorTurnover, "Customer & Vendor Turnover",
              "Оборот по клиенти и доставчици"),
        label(EurowagImportCategory::fuel, "", ""),
        label(EurowagImportCategory::toll, "Road taxes", "Пътни такси"),
        label(EurowagImportCategory::other, "Other", "Друго"),
        label(BaumitSourceField::plant, "Plant (ЯМБОЛ or ЕЛИН ПЕЛИН)", "Завод (ЯМБОЛ или ЕЛИН ПЕЛИН)"),
        label(BaumitQuoteStatus::matched, "", ""),
        label(BaumitQuoteStatus::unknownOrigin, "The loading address does not identify Yambol or Elin Pelin.",
              "Адресът на товарене не определя еднозначно Ямбол или Елин Пелин."),
        label(TripStatusEnum::inProgress, "In Progress", "В ход"),
        label(TripStatusEnum::cancelled, "Cancelled", "Отменена"),
        label(TripStatus::inProgress, "In Progress", "В ход"),
        label(TripActivityType::custom, "Custom", "Персонализирано"),
        label(ActivityType::custom, "Select Activity Type", "Изберете тип дейност"),
        label(ActivityType::midpoint, "Midpoint", "Междинна точка"),
        label(ActivityTimeType::none, "No Time", "Без час"),
        label(TemplateCategory::oversized, "Oversized / heavy cargo", "Извънгабаритен / тежък товар"),
        label(TripActualDistanceStatus::available, "", ""),
        label(TripActualDistanceStatus::missingGpsData, "No GPS data", "Няма GPS данни"),
        label(TransportReportType::truckWorkOrderLedger, "Truck Work Order Income & Cost Ledger",
              "Дневник за приходи и разходи по работни поръчки"),
        label(RoutingMode::cheapest, "Cheapest Route", "Най-евтин маршрут"),
        label(TruckRouteProgressStage::findingTruckApproach, "Finding a truck approach",
              "Търсене на достъп за камион"),
        label(GpsRoutePlannerError::unresolvedStops, "Select an address or valid coordinates for every stop.",
              "Изберете адрес или валидни координати за всяка спирка."),
        label(TruckDocumentType::technicalInspection, "Technical Inspection", "Талон"),
        label(TruckDocumentType::custom, "Custom", "Други"),
        label(VehicleServiceSystem::tyres, "Tyres & wheels", "Гуми и колела"),
        label(FleetCostGroup::fixed, "Allocated fixed costs", "Разпределени постоянни разходи"),
        label(WorkerDocumentType::custom, "Custom", "Друг"),
        label(TachoActivityType::driving, "Drive", "Шофиране"),
        label(TachoActivityType::availability, "Available", "На разположение"),
        label(SettingsDestinationGroup::governance, "Governance", "Контрол"),
        // English-only texts are fields of their own, never half a label.
        label(MaintenanceType::oilChange, "", ""),
        label(PricingType::rateBased, "", ""),
    });
}

TEST(EnumLabels, PickTheCurrentLanguage)
{
    EXPECT_EQ(enumLabel(InvoiceStatus::paid, Language::english), u"Paid");
    EXPECT_EQ(enumLabel(InvoiceStatus::paid, Language::bulgarian), u"Платена");
}

TEST(EnumFixedFields, CarryTheirTexts)
{
    // Some rows look alike but must stay apart. RoutingMode::fastest and cheapest share the code
    // "FAST", so a code cannot be turned back into one mode. TunnelRestrictionCode::none has an
    // empty code but a visible label. The list label of TruckDocumentType::custom is "Друг", while
    // its ordinary label is "Други". The English slot hint has a hyphen between the times and the
    // Bulgarian one an en dash, and the comparison is exact.
    expectAll({
        {"code fastest", routingModeCode(RoutingMode::fastest), "FAST"},
        {"code costEfficient", routingModeCode(RoutingMode::costEfficient), "MONETARY"},
        {"code cheapest", routingModeCode(RoutingMode::cheapest), "FAST"},
        {"code shortest", routingModeCode(RoutingMode::shortest), "SHORTEST"},
        {"description cheapest", routingModeDescription(RoutingMode::cheapest),
         "💸 Calculates the cheapest route by avoiding toll roads and highways"},
        {"code euro1", emissionClassCode(EmissionClass::euro1), "EURO_1"},
        {"code euro6", emissionClassCode(EmissionClass::euro6), "EURO_6"},
        {"tunnel none", tunnelRestrictionCodeText(TunnelRestrictionCode::none), ""},
        {"tunnel e", tunnelRestrictionCodeText(TunnelRestrictionCode::e), "E"},
        {"tunnel none label", tunnelRestrictionEnglishLabel(TunnelRestrictionCode::none),
         "No Restriction"},
        {"tunnel c label", tunnelRestrictionEnglishLabel(TunnelRestrictionCode::c),
         "Category C - Tunnel closed for goods in B plus those that may cause very large explosions "
         "or release toxic substances"},
        {"lez frCritAir0", lowEmissionZoneApprovalCode(LowEmissionZoneApproval::frCritAir0),
         "FR_CRIT_AIR_0"},
        {"lez frCritAir0 label",
         lowEmissionZoneApprovalEnglishLabel(LowEmissionZoneApproval::frCritAir0),
         "France - Crit'Air 0 (Electric/Hydrogen)"},
        {"lez atEuroClean", lowEmissionZoneApprovalCode(LowEmissionZoneApproval::atEuroClean),
         "AT_EURO_CLEAN"},
        {"gps rangeGps", gpsProviderDisplayName(GpsProvider::rangeGps), "RangeGPS"},
        {"gps advanceGps", gpsProviderDisplayName(GpsProvider::advanceGps), "AdvanceGPS"},
        {"radius km25", radiusPresetEnglishLabel(RadiusPreset::km25), "25 km"},
        {"maintenance label", maintenanceTypeEnglishLabel(MaintenanceType::fullService),
         "Full Service"},
        {"hint slot en", activityTimeTypeHint(ActivityTimeType::slot).english(),
         "(e.g., 12:00-15:00)"},
        {"hint slot bg", activityTimeTypeHint(ActivityTimeType::slot).bulgarian(),
         "(напр. 12:00–15:00)"},
        {"hint none bg", activityTimeTypeHint(ActivityTimeType::none).bulgarian(),
         "Само дата, без конкретен час"},
        {"list label custom", truckDocumentListLabel(TruckDocumentType::custom).bulgarian(), "Друг"},
        {"list label insurance", truckDocumentListLabel(TruckDocumentType::insurance).bulgarian(),
         "Застраховка"},
    });
}

TEST(EnumFixedFields, CarryTheirNumbers)
{
    EXPECT_EQ(axleCountNumber(AxleCount::two), 2);
    EXPECT_EQ(axleCountNumber(AxleCount::five), 5);
    // The preset names count kilometres while the function returns metres, so km25 gives 25 * 1000
    // = 25000.
    EXPECT_EQ(radiusPresetMetres(RadiusPreset::km1), 1000);
    EXPECT_EQ(radiusPresetMetres(RadiusPreset::km25), 25000);

    // One expected default, distance in kilometres and time in days; the loop below checks a
    // sample of the maintenance types, not all of them.
    struct Interval {
        MaintenanceType type;
        int km;
        int days;
    };
    // Both numbers are compared per type, since types can share one and differ in the other:
    // service and oilChange both have 180 days but 25000 and 15000 km.
    for (const Interval& i : {Interval{MaintenanceType::service, 25000, 180},
                              Interval{MaintenanceType::oilChange, 15000, 180},
                              Interval{MaintenanceType::airFilter, 30000, 365},
                              Interval{MaintenanceType::coolantFlush, 60000, 730},
                              Interval{MaintenanceType::custom, 10000, 90}}) {
        SCOPED_TRACE(enumName(i.type).toStdString());
        EXPECT_EQ(maintenanceTypeDefaults(i.type).intervalKm, i.km);
        EXPECT_EQ(maintenanceTypeDefaults(i.type).intervalDays, i.days);
    }
}

// The expected text is a member name, not a stored value: "in_progress" is what is stored,
// "inProgress" is what a case names.
struct ReadCase {
    const char* text;
    const char* expected;
};

TEST(TripStatusEnumReading, IsLenientAndFallsBackToActive)
{
    // Letter case is ignored, and one underscore, blank or hyphen between the two words is
    // accepted as well as none. Two separators, as in "in__progress", or a leading blank, as in "
    // draft", are not cleaned up and give active. Both spellings of cancelled are read.
    for (const ReadCase& c : {
             ReadCase{"in_progress", "inProgress"}, {"in progress", "inProgress"},
             {"In Progress", "inProgress"}, {"in-progress", "inProgress"},
             {"INPROGRESS", "inProgress"}, {"inprogress", "inProgress"},
             {"IN-PROGRESS", "inProgress"}, {"canceled", "cancelled"}, {"Cancelled", "cancelled"},
             {"DRAFT", "draft"}, {"completed", "completed"}, {"active", "active"},
             {"", "active"}, {"unknown", "active"}, {"in__progress", "active"},
             {" draft", "active"}, {"inProgress", "inProgress"},
         }) {
        // The result is a member even for unrecognised text, with active standing in, so a caller
        // cannot tell "unknown" from "active" by the result.
        EXPECT_EQ(enumName(EnumReader<TripStatusEnum>::read(QString::fromUtf8(c.text))), c.expected)
            << '"' << c.text << '"';
    }
}

TEST(TripStatusReading, IgnoresLetterCaseOnlyAndFallsBackToActive)
{
    // Stricter than the reader above: an underscore, a single blank or no separator is accepted,
    // but "in-progress" reads as active here and as inProgress there. Swapping one reader for the
    // other changes the status such a row gets.
    for (const ReadCase& c : {
             ReadCase{"in_progress", "inProgress"}, {"inprogress", "inProgress"},
             {"In Progress", "inProgress"}, {"IN_PROGRESS", "inProgress"},
             {"Canceled", "cancelled"}, {"cancelled", "cancelled"}, {"Draft", "draft"},
             {"COMPLETED", "completed"}, {"in-progress", "active"}, {"in  progress", "active"},
             {"", "active"}, {"paused", "active"},
         }) {
        EXPECT_EQ(enumName(EnumReader<TripStatus>::read(QString::fromUtf8(c.text))), c.expected)
            << '"' << c.text << '"';
    }
}

TEST(LenientReading, ReadsBackEveryStoredValue)
{
    // Because unknown text quietly becomes active, a stored value the reader does not know would
    // lose its status without any error; the loop catches that for the other members. For active
    // itself the fallback would give the same result.
    for (const TripStatusEnum value : enumValues<TripStatusEnum>())
        EXPECT_EQ(EnumReader<TripStatusEnum>::read(storedValue(value)), value) << enumName(value).toStdString();
    for (const TripStatus value : enumValues<TripStatus>())
        EXPECT_EQ(EnumReader<TripStatus>::read(storedValue(value)), value) << enumName(value).toStdString();
}

template <DomainEnum E>
QStringList namesInOrder()
{
    QStringList names;
    for (const E value : enumValues<E>())
        names << enumName(value);
    return names;
}

struct OrderCase {
    QString type;
    QStringList actual;
    QStringList expected;
};

template <DomainEnum E>
OrderCase order(QStringList expected)
{
    // A string_view need not end in a zero byte, so its length is passed on explicitly.
    const std::string_view t = EnumSpec<E>::typeName;
    return {QString::fromUtf8(t.data(), qsizetype(t.size())), namesInOrder<E>(), std::move(expected)};
}

// Orders that code depends on: pickers, indexes into parallel tables, sorting by rank.
TEST(EnumOrder, IsTheDocumentedOne)
{
    // Each list has to name every member, so adding, removing or moving one fails until the list
    // is updated here, which is the moment to look at the code that relies on positions.
    // MaintenanceAlertLevel runs from normal up to overdue, so a comparison by rank depends on its
    // order.
    const std::vector<OrderCase> cases{
        order<DateRangePreset>({"allTime", "yearToDate", "lastYear", "currentMonth", "lastMonth",
                                "currentWeek", "lastWeek", "last30Days", "last90Days", "custom"}),
        order<TripSortOption>({"newestFirst", "oldestFirst", "modifiedNewestFirst",
                               "modifiedOldestFirst", "issueDateNewestFirst", "issueDateOldestFirst",
                               "dueDateNewestFirst", "dueDateOldestFirst", "highestRevenue",
                               "lowestRevenue", "longestDistance", "shortestDistance",
                               "longestDuration", "shortestDuration", "tripNumberAsc",
                               "tripNumberDesc", "statusPriority"}),
        order<MaintenanceAlertLevel>({"normal", "upcoming", "due", "overdue"}),
        order<GpsProvider>({"rangeGps", "advanceGps", "eurowag"}),
        order<RoutingProvider>({"ptv", "tomtom", "hybrid"}),
        order<BaumitQuoteStatus>({"matched", "missingRate", "unmatched", "ambiguous",
                                  "unknownOrigin", "missingStops"}),
        order<FinanceDashboardCardId>({"revenueExpenses", "invoiceStatus", "financeTypes",
                                       "paymentCalendar", "expenseBreakdown", "topCustomers",
                                       "fuelExpenditureByTruck", "uninvoicedTripAging"}),
        order<EurowagImportCategory>({"fuel", "adBlue", "toll", "other"}),
        order<WorkerDocumentType>({"drivingLicense", "idDocument", "medicalCertificate",
                                   "workPermit", "custom"}),
        order<PayrollStatus>({"draft", "approved", "paid"}),
        order<TripStatusEnum>({"draft", "active", "inProgress", "completed", "cancelled"}),
        order<DrivingAllowanceMetricGroup>({"drivingLimits", "workSummary", "shiftWindow",
                                            "optionalTimes", "legalCounters", "other"}),
    };
    // Joining with a blank loses nothing, as member names contain none, and prints each order as
    // one line.
    for (const OrderCase& c : cases)
        EXPECT_EQ(c.actual.join(u' ').toStdString(), c.expected.join(u' ').toStdString())
            << c.type.toStdString();
}

// A row status becomes a note status by position.
TEST(EnumOrder, InvoiceAndNoteStatusesLineUp)
{
    // Only equal names at equal positions make an index taken from one enumeration valid in the
    // other. With the TripStatusEnum order above, inProgress is index 2 in both trip enumerations;
    // inserting a member before it in just one would turn it and the later statuses into their
    // neighbours.
    EXPECT_EQ(namesInOrder<InvoiceStatus>(), namesInOrder<DocumentStatus>());
    EXPECT_EQ(namesInOrder<TripStatus>(), namesInOrder<TripStatusEnum>());
}

} // namespace
} // namespace quorvane::enum_tests
