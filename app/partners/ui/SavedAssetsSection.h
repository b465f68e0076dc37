#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "partners/ui/AddSavedAssetDialog.h"
#endif

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// One saved row as a section shows it.
struct SavedAssetRowData {
    QString id;
    QString title;
    QString subtitle;
    bool isDefault = false;
    bool linked = false;
    std::optional<CustomerTruck> truck; // a saved truck, for its connections
};

// "Saved Trucks", "Saved Trailers" or "Saved Drivers" of a carrier customer: the rows most used
// first (four until expanded), the default and fleet marks, and add, set-as-default and remove.
class SavedAssetsSection : public QFrame {
    Q_OBJECT
public:
    using OpenTruckAssignment = std::function<void(QWidget* context, const CustomerTruck& truck)>;

    SavedAssetsSection(ProviderContainer& account, SavedAssetKind kind, QString customerId,
        OpenTruckAssignment openTruckAssignment = {}, QWidget* parent = nullptr);
    ~SavedAssetsSection() override;

    const QList<SavedAssetRowData>& rows() const { return m_rows; }
    bool isExpanded() const { return m_expanded; }
    // Ends of the section's actions, for whoever waits on them.
    int finishedActions() const { return m_finishedActions; }

    void setAsDefault(const QString& id);
    void remove(const SavedAssetRowData& row);
    void add();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void reload();
    // Awaits a default change or removal, then reloads the lists.
    QCoro::Task<void> applyChange(QCoro::Task<void> change);
    QWidget* rowWidget(const SavedAssetRowData& row);

    ProviderContainer& m_account;
    SavedAssetKind m_kind;
    QString m_customerId;
    OpenTruckAssignment m_openTruckAssignment;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QList<SavedAssetRowData> m_rows;
    bool m_expanded = false;
    int m_finishedActions = 0;
    QLabel* m_title;
    QToolButton* m_add = nullptr;
    // The brightness of the theme the section was last drawn in.
    std::optional<bool> m_drawnDark;
    QVBoxLayout* m_body;
};

// The subtitle of a saved row in the current language; exposed for its table test.
QString savedDriverSubtitle(const CustomerDriver& driver, bool english);
QString savedTrailerSubtitle(const CustomerTrailer& trailer, bool english);
QString savedTruckSubtitle(const CustomerTruck& truck, bool english);

} // namespace quorvane
