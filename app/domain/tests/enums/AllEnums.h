/*
 * Names the domain enumerations as compile-time type lists, so that a generic test can run the
 * same check on each one without naming it. The lists hold types and no values; a test walks one
 * by handing forEach a callable. AllEnums is derived from the office and transport lists, so an
 * enumeration is added to one of those two and appears in the joined list by itself. Since the
 * enumerations are named here directly, one that is renamed or removed elsewhere stops this header
 * from compiling until its entry is changed too.
 */
#pragma once

#include "domain/catalogue/Enums.h"

namespace quorvane::enum_tests {

// An empty struct that carries its enumerations as template arguments, so it costs nothing to
// create and can be passed by value just for its type. The callable given to forEach needs a call
// operator that is a template taking the enumeration explicitly and no arguments, such as a lambda
// written []<typename E>() { ... }. The fold over the comma runs the calls from left to right on
// the same object, so the callable can gather results as it goes. Return values are dropped, and
// an empty list makes no call.
template <typename... E>
struct EnumList {
    // Calls f.template operator()<E>() for each enumeration, in list order.
    template <typename F>
    static void forEach(F&& f)
    {
        (f.template operator()<E>(), ...);
    }
};

// Every domain enumeration, in two lists whose facts the generic tests read in two files (reading
// them all in one took that file too long to compile): the office side (start-up, accounts, home,
// finance, tariffs, workers) and the transport side (work orders, routing, fleet, GPS, tachograph,
// scans). The generic tests run over both, and a test checks that no enumeration declared in
// core/enums is missing from them.
using OfficeEnums = EnumList<
    // StartupEnums.h
    AppUpdatePhase, AppUpdateFailure, AppConnectionStatus, ConnectionProbeResult, ErpPushStatus,
    NotificationDestinationKind, ErrorSeverity, MobileNavDestination, UnsavedChangesDecision,
    DateRangePreset, DateRange,
    // AuthEnums.h
    AuthOperation, AuthErrorCategory, AuthRecoveryIntentStatus, PasswordRecoveryStatus,
    PasswordRecoveryErrorCategory, CompanyRole, ProfileSection, SettingsSavePhase,
    AuditFieldResultKind, SettingsDestinationGroup,
    // HomeEnums.h
    HomeRecordType, HomeQueueCategory, HomeTotal, HomeAction, DocumentUrgency,
    // FinanceEnums.h
    InvoiceStatus, DocumentStatus, PaymentType, InvoiceQuantityType, InvoicePaymentMethod,
    InvoiceAdjustmentKind, InvoiceNumberingMode, InvoiceViewMode, InvoiceCreationType,
    InvoiceMobileSortField, InvoiceAttachmentPaymentTermOverrideChoice,
    InvoiceEmailAttachmentSource, InvoiceOcrReviewIssueCode, RecurringInvoiceRunStatus, NoteType,
    CreditNoteCreationType, AttachmentType, FinancialDocumentType, FinanceDocumentTableType,
    FinancialPdfCompanyParty, FinancialPdfCompanyField, FinanceDashboardCardId,
    FinanceDashboardCardVariant, FinanceDashboardDrilldownKind, FinanceReportType,
    TruckFinanceEntryType, ReportLanguage, ReportMetricTone, ReportCellAlignment, OcrFailureReason,
    EurowagImportCategory, EurowagDocumentType,
    // TariffEnums.h
    AustrotermOrigin, BaumitPlant, BaumitSourceField, BaumitQuoteStatus,
    BaumitTariffImportIssueType, BaumitTariffImportAction, BaumitTariffSaveFailure,
    BaumitReportWarningKind, BaumitWorkOrderPricingStatus,
    // WorkerEnums.h
    WorkerDocumentType, PayrollStatus, BonusType, KilometerSource, PayrollKilometerSource,
    PayrollDistanceCoverage, AdvanceHistoryKind
>;

using TransportEnums = EnumList<
    // WorkOrderEnums.h
    TripStatusEnum, TripStatus, TripActivityType, ActivityType, TimeType, ActivityTimeType,
    ActivityAddressResolutionState, TripActivityTimeZoneSource, TripArrivalConfirmationSource,
    DriverDocumentRequirement, TripAttachmentSource, TripAttachmentType, GoodsType, GoodsSubType,
    WeightUnit, PricingType, TemplateCategory, TripSortOption, TripStatusFilter, TripInvoiceFilter,
    TripListSelectionMode, TripViewMode, TripOcrConfidence, TripOcrOrderMode,
    TripDetailPanelSection, TripActualDistanceStatus, TripInvoiceTarget, TripInvoiceSelectionIssue,
    TransportReportType, TransportRevenueSort, WorkOrderQuickEditSection, WorkOrderRoutingEngine,
    DispatchBoardGroupMode, OcrAddressCandidateSource, SafeAddressResolutionStatus,
    CompanyMatchSource, RouteComparisonFetchPolicy, RouteComparisonLayoutMode,
    PlannedRouteGeometrySource, CounterpartyRole, RoutePriceSuggestionKind,
    // RoutingEnums.h
    RoutingProvider, RoutingMode, TruckRouteAccessKind, TruckRouteProgressStage, FuelType,
    EmissionClass, AxleCount, TunnelRestrictionCode, LowEmissionZoneApproval,
    // FleetEnums.h
    VehicleTypeEnum, TruckDocumentType, TruckCostType,
    DocumentExpirationStatus, TruckDocumentPreviewKind, MaintenanceType, MaintenanceAlertLevel,
    VehicleMaintenanceHistorySource, VehicleServiceSystem, FleetAvailability, FleetAttentionKind,
    FleetCostGroup, FleetDashboardPreset, FleetOperation, FleetSection, FleetVehicleLayout,
    FleetVehicleFilter, FleetFullServiceFilter, FleetGpsLinkFilter, FleetAvailabilityFilter,
    FleetAssignmentFilter, FleetMobileSort, TruckDetailsTab, MobileTruckDetailsTab, FuelPriceType,
    MaintenanceStatus, DocumentFilter,
    // GpsEnums.h
    GpsProvider, GpsViewMode, GpsMobileWorkspace, FleetGpsLinkSource, GpsFleetMatchSuggestionType,
    GpsTelemetryFeatureStatus, GpsHistoryErrorType, GpsRoutePreviewStatus, GpsActiveOrderStage,
    GpsEtaPredictionStatus, GpsDeviationSampleResult, GpsRouteOriginMode, GpsRouteStopRole,
    GpsRoutePlannerError, GeofenceType, GeofenceStatusFilter, GeofenceWorkspaceTab, RadiusPreset,
    ShareExpirationType, SharedTrackingPreset, SharedTrackingDocumentAudienceMode,
    SharedTrackingRecipientEmailSource, DashboardHeaderDensity, GpsMapHeaderMode,
    InspectorMoreAction,
    // TachographEnums.h
    TachoActivityType, TachoAvailabilityStatus, TachoDataHealthStatus, TachoImportChange,
    TachoImportsLoadIssue, DrivingAllowanceMetricGroup,
    // ScanEnums.h
    CmrCropErrorCode
>;

// Declared without a body because it is used inside decltype, which needs the return type and
// never runs the call; a real call would fail to link. Deduction unpacks both arguments, so
// EnumList<A, B> and EnumList<C> give EnumList<A, B, C>. The order is kept, which puts the office
// enumerations before the transport ones. Duplicates are not removed: an enumeration named in both
// lists would be visited twice by forEach, so each belongs in one list.
template <typename... A, typename... B>
EnumList<A..., B...> joinedEnumLists(EnumList<A...>, EnumList<B...>);

using AllEnums = decltype(joinedEnumLists(OfficeEnums{}, TransportEnums{}));

} // namespace quorvane::enum_tests
