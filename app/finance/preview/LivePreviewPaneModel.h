#pragma once

// The state of a live PDF preview pane and its refresh, for any request type: the invoice editor's
// and the debit-note editor's panes differ only in their request and generator. The shown PDF
// stays while the next one renders; an overtaken or late render changes nothing. Views follow
// `changed`.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "finance/preview/LivePreviewRenderer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PreviewPaneModel : public QObject {
    Q_OBJECT
public:
    enum class View { generating, error, empty, pdf };

    View view() const;
    const std::optional<QByteArray>& pdfBytes() const { return m_pdfBytes; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    // Set when new bytes arrived; the viewer redraws and clears it.
    bool pdfChanged() const { return m_pdfChanged; }
    void clearPdfChanged() { m_pdfChanged = false; }

signals:
    void changed();

protected:
    explicit PreviewPaneModel(QObject* parent) : QObject(parent) {}
    // Before a render: the generating view while no PDF is on show.
    void beginRender();
    // A current result: new bytes replace the shown PDF; none or identical bytes only end the
    // generating view, and an error shows only while there is no PDF.
    void applyResult(const LivePreviewResult& result);

    AsyncGuard m_guard;

private:
    std::optional<QByteArray> m_pdfBytes;
    bool m_pdfChanged = false;
    bool m_isGenerating = true;
    std::optional<QString> m_errorText;
};

template<typename K>
class LivePreviewPaneModel : public PreviewPaneModel {
public:
    using Generate = std::function<QCoro::Task<std::optional<QByteArray>>(K)>;
    using View = PreviewPaneModel::View;

    explicit LivePreviewPaneModel(Generate generate, QObject* parent = nullptr)
        : PreviewPaneModel(parent), m_generate(std::move(generate))
    {
    }
    ~LivePreviewPaneModel() override { m_renderer.dispose(); }

    const std::optional<K>& lastRequest() const { return m_lastRequest; }

    // Nothing when equal to the last request; else it becomes the last one and a refresh runs
    // after the current event (only when it is then still the last one).
    void schedulePreviewIfChanged(const K& request)
    {
        if (m_lastRequest && *m_lastRequest == request)
            return;
        m_lastRequest = request;
        const auto ticket = m_guard.ticket();
        // After the current event: a burst of rebuilds refreshes only the newest request.
        QTimer::singleShot(0, this, [this, ticket, request] {
            if (!ticket || !m_lastRequest || !(*m_lastRequest == request))
                return;
            startOwnedTask(this, QStringLiteral("previewRefresh"), [this, request] { return refreshPdfLivePreview(request); });
        });
    }

    QCoro::Task<void> refreshPdfLivePreview(K request, bool force = false)
    {
        beginRender();
        const auto ticket = m_guard.ticket();
        Generate generate = m_generate;
        // A named task: GCC 12 destroys temporaries of a co_await's full expression twice.
        typename LivePreviewRenderer<K>::Builder builder = [generate, request]() { return generate(request); };
        auto render = m_renderer.renderPdfLivePreview(request, std::move(builder), force);
        const LivePreviewResult result = co_await std::move(render);
        if (!ticket || !result.isCurrent)
            co_return;
        applyResult(result);
    }

    // Refresh and Retry: renders again even for an unchanged request.
    void refreshNow(const K& request)
    {
        m_lastRequest = request;
        startOwnedTask(this, QStringLiteral("previewRefreshNow"), [this, request] { return refreshPdfLivePreview(request, true); });
    }

    // Renders still running end without effect.
    void dispose() { m_renderer.dispose(); }

private:
    Generate m_generate;
    LivePreviewRenderer<K> m_renderer;
    std::optional<K> m_lastRequest;
};

} // namespace quorvane
