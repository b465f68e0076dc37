#pragma once

// The invoicing screen's Add control: a rounded "Add" button with a small drop-down arrow whose
// press opens a menu of the documents that can be started from here. Only the entries the screen
// can open are offered.

#include <QList>
#include <QToolButton>

#include <functional>

namespace quorvane {

enum class NewFinanceDocumentAction { invoice, note, bulkInvoiceImport, eurowagImport };

class FinanceDocumentAddMenu : public QToolButton {
    Q_OBJECT
public:
    // `chosen` hears the entry picked; dismissing the menu tells nothing.
    FinanceDocumentAddMenu(QList<NewFinanceDocumentAction> offered, std::function<void(NewFinanceDocumentAction)> chosen,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTexts();
};

} // namespace quorvane
