#pragma once

// A customer's table import: the introduction over the field the e-mail's table is pasted into,
// Read and Upload screenshot with the customer's own controls beside them, the error, the
// customer's lines, the scrolling order cards, then Close and Save. It does not close while it
// reads or saves, is drawn again in a new language or theme, and another sign-in empties and
// locks it or closes it, as the customer's profile says. The orders' flows are
// TariffOrderImportFlow's; the customer's import adds its controls and cards.

#ifndef Q_MOC_RUN
#include "tariffs/ui/TariffOrderImportProfile.h"
#endif

#include "core/runtime/TextPair.h"
#include "core/shell/AttachmentChooser.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
class ProviderContainer;
class ProviderSubscription;

class TariffOrderImportDialog : public QDialog {
    Q_OBJECT
public:
    ~TariffOrderImportDialog() override;

    bool busy() const { return m_busy; }
    // Another sign-in emptied the dialog for good.
    bool isLocked() const { return m_locked; }

    // The pasted table read into orders.
    virtual void readTable() = 0;
    // The picked PNG or JPEG screenshot read by the hosted model.
    virtual void uploadScreenshot() = 0;
    virtual void saveSelected() = 0;

    // Escape (and Close) do nothing while the dialog reads or saves.
    void reject() override;

protected:
    TariffOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, TariffOrderImportProfile profile,
        QWidget* parent);

    // Lays the dialog out and follows the account; the customer's import calls it once it is
    // built, then presents itself.
    void layOut();
    // The customer's controls after Read and Upload screenshot.
    virtual void addInputControls(QHBoxLayout* /*buttons*/) {}
    // The customer's lines between the error and the cards.
    virtual void addStatusLines(QVBoxLayout* /*layout*/) {}
    // What another sign-in that empties the import forgets.
    virtual void forgetOrders() {}

    // The frame's texts, then the customer's states, the error, and the cards drawn anew.
    void present();
    virtual void presentControls(const AppStrings& strings) = 0;
    virtual int orderCount() const = 0;
    virtual QWidget* makeCard(int index) = 0;
    // The cards are drawn again once the event that changed an order is over.
    void redrawSoon();
    // An icon button of a card's stop (a move or an edit) at the end of `row`, `tip` its tooltip
    // and accessible name.
    QToolButton* addStopButton(QBoxLayout* row, const QString& name, char16_t glyph, const TextPair& tip, bool enabled,
        QWidget* parent);

    // Whether what a finished read or save brings still belongs here: the import is not locked, or
    // (one that closes on another sign-in) still shown.
    bool stillForThisAccount() const;

    void changeEvent(QEvent* event) override;

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    AttachmentChooser m_chooser;
    const TariffOrderImportProfile m_profile;
    bool m_busy = false;
    bool m_locked = false;
    std::optional<TextPair> m_error;
    QLabel* m_intro = nullptr;
    QPlainTextEdit* m_paste = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_screenshot = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;

private:
    void addPasteArea(QVBoxLayout* layout);
    void addCardsArea(QVBoxLayout* layout);
    void addActions(QVBoxLayout* layout);
    void anotherSignIn();

    bool m_redrawQueued = false;
};

} // namespace quorvane
