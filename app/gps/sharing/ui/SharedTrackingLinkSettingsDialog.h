#pragma once

#ifndef Q_MOC_RUN
#include "gps/sharing/SharedTrackingLinkSettings.h"
#include "gps/sharing/ui/SharingOptionsPanel.h"
#endif

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// The "Link settings" dialog of an existing shared tracking link: what the customer sees, the
// audience's name, the documents it gets and the arrival and document alerts. Nothing is written
// before "Save"; a load or save that ends after the dialog closed, or after the account's links
// store was replaced, is dropped.
class SharedTrackingLinkSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The account's current links store; compared after every answer.
    using RepositoryOf = std::function<std::shared_ptr<SharedTrackingRepository>()>;

    SharedTrackingLinkSettingsDialog(SharedTrackingSession link, RepositoryOf repository, QWidget* parent = nullptr);
    ~SharedTrackingLinkSettingsDialog() override;

    const SharedTrackingLinkSettingsState& state() const { return m_state; }
    bool canSave() const { return m_state.canSave(); }
    // Set once a save succeeded (the dialog is then accepted).
    const std::optional<SharedTrackingLinkSettingsResult>& result() const { return m_result; }

    // Reads the link's document choices and the ids it shares ("Retry" does it again).
    void loadAudience();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void rebuild();
    void retranslate();
    void save();
    QWidget* presetFace(QWidget* parent);
    QWidget* audienceFace(QWidget* parent);
    SharingOptionsInputs panelInputs() const;

    SharedTrackingSession m_link;
    RepositoryOf m_repository;
    SharedTrackingLinkSettingsState m_state;
    std::optional<SharedTrackingLinkSettingsResult> m_result;
    bool m_firstFrameSeen = false;
    bool m_restyling = false;
    QLabel* m_heading = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_documentsOff = nullptr;
    QLabel* m_anyone = nullptr;
    QWidget* m_content = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_presets = nullptr;
    QWidget* m_audience = nullptr;
    QLabel* m_saveError = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_saveSpinner = nullptr;
};

// Opens the dialog for `link`; the saved link and its document ids, or none when it was cancelled
// or dismissed.
QCoro::Task<std::optional<SharedTrackingLinkSettingsResult>> showSharedTrackingLinkSettingsDialog(QWidget* context,
    SharedTrackingSession link, SharedTrackingLinkSettingsDialog::RepositoryOf repository);

} // namespace quorvane
