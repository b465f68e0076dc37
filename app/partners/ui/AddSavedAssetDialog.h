#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QDialog>

#include <memory>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

enum class SavedAssetKind { driver, trailer, truck };

// "Add driver", "Add trailer", "Add truck": one asset for a carrier customer's saved list, picked
// from the company's own workers or fleet, or typed in as an outside one. Adding counts as one use.
class AddSavedAssetDialog : public QDialog {
    Q_OBJECT
public:
    AddSavedAssetDialog(ProviderContainer& account, SavedAssetKind kind, QString customerId, QWidget* parent = nullptr);
    ~AddSavedAssetDialog() override;

    void setExternal(bool external);
    // The own records offered, in the list's order, by id.
    QStringList candidateIds() const;
    QCoro::Task<void> save();

private:
    void rebuildBody();
    void rebuildPicker();
    QLineEdit* addInput(const char* objectName, const QString& label, const QString& hint);

    ProviderContainer& m_account;
    SavedAssetKind m_kind;
    QString m_customerId;
    bool m_external = false;
    bool m_saving = false;
    std::optional<QString> m_selectedId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QPushButton* m_ownButton;
    QPushButton* m_externalButton;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QComboBox* m_picker = nullptr;
    QLineEdit* m_first = nullptr;  // name or plate
    QLineEdit* m_second = nullptr; // phone or make
    QLineEdit* m_third = nullptr;  // model
    QComboBox* m_trailerType = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_add;
};

// Opens the dialog and waits; true after an asset was added.
QCoro::Task<bool> openAddSavedAssetDialog(QWidget* context, ProviderContainer& account, SavedAssetKind kind,
    QString customerId);

// The trailer types a saved trailer may carry (stored values), and the label of one.
const QStringList& trailerTypeValues();
TextPair trailerTypeLabel(const QString& value);

} // namespace quorvane
