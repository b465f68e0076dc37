#pragma once
// The documents panel of the editor's pricing step: for a saved work order its generated PDF and
// attached files (the shared attachments panel) with "Attach Documents"; for one not saved yet a
// note that documents come after the first save.
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class ProviderContainer;
class SystemOpener;
struct Trip;

struct WorkOrderDocumentsActions {
    std::function<void()> attachFiles;
    std::function<void(const QString& attachmentId)> deleteAttachment;
    // Opens a stored document's address; only web links reach it. Used when there is no opener.
    std::function<void(const QString& url)> open;
    // Opens stored files through the checked document path.
    SystemOpener* opener = nullptr;
};

// "Attach Documents" under a saved work order's documents: it knows the work order it attaches to
// and hands the press to the editor's attach flow.
class AttachDocumentsButton : public QPushButton {
public:
    AttachDocumentsButton(QString tripId, QString tripNumber, std::function<void()> attach, QWidget* parent = nullptr);
    const QString& tripId() const { return m_tripId; }
    const QString& tripNumber() const { return m_tripNumber; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_tripId;
    QString m_tripNumber;
};

class WorkOrderDocumentsSection : public QWidget {
public:
    // `trip`: the saved work order the editor holds, none for one not saved yet.
    WorkOrderDocumentsSection(ProviderContainer& account, std::optional<Trip> trip, WorkOrderDocumentsActions actions,
        QWidget* parent = nullptr);
    ~WorkOrderDocumentsSection() override;
};

} // namespace quorvane
