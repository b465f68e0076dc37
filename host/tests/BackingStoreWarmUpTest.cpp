// The window's pixel buffer, made and brought into memory by the warm-up once its native window
// exists, before it is shown and first painted; a window not yet created is left alone.
#include "BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// How many of the pages under [bits, bits + bytes) are in memory, and how many there are.
std::pair<std::size_t, std::size_t> residentPages(const uchar* bits, qsizetype bytes)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bits) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(bits) + static_cast<std::uintptr_t>(bytes);
    std::vector<unsigned char> pages((end - first + pageSize - 1) / pageSize);
    if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return {0, pages.size()};
    std::size_t resident = 0;
    for (unsigned char page : pages)
        resident += page & 1;
    return {resident, pages.size()};
}

TEST(BackingStoreWarmUp, TheCreatedWindowsBufferIsMadeAtItsSizeAndInMemoryBeforeItIsShown)
{
    // The advice the warm-up gives is Linux 5.14's; an older kernel keeps the first paint's faults.
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool populates = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    if (!populates)
        GTEST_SKIP() << "this kernel does not populate ranges on advice";

    QWidget window;
    window.resize(1280, 800);
    window.winId(); // created, not shown
    {
        const BackingStoreWarmUp warmUp(window);
    }
    EXPECT_FALSE(window.isVisible());
    QBackingStore* store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    store->beginPaint(QRegion());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    const auto [resident, pages] = residentPages(image->constBits(), image->sizeInBytes());
    store->endPaint();
    EXPECT_GE(pages, std::size_t(1000)) << "a 1280x800 buffer of four bytes a pixel";
    EXPECT_EQ(resident, pages);
}

TEST(BackingStoreWarmUp, AWindowNotYetCreatedIsLeftAlone)
{
    QWidget window;
    window.resize(640, 480);
    const BackingStoreWarmUp warmUp(window);
    EXPECT_EQ(window.backingStore(), nullptr);
}

} // namespace
