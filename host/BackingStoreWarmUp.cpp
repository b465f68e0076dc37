#include "BackingStoreWarmUp.h"

#include "core/runtime/ProcessorPlacement.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include <xcb/xcb.h>

BackingStoreWarmUp::BackingStoreWarmUp(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store || !window.testAttribute(Qt::WA_WState_Created))
        return;
    // The size the first paint asks for; the buffer is made here, as that paint would make it.
    if (store->size() != window.size())
        store->resize(window.size());
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    const uchar* bits = image ? image->constBits() : nullptr;
    const qsizetype bytes = image ? image->sizeInBytes() : 0;
    store->endPaint();
    // The display server's copy is asked for now, not with the next request that waits for an
    // answer (the toolkit holds requests until then): it clears it while this thread goes on.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection())
            xcb_flush(connection);
    }
    if (!bits || bytes <= 0)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bits) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(bits) + static_cast<std::uintptr_t>(bytes);
    m_helper = quorvane::startOffThisProcessor([first, end] {
        // Faults the pages in as if written, without changing what they hold (Linux 5.14). An older
        // kernel refuses the advice; the first paint then brings the pages in itself.
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    });
}

BackingStoreWarmUp::~BackingStoreWarmUp()
{
    if (m_helper.valid())
        m_helper.wait();
}
