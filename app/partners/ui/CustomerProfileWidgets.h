#pragma once

// One customer's read-only views: the avatar, the info cards, the profile sections that load
// their own data (contractors, addresses used), the details panel of the wide layout and the
// profile shown in bottom sheets.

#ifndef Q_MOC_RUN
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "partners/customers/CustomerProfileRules.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvane {

// The first letter of the name upper-cased ("?" for an empty name) in a circle of `size`, in the
// primary colour when `highlighted`, else muted.
QLabel* customerAvatar(const QString& name, int size, bool highlighted, QWidget* parent);

struct CustomerInfoItem {
    QString label;
    QString value;
    char16_t icon;
};

// A bordered card: the icon and title (elided) as header, a divider, then each item's icon with
// its small label above its value.
class CustomerInfoCard : public QFrame {
    Q_OBJECT
public:
    CustomerInfoCard(const QString& title, char16_t icon, const QList<CustomerInfoItem>& items,
                     QWidget* parent = nullptr);
};

// The frame that "Contractors" and "Addresses Used" share: a header, a divider and a body that
// follows the list's state (loading, failed, empty, rows), four rows until "+ N more" is clicked.
class CustomerProfileListSection : public QFrame {
    Q_OBJECT
public:
    bool isExpanded() const { return m_expanded; }
    // Flips between four rows and all of them, as the more/less control does.
    void toggleExpanded();

protected:
    CustomerProfileListSection(const char* objectName, char16_t icon, QWidget* parent);
    // Builds the body again from the current state of the section's list.
    void rebuild();
    virtual void retranslateHeader() = 0;
    // Loading (nothing to show yet), else an error text, else the rows (built lazily).
    virtual bool isLoading() const = 0;
    virtual std::optional<QString> errorText() const = 0;
    virtual QString emptyText() const = 0;
    virtual int rowCount() const = 0;
    virtual QWidget* buildRow(int index, QWidget* parent) = 0;
    void changeEvent(QEvent* event) override;

    QLabel* m_title;
    QWidget* m_header;

private:
    QVBoxLayout* m_body;
    bool m_expanded = false;
};

// "Customer Details" in a bottom sheet over the window with Delete and Edit at the bottom; each
// button closes the sheet before it calls back.
void showCustomerDetailsSheet(QWidget* context, const PageContext& services, const Customer& customer,
                              std::function<void()> onEdit, std::function<void()> onDelete);

} // namespace quorvane
