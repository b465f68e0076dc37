#pragma once

// The transport-order PDF ("Transport Work Order" / "Заявка за транспорт") of one work order: the
// two parties, title, driver and vehicles, one block per stop with its goods, the freight, the
// additional requirements and the signatures, an A4 flow with a footer on every page.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/workers/Worker.h"

#include <QByteArray>
#include <QImage>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PdfResources;
struct PdfFont;

struct WorkOrderPdfDocument {
    Trip trip;
    CompanyProfile companyProfile;
    std::optional<Customer> customer;
    std::optional<Worker> driver;
    std::optional<Truck> truck;
    PricingConfiguration pricing;
    std::optional<QString> issuerPhone;
    std::optional<QString> issuerName;
    std::optional<QString> signatureUrl;
    std::optional<QString> stampUrl;
    QString language = QStringLiteral("en");
};

// The pricing of a work order without one: rate based, all amounts 0, "EUR", not forwarded.
PricingConfiguration defaultWorkOrderPricing();

// The maker's address after "Generated with " in the footer.
inline constexpr char kWorkOrderPdfMaker[] = "quorvane.app";

struct WorkOrderPdfAssets {
    const PdfFont& regular;
    const PdfFont& bold;
    std::optional<QImage> logo;
    std::optional<QImage> signature;
    std::optional<QImage> stamp;
};

// Lays out and writes the document with fonts and pictures already loaded.
QByteArray renderWorkOrderPdfWith(const WorkOrderPdfDocument& document, const WorkOrderPdfAssets& assets);
// Loads the two fonts and three pictures together, then renders.
QCoro::Task<QByteArray> renderWorkOrderPdf(PdfResources& resources, WorkOrderPdfDocument document);

} // namespace quorvane
