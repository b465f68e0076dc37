#pragma once

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QDate>
#include <QFrame>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class MaterialIconLabel;

// The expiry state of one document as a chip: an icon and "Valid for n days", "n days",
// "EXPIRED" or "No expiry date set", in the colours of that state.
class DocumentExpiryBadge : public QFrame {
    Q_OBJECT
public:
    DocumentExpiryBadge(const TruckDocument& document, QDate today, QWidget* parent = nullptr);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();
    DocumentExpirationStatus m_status;
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

// The documents of one vehicle: chips by expiry state with their counts, a search, the rows by
// urgency and, on a panel at least 860 px wide, the selected document's preview beside the list.
// Narrower, a tapped row opens the window-filling preview. What the rows' menus and the Add
// button ask for is the page's to do (the signals below). Expiry counts from the calendar day of
// the account's clock.
class TruckDocumentsPanel : public QWidget {
    Q_OBJECT
public:
    // The selection is the truck's selectedTruckDocumentIdProvider: it outlives the panel.
    TruckDocumentsPanel(ProviderContainer* account, QString truckId, QWidget* parent = nullptr);
    ~TruckDocumentsPanel() override;

    void showLoading();
    void showFailure();
    void setDocuments(QList<TruckDocument> documents);

    void setFilter(DocumentFilter filter);
    void setSearch(const QString& text);
    // Stores the selection; narrow, it also opens the window-filling preview.
    void tapRow(const QString& id);
    QStringList shownIds() const;
    std::optional<QString> selectedId() const { return m_selectedId; }
    bool isWide() const { return m_wide; }

signals:
    void addRequested();
    void editRequested(const QString& id);
    void removeRequested(const QString& id);
    void fullWindowPreviewRequested(const QString& id);
    void retryRequested();
    void openExternallyRequested(const TruckDocument& document);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    QWidget* rowFor(const TruckDocument& document, bool selected);
    // Without an account: no day, and so no expiry.
    QDate today() const;

    ProviderContainer* m_account;
    QString m_truckId;
    std::unique_ptr<ProviderSubscription> m_selectionSubscription;
    enum class State { loading, failed, loaded } m_state = State::loading;
    QList<TruckDocument> m_documents;
    DocumentFilter m_filter = DocumentFilter::all;
    QString m_search;
    std::optional<QString> m_storedSelection;
    std::optional<QString> m_selectedId;
    std::optional<TruckDocument> m_previewed;
    QStringList m_shown;
    bool m_wide = false;
    bool m_rebuildPending = false;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_searchField = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_messageHolder = nullptr;
    QWidget* m_listColumn = nullptr;
    QWidget* m_chipHolder = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_previewHolder = nullptr;
};

} // namespace quorvane
