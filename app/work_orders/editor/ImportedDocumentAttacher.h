#pragma once

// The document a work order was imported from becomes that work order's PDF right after its
// first save, once: stored once (a retry after a failed link only links again), bound for good to
// the first work order it was used for, and shared by saves that finish while an attempt runs.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ImportedDocumentAttacher {
public:
    // Stores the bytes for the work-order number; the stored address, or none.
    using Upload = std::function<QCoro::Task<std::optional<QString>>(QString tripNumber, QByteArray document)>;
    // Sets the work order's PDF address; the updated work order.
    using Link = std::function<QCoro::Task<Trip>(QString tripId, QString url)>;

    explicit ImportedDocumentAttacher(QByteArray document);

    // Whether this attacher was made for these bytes (and has not linked them yet).
    bool holds(const QByteArray& document) const;
    std::optional<QString> boundTripId() const;

    // The saved work order with the document as its PDF. Fails with "An imported document
    // belongs to one saved work order" for another work order than the first, "The imported
    // work-order document could not be uploaded" when storing gave no address, and "The imported
    // work-order document was not attached" when the link did not take (the address is kept).
    QCoro::Task<Trip> attachTo(Link link, Trip saved, Upload upload);

private:
    struct State;
    static QCoro::Task<Trip> uploadAndLink(std::shared_ptr<State> state, Link link, Trip saved, Upload upload);

    std::shared_ptr<State> m_state;
};

} // namespace quorvane
