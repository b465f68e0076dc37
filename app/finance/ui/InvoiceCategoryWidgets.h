#pragma once

// The category of an invoice line: the field with its menu of the user's categories, and the
// "Edit Categories" dialog that adds and removes the user's own names.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SuggestionOverlay;

class InvoiceCategoryPicker : public QWidget {
    Q_OBJECT
public:
    InvoiceCategoryPicker(ProviderContainer& account, std::optional<QString> current, PaymentType paymentType,
        QWidget* parent = nullptr);
    ~InvoiceCategoryPicker() override;

    QLineEdit* input() const { return m_input; }
    bool isMenuShown() const;
    // The stored names the open menu lists, in its order (the "Edit..." entry aside).
    QList<QString> menuNames() const { return m_menuNames; }
    // A category of the menu, as a click on its row.
    void choose(const QString& storedName);
    void chooseEdit();

signals:
    // The value to store: the trimmed name, "Spedition" for transport on an incoming document.
    void picked(const QString& itemType);
    void editRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu();
    void hideMenu();

    ProviderContainer& m_account;
    std::optional<QString> m_current;
    PaymentType m_paymentType;
    QLineEdit* m_input;
    SuggestionOverlay* m_overlay = nullptr;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QList<QString> m_menuNames;
};

// "Edit Categories": the entry with Add, the list of the user's categories with Remove on each,
// Close. The dialog follows the account's category list; a failed write leaves the entry and the
// list as they were and goes to the error reporting.
QDialog* openInvoiceCategoriesDialog(QWidget* context, ProviderContainer& account);

} // namespace quorvane
