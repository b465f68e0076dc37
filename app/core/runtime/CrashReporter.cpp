#include "core/runtime/CrashReporter.h"

#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_UNDER_ASAN 1
#endif
#endif

namespace quorvane {

namespace {

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int signalCount = sizeof(crashSignals) / sizeof(crashSignals[0]);
constexpr int maxFrames = 128;
constexpr std::size_t routeCapacity = 256;
constexpr std::size_t alternateStackSize = 64 * 1024;

// Everything the handler touches, prepared at installation. Static storage: the memory map's
// buffer costs nothing until a crash reads into it.
struct CrashState {
    char folder[PATH_MAX] = {};
    std::size_t folderLength = 0;
    char header[1024] = {};
    std::size_t headerLength = 0;
    // Two copies of the last route: the one being written is never the one a crash reads.
    char routes[2][routeCapacity] = {};
    std::atomic<int> currentRoute{-1};
    void* frames[maxFrames] = {};
    char maps[2 * 1024 * 1024] = {};
    struct sigaction previous[signalCount] = {};
    std::terminate_handler previousTerminate = nullptr;
    void* alternateStack = nullptr;
    // 0: nothing written yet; 1: a thread is writing; 2: the report is written.
    std::atomic<int> stage{0};
    // The thread writing it: a fault inside the writer must not wait for itself.
    std::atomic<long> writer{0};
    std::atomic<bool> installed{false};
};

CrashState crashState;

// `value` in `base` (10 or 16), padded with zeros to `width` digits, into `out` (room for 32);
// answers the length.
std::size_t formatNumber(char* out, std::uintptr_t value, unsigned base, int width)
{
    static constexpr char symbols[] = "0123456789abcdef";
    char digits[2 * sizeof(value) * 2];
    int count = 0;
    do {
        digits[count++] = symbols[value % base];
        value /= base;
    } while (value != 0);
    std::size_t length = 0;
    for (int pad = count; pad < width && length < 16; ++pad)
        out[length++] = '0';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

std::size_t lengthOf(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

// Text into a fixed buffer, written to a file descriptor when full: no allocation.
class ReportOut {
public:
    explicit ReportOut(int fd) : m_fd(fd) {}
    ~ReportOut() { flush(); }

    void text(const char* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (m_length == sizeof(m_buffer))
                flush();
            m_buffer[m_length++] = text[i];
        }
    }
    void text(const char* text) { this->text(text, lengthOf(text)); }
    void decimal(unsigned long value, int width = 0)
    {
        char digits[32];
        text(digits, formatNumber(digits, value, 10, width));
    }
    void hex(std::uintptr_t value, int width = 0)
    {
        char digits[32];
        text(digits, formatNumber(digits, value, 16, width));
    }
    void flush()
    {
        std::size_t done = 0;
        while (done < m_length) {
            const ssize_t written = ::write(m_fd, m_buffer + done, m_length - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        m_length = 0;
    }

private:
    int m_fd;
    char m_buffer[4096];
    std::size_t m_length = 0;
};

// A fixed-size text built on the stack, for the file name.
struct SmallText {
    char text[PATH_MAX + 64];
    std::size_t length = 0;
    void add(const char* part, std::size_t count)
    {
        for (std::size_t i = 0; i < count && length + 1 < sizeof(text); ++i)
            text[length++] = part[i];
        text[length] = '\0';
    }
    void addNumber(unsigned long value, int width)
    {
        char digits[32];
        add(digits, formatNumber(digits, value, 10, width));
    }
};

struct CrashTime {
    long year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 as a proleptic Gregorian date (H. Hinnant's civil_from_days).
CrashTime civilFromSeconds(std::time_t seconds)
{
    long days = static_cast<long>(seconds / 86400);
    long rest = static_cast<long>(seconds % 86400);
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    CrashTime time;
    time.day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    time.month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    time.year = static_cast<long>(yearOfEra) + era * 400 + (time.month <= 2 ? 1 : 0);
    time.hour = static_cast<unsigned>(rest / 3600);
    time.minute = static_cast<unsigned>(rest % 3600 / 60);
    time.second = static_cast<unsigned>(rest % 60);
    return time;
}

const char* signalText(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown signal";
    }
}

std::uintptr_t interruptedPc(void* context)
{
    if (!context)
        return 0;
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(machine->gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(machine->pc);
#else
    (void)machine;
    return 0;
#endif
}

std::uintptr_t parseHex(const char*& cursor, const char* end)
{
    std::uintptr_t value = 0;
    while (cursor < end) {
        const char c = *cursor;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uintptr_t>(digit);
        ++cursor;
    }
    return value;
}

void skipField(const char*& cursor, const char* end)
{
    while (cursor < end && *cursor != ' ')
        ++cursor;
    while (cursor < end && *cursor == ' ')
        ++cursor;
}

// The mapped file of `address` in /proc/self/maps (read into `maps`): its path, the address's
// offset in the file and the file's inode. False for an address outside every mapped file.
struct MappedFile {
    const char* path = nullptr;
    std::size_t pathLength = 0;
    std::uintptr_t fileOffset = 0;
    unsigned long inode = 0;
};

bool findMappedFile(const char* maps, std::size_t length, std::uintptr_t address, MappedFile& out)
{
    const char* line = maps;
    const char* const end = maps + length;
    while (line < end) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // "start-end perms offset dev inode path"
        const char* cursor = line;
        const std::uintptr_t start = parseHex(cursor, lineEnd);
        if (cursor < lineEnd && *cursor == '-')
            ++cursor;
        const std::uintptr_t stop = parseHex(cursor, lineEnd);
        if (address >= start && address < stop) {
            skipField(cursor, lineEnd); // to the permissions
            skipField(cursor, lineEnd); // to the offset
            const std::uintptr_t offset = parseHex(cursor, lineEnd);
            skipField(cursor, lineEnd); // to the device
            skipField(cursor, lineEnd); // to the inode
            unsigned long inode = 0;
            while (cursor < lineEnd && *cursor >= '0' && *cursor <= '9')
                inode = inode * 10 + static_cast<unsigned long>(*cursor++ - '0');
            while (cursor < lineEnd && *cursor == ' ')
                ++cursor;
            if (cursor >= lineEnd || *cursor != '/')
                return false;
            out.path = cursor;
            out.pathLength = static_cast<std::size_t>(lineEnd - cursor);
            out.fileOffset = address - start + offset;
            out.inode = inode;
            return true;
        }
        line = lineEnd + 1;
    }
    return false;
}

std::size_t readMemoryMap()
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t length = 0;
    while (length < sizeof(crashState.maps)) {
        const ssize_t got = ::read(fd, crashState.maps + length, sizeof(crashState.maps) - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return length;
}

// Creates the report's folder and its missing parents, and opens a new report file in it.
int openReportFile(const CrashTime& time)
{
    SmallText path;
    path.add(crashState.folder, crashState.folderLength);
    for (std::size_t i = 1; i < path.length; ++i) {
        if (path.text[i] != '/')
            continue;
        path.text[i] = '\0';
        ::mkdir(path.text, 0700);
        path.text[i] = '/';
    }
    ::mkdir(path.text, 0700);
    path.add("/crash-", 7);
    path.addNumber(static_cast<unsigned long>(time.year), 4);
    path.addNumber(time.month, 2);
    path.addNumber(time.day, 2);
    path.add("-", 1);
    path.addNumber(time.hour, 2);
    path.addNumber(time.minute, 2);
    path.addNumber(time.second, 2);
    path.add("-", 1);
    path.addNumber(static_cast<unsigned long>(::getpid()), 0);
    path.add(".new", 4);
    return ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// The report of this crash; only the first thread that gets here writes it, any other waits for it
// to be written (at most five seconds).
void writeReportOnce(const char* cause, const char* exceptionType, void* const* frames, int frameCount, int firstFrame,
                     std::uintptr_t pc)
{
    const long thread = ::syscall(SYS_gettid);
    int expected = 0;
    if (!crashState.stage.compare_exchange_strong(expected, 1)) {
        for (int wait = 0; wait < 500 && crashState.stage.load() == 1 && crashState.writer.load() != thread; ++wait) {
            const timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        return;
    }
    crashState.writer = thread;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const CrashTime time = civilFromSeconds(now.tv_sec);
    const int fd = openReportFile(time);
    if (fd >= 0) {
        {
            ReportOut out(fd);
            out.text(crashState.header, crashState.headerLength);
            out.text("Time (UTC): ");
            out.decimal(static_cast<unsigned long>(time.year), 4);
            out.text("-");
            out.decimal(time.month, 2);
            out.text("-");
            out.decimal(time.day, 2);
            out.text(" ");
            out.decimal(time.hour, 2);
            out.text(":");
            out.decimal(time.minute, 2);
            out.text(":");
            out.decimal(time.second, 2);
            out.text("\nSignal: ");
            out.text(cause);
            out.text("\n");
            if (exceptionType) {
                out.text("Exception type: ");
                out.text(exceptionType);
                out.text("\n");
            }
            out.text("Thread: ");
            if (thread == ::getpid()) {
                out.text("main\n");
            } else {
                out.decimal(static_cast<unsigned long>(thread));
                out.text("\n");
            }
            out.text("Last navigation: ");
            const int route = crashState.currentRoute.load(std::memory_order_acquire);
            out.text(route >= 0 ? crashState.routes[route] : "(none)");
            out.text("\nStack:\n");
            const std::size_t mapsLength = readMemoryMap();
            for (int i = firstFrame, number = 0; i < frameCount; ++i, ++number) {
                const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
                out.text("#");
                out.decimal(static_cast<unsigned long>(number));
                out.text(" 0x");
                out.hex(address, 16);
                // A return address is looked up one byte back, inside the call; the interrupted
                // instruction is looked up as it is.
                out.text(address == pc ? " pc" : " ret");
                MappedFile file;
                if (findMappedFile(crashState.maps, mapsLength, address, file)) {
                    out.text(" offset=0x");
                    out.hex(file.fileOffset);
                    out.text(" inode=");
                    out.decimal(file.inode);
                    out.text(" in ");
                    out.text(file.path, file.pathLength);
                }
                out.text("\n");
            }
        }
        ::fsync(fd);
        ::close(fd);
    }
    crashState.stage.store(2);
}

// The first frame of the crashed code: the interrupted instruction when the unwinder went through
// the signal frame, else past the handler and the kernel's return trampoline.
int firstCrashedFrame(void* const* frames, int count, std::uintptr_t pc, int handlerFrames)
{
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc)
            return i;
    }
    return count > handlerFrames ? handlerFrames : 0;
}

int signalIndex(int signal)
{
    for (int i = 0; i < signalCount; ++i) {
        if (crashSignals[i] == signal)
            return i;
    }
    return -1;
}

[[gnu::noinline]] void onCrashSignal(int signal, siginfo_t*, void* context)
{
    const int count = ::backtrace(crashState.frames, maxFrames);
    const std::uintptr_t pc = interruptedPc(context);
    // This function and the signal trampoline come before the crashed code.
    writeReportOnce(signalText(signal), nullptr, crashState.frames, count,
                    firstCrashedFrame(crashState.frames, count, pc, 2), pc);
    // The signal again, with the handler that was there before (the default one: the process
    // ends as it would have, with a core file where those are kept).
    const int index = signalIndex(signal);
    struct sigaction restore {};
    restore.sa_handler = SIG_DFL;
    if (index >= 0) {
        const struct sigaction& previous = crashState.previous[index];
        if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_IGN)
            restore = previous;
    }
    ::sigaction(signal, &restore, nullptr);
    ::raise(signal);
}

[[gnu::noinline]] void onTerminate()
{
    const int count = ::backtrace(crashState.frames, maxFrames);
    const std::type_info* type = abi::__cxa_current_exception_type();
    // Only the exception's type: its message may hold what the user typed.
    writeReportOnce(type ? "std::terminate (uncaught exception)" : "std::terminate", type ? type->name() : nullptr,
                    crashState.frames, count, 1, 0);
    // The abort that follows finds the report written.
    if (crashState.previousTerminate)
        crashState.previousTerminate();
    std::abort();
}

} // namespace

bool CrashReporter::supported()
{
#if defined(QUORVANE_UNDER_ASAN)
    return false;
#else
    return true;
#endif
}

CrashReporter::CrashReporter(const QString& folder, const QString& version)
{
    if (!supported() || crashState.installed.exchange(true))
        return;
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray header = "Quorvane crash report\nVersion: " + version.toUtf8() + '\n';
    if (folderName.isEmpty() || folderName.size() >= PATH_MAX - 64 || header.size() >= qsizetype(sizeof(crashState.header))) {
        crashState.installed = false;
        return;
    }
    std::memcpy(crashState.folder, folderName.constData(), static_cast<std::size_t>(folderName.size()));
    crashState.folderLength = static_cast<std::size_t>(folderName.size());
    std::memcpy(crashState.header, header.constData(), static_cast<std::size_t>(header.size()));
    crashState.headerLength = static_cast<std::size_t>(header.size());
    crashState.stage = 0;

    // The first call loads the unwinder; at the crash it is already there.
    ::backtrace(crashState.frames, 1);

    // A stack overflow leaves no stack for the handler: it runs on its own.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        crashState.alternateStack = std::malloc(alternateStackSize);
        stack_t alternate{};
        alternate.ss_sp = crashState.alternateStack;
        alternate.ss_size = alternateStackSize;
        if (!crashState.alternateStack || ::sigaltstack(&alternate, nullptr) != 0) {
            std::free(crashState.alternateStack);
            crashState.alternateStack = nullptr;
        }
    }
    struct sigaction action {};
    action.sa_sigaction = &onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(crashSignals[i], &action, &crashState.previous[i]);
    crashState.previousTerminate = std::set_terminate(&onTerminate);
    m_active = true;
}

CrashReporter::~CrashReporter()
{
    if (!m_active)
        return;
    std::set_terminate(crashState.previousTerminate);
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(crashSignals[i], &crashState.previous[i], nullptr);
    if (crashState.alternateStack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(crashState.alternateStack);
        crashState.alternateStack = nullptr;
    }
    crashState.currentRoute = -1;
    crashState.installed = false;
}

void CrashReporter::noteRoute(QStringView routePattern)
{
    if (!m_active)
        return;
    const QByteArray text = routePattern.toUtf8();
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.size()), routeCapacity - 1);
    // Never half a character.
    while (length > 0 && length < static_cast<std::size_t>(text.size())
           && (static_cast<unsigned char>(text[static_cast<qsizetype>(length)]) & 0xc0) == 0x80)
        --length;
    const int slot = crashState.currentRoute.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    std::memcpy(crashState.routes[slot], text.constData(), length);
    crashState.routes[slot][length] = '\0';
    crashState.currentRoute.store(slot, std::memory_order_release);
}

QString crashReportFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crash-reports");
}

} // namespace quorvane
