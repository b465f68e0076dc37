#pragma once

// The incomplete-details question on a screen that stays shown (or as long as `shown` says):
// answered at once with `answer`, the questions and messages kept; no way to the company settings.

#include "finance/logic/CompanyDetailsCheck.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace quorvane::testing {

class AnsweringCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    explicit AnsweringCompanyDetailsCheck(
        std::optional<CompanyDetailsDialogChoice> answer = CompanyDetailsDialogChoice::generate,
        std::function<bool()> shown = {})
        : answer(answer), m_shown(std::move(shown))
    {
    }

    bool mounted() override { return !m_shown || m_shown(); }
    quint64 sessionGeneration() override { return 1; }
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails>) override
    {
        ++dialogs;
        const std::optional<CompanyDetailsDialogChoice> given = answer;
        co_return given;
    }
    QCoro::Task<bool> openCompanySettings() override { co_return false; }
    void showMessage(QString message) override { messages.append(message); }
    Language language() override { return Language::english; }

    std::optional<CompanyDetailsDialogChoice> answer;
    int dialogs = 0;
    QStringList messages;

private:
    std::function<bool()> m_shown;
};

} // namespace quorvane::testing
