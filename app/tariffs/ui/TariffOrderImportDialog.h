#pragma once

// The frame of a customer's table import: the introduction over the field the e-mail's table is
// pasted into, the customer's buttons and lines, the scrolling order cards, then Close and Save;
// it does not close while it reads or saves, and is drawn again in a new language or theme.

#include "core/shell/AttachmentChooser.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class TariffOrderImportDialog : public QDialog {
    Q_OBJECT
public:
    ~TariffOrderImportDialog() override;

    bool busy() const { return m_busy; }

    // Escape (and Close) do nothing while the dialog reads or saves.
    void reject() override;

protected:
    TariffOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser, QWidget* parent);

    // The introduction and the paste field (`pasteName`) at the top of `layout`.
    void addPasteArea(QVBoxLayout* layout, const QString& pasteName);
    // The scrolling column of the order cards (`cardsName`), taking the room left.
    void addCardsArea(QVBoxLayout* layout, const QString& cardsName);
    // The row of Close (or Cancel) and the default Save button at the bottom of `layout`.
    std::pair<QPushButton*, QPushButton*> addActions(QVBoxLayout* layout, const QString& closeName, const QString& saveName);
    virtual void present() = 0;
    // The cards are drawn again once the event that changed an order is over.
    void redrawSoon();

    void changeEvent(QEvent* event) override;

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    AttachmentChooser m_chooser;
    bool m_busy = false;
    QLabel* m_intro = nullptr;
    QPlainTextEdit* m_paste = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;

private:
    bool m_redrawQueued = false;
};

} // namespace quorvane
