#pragma once

// The Austroterm table import: the e-mail's pasted table (HTML or columns) read into one order an
// order number, the loading factory and day chosen for all of them, each order priced from the
// Austroterm tariff and shown as a card with its unloading stops; selected orders can be combined
// into one work order and split again.

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermImportOrders.h"
#endif

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AustrotermOrderImport;
class ProviderContainer;
class ProviderSubscription;

class AustrotermOrderImportDialog : public QDialog {
    Q_OBJECT
public:
    AustrotermOrderImportDialog(ProviderContainer& account, QDate today, AttachmentChooser chooser, QWidget* parent = nullptr);
    ~AustrotermOrderImportDialog() override;

    const QList<ImportedAustrotermOrder>& orders() const { return m_orders; }
    void readTable();
    // The picked PNG or JPEG screenshot read by the hosted model.
    void uploadScreenshot();
    void setFactory(std::optional<AustrotermOrigin> factory);
    void combineSelected();
    void splitOrder(int index);
    // Every selected unsaved order saved as a work order; each card shows its number or issue.
    void saveSelected();
    bool busy() const { return m_busy; }
    // Another sign-in empties the dialog for good.
    bool isLocked() const { return m_locked; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void present();
    void useRows(const QList<AustrotermSourceRow>& rows);
    void reprice();
    QWidget* makeCard(int index);

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    AttachmentChooser m_chooser;
    QPushButton* m_screenshot = nullptr;
    QDate m_loadingDate;
    std::optional<AustrotermOrigin> m_factory;
    QList<ImportedAustrotermOrder> m_orders;
    QList<AustrotermTariffMatch> m_matches;
    std::optional<TextPair> m_error;
    QLabel* m_intro = nullptr;
    QPlainTextEdit* m_paste = nullptr;
    QPushButton* m_read = nullptr;
    QComboBox* m_factoryBox = nullptr;
    QLabel* m_date = nullptr;
    QPushButton* m_combine = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    std::unique_ptr<AustrotermOrderImport> m_import;
    bool m_busy = false;
    bool m_locked = false;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
};

} // namespace quorvane
