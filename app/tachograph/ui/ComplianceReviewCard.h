#pragma once

// The review of the tachograph compliance findings on the tachograph page: the company's open and
// reviewed findings, the one a notification opened, and the exception evidence. Owners and admins
// mark findings reviewed, document exceptions and accept or reject the evidence; other members
// only read.

#include "core/runtime/TextPair.h"
#include "tachograph/api/TachoComplianceFinding.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class BackendClient;
class ProviderContainer;
class RealtimeChannel;
class ProviderSubscription;

// What the exception dialog answers: one of the five exception types and a note, never blank.
struct ExceptionEvidenceEntry {
    QString exceptionType;
    QString note;
};

// The card's own title and explanation of a finding, by its rule code.
QString complianceRuleTitle(const QString& ruleCode, Language language);
QString complianceRuleExplanation(const TachoComplianceFinding& finding, Language language);

class DocumentExceptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocumentExceptionDialog(QWidget* parent = nullptr);
    ~DocumentExceptionDialog() override;

    // The entry once saved; nothing while open and after cancelling.
    std::optional<ExceptionEvidenceEntry> entry() const { return m_entry; }

private:
    void save();

    QComboBox* m_type = nullptr;
    QPlainTextEdit* m_note = nullptr;
    std::optional<ExceptionEvidenceEntry> m_entry;
};

class ComplianceReviewCard : public QFrame {
    Q_OBJECT
public:
    struct Dependencies {
        ProviderContainer* account = nullptr;
        bool compact = false;
        // The finding a notification opened, shown first.
        std::optional<QString> openedFindingId;
        // Runs after a review changed a finding (the driver hours count open findings).
        std::function<void()> findingsChanged;
    };

    explicit ComplianceReviewCard(Dependencies deps, QWidget* parent = nullptr);
    ~ComplianceReviewCard() override;

    // The loads, each on its own: findings, the opened finding, evidence.
    QCoro::Task<void> reload();
    // Compact shows fewer findings and evidence rows (the narrow page).
    void setCompact(bool compact);

    // The review actions as the buttons run them.
    QCoro::Task<void> markReviewed(TachoComplianceFinding finding);
    QCoro::Task<void> documentException(TachoComplianceFinding finding);
    QCoro::Task<void> reviewEvidence(QString evidenceId, bool accepted);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Load { loading, loaded, failed };
    QCoro::Task<void> loadFindings();
    void listenToFindings();
    QCoro::Task<void> loadOpened();
    QCoro::Task<void> loadEvidence();
    // Runs one review and then reloads (the findings with the evidence, or the evidence only) and
    // says how it went.
    QCoro::Task<void> review(std::function<QCoro::Task<>()> action, TextPair failed, TextPair done, bool findingChanged);
    void rebuild();
    void paintHeader();
    QWidget* findingRow(const TachoComplianceFinding& finding, bool canManage, QWidget* parent);
    QWidget* evidenceRow(const TachoExceptionEvidence& evidence, bool canManage, QWidget* parent);

    Dependencies m_deps;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    Load m_findingsLoad = Load::loading;
    // Each read is numbered when it starts; an answer shows unless a later-started read's answer
    // already shows, so a save's own reload is not held back by a realtime echo's read in flight.
    quint64 m_findingsGeneration = 0;
    quint64 m_findingsShown = 0;
    quint64 m_openedGeneration = 0;
    quint64 m_openedShown = 0;
    quint64 m_evidenceGeneration = 0;
    quint64 m_evidenceShown = 0;
    // The findings table's changes of the company, which read the findings again.
    RealtimeChannel* m_channel = nullptr;
    BackendClient* m_client = nullptr;
    QList<TachoComplianceFinding> m_findings;
    Load m_openedLoad = Load::loading;
    std::optional<TachoComplianceFinding> m_opened;
    Load m_evidenceLoad = Load::loading;
    QList<TachoExceptionEvidence> m_evidence;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
