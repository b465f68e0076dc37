#pragma once
// The documents panel of the editor's pricing step: for a saved work order its generated PDF and
// attached files with "Attach Documents"; for one not saved yet a note that documents come after
// the first save. It keeps no state: it follows the work order's attachment list.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct Trip;

struct WorkOrderDocumentsActions {
    std::function<void()> attachFiles;
    std::function<void(const QString& attachmentId)> deleteAttachment;
    // Opens a stored document's address; only web links reach it.
    std::function<void(const QString& url)> open;
};

class WorkOrderDocumentsSection : public QWidget {
public:
    // `trip`: the saved work order the editor holds, none for one not saved yet.
    WorkOrderDocumentsSection(ProviderContainer& account, std::optional<Trip> trip, WorkOrderDocumentsActions actions,
        QWidget* parent = nullptr);
    ~WorkOrderDocumentsSection() override;

private:
    void showEntries();

    ProviderContainer& m_account;
    std::unique_ptr<Trip> m_trip;
    WorkOrderDocumentsActions m_actions;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
};

} // namespace quorvane
