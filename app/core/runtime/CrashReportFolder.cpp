/*
 * Turns raw crash reports into readable ones and tracks which still have to be announced. A raw
 * report is a crash-*.new file; unannouncedReports writes its resolved text beside it as .txt and
 * returns that path. The .new file doubles as the mark for "not announced yet", so a report is
 * returned on each call until markAnnounced removes it. Resolving reads the modules named in the
 * stack frames from disk with FrameResolver, and leaves a line as it was when its module has
 * changed or cannot be read.
 */
#include "core/runtime/CrashReportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <optional>

#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <sys/stat.h>

namespace quorvane {

namespace {

// "#3 0x00007f0012345678 ret offset=0x1a2b inode=123 in /usr/lib/libfoo.so"
const QRegularExpression& rawFrame()
{
    // Captures: 1 the frame number, 2 pc or ret, 3 the hexadecimal file offset, 4 the inode, 5 the
    // absolute module path.
    static const QRegularExpression pattern(
        QStringLiteral("^#(\\d+) 0x[0-9a-f]+ (pc|ret) offset=0x([0-9a-f]+) inode=(\\d+) in (/.+)$"));
    return pattern;
}

QString demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free. A name it cannot demangle is returned
    // unchanged.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? QString::fromUtf8(text.get()) : QString::fromUtf8(name);
}

// The modules of one report, read offline from their files with elfutils.
class FrameResolver {
public:
    explicit FrameResolver(const QStringList& paths)
    {
        // Static because the libdwfl session keeps a pointer to this table for as long as it
        // lives.
        static const Dwfl_Callbacks callbacks = {
            dwfl_build_id_find_elf, dwfl_standard_find_debuginfo, dwfl_offline_section_address, nullptr};
        m_dwfl = dwfl_begin(&callbacks);
        // Without a session the module map stays empty, so describe returns an empty text for
        // every frame.
        if (!m_dwfl)
            return;
        for (const QString& path : paths) {
            const QByteArray name = QFile::encodeName(path);
            // With -1 as descriptor, libdwfl opens the file itself. A file it cannot read is left
            // out of the map.
            if (Dwfl_Module* module = dwfl_report_offline(m_dwfl, name.constData(), name.constData(), -1))
                m_modules.emplace(path, module);
        }
        // Ends the reporting phase; address lookups need the completed module list.
        dwfl_report_end(m_dwfl, nullptr, nullptr);
    }
    ~FrameResolver()
    {
        // This also frees the modules, so the pointers in m_modules are not owned.
        if (m_dwfl)
            dwfl_end(m_dwfl);
    }
    // A copy would end the same session twice.
    FrameResolver(const FrameResolver&) = delete;
    FrameResolver& operator=(const FrameResolver&) = delete;

    // "function at file:line (module+0xaddress)"; empty when the module cannot be read.
    QString describe(const QString& path, quint64 fileOffset, bool returnAddress) const
    {
        const auto found = m_modules.find(path);
        if (found == m_modules.end())
            return {};
        Dwfl_Module* module = found->second;
        GElf_Addr bias = 0;
        Elf* elf = dwfl_module_getelf(module, &bias);
        if (!elf)
            return {};
        // The raw frame gives a position in the file, while symbols and line tables go by virtual
        // address.
        const std::optional<GElf_Addr> address = addressOfOffset(elf, fileOffset);
        if (!address)
            return {};
        // A return address is the instruction after the call: the call is one byte back.
        const GElf_Addr lookup = bias + *address - (returnAddress && *address > 0 ? 1 : 0);
        // The lookup address includes the bias, the shift between the file's own addresses and
        // where libdwfl placed the module.
        const char* function = dwfl_module_addrname(module, lookup);
        QString text = function ? demangled(function) : QStringLiteral("??");
        if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
            int lineNumber = 0;
            if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
                text += QStringLiteral(" at %1:%2").arg(QString::fromUtf8(file)).arg(lineNumber);
        }
        // The printed address has neither the bias nor the one-byte step back, so it fits the
        // module file as other tools show it.
        return text + QStringLiteral(" (%1+0x%2)").arg(QFileInfo(path).fileName()).arg(*address, 0, 16);
    }

private:
    // The address in the module's own layout of a byte at `offset` in its file.
    static std::optional<GElf_Addr> addressOfOffset(Elf* elf, quint64 offset)
    {
        std::size_t count = 0;
        if (elf_getphdrnum(elf, &count) != 0)
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Phdr header;
            // Only bytes present in the file count, hence p_filesz. With p_offset 0x1000, p_vaddr
            // 0x2000 and p_filesz 0x2000, offset 0x1a2b gives address 0x2a2b.
            if (gelf_getphdr(elf, static_cast<int>(i), &header) && header.p_type == PT_LOAD
                && offset >= header.p_offset && offset < header.p_offset + header.p_filesz)
                return offset - header.p_offset + header.p_vaddr;
        }
        return std::nullopt;
    }

    Dwfl* m_dwfl = nullptr;
    std::map<QString, Dwfl_Module*> m_modules;
};

// A module replaced since the crash normally has another inode; its offsets would then name the
// wrong functions. A file that is gone counts as different.
bool sameFile(const QString& path, unsigned long inode)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_ino == inode;
}

} // namespace

// Works in two passes, because the resolver needs all its modules before the first lookup. Line
// order and count are kept.
QString resolveCrashReport(const QString& rawReport)
{
    const QStringList lines = rawReport.split(u'\n');
    // The modules still there as they were at the crash.
    QStringList modules;
    for (const QString& line : lines) {
        const QRegularExpressionMatch frame = rawFrame().match(line);
        if (frame.hasMatch() && !modules.contains(frame.captured(5))
            && sameFile(frame.captured(5), frame.captured(4).toULong()))
            modules << frame.captured(5);
    }
    const FrameResolver resolver(modules);
    QStringList out;
    out.reserve(lines.size());
    static const QString exceptionType = QStringLiteral("Exception type: ");
    for (const QString& line : lines) {
        if (line.startsWith(exceptionType)) {
            // Type names are stored mangled, for example St13runtime_error for std::runtime_error.
            out << exceptionType + demangled(line.mid(exceptionType.size()).toUtf8().constData());
            continue;
        }
        const QRegularExpressionMatch frame = rawFrame().match(line);
        QString described;
        if (frame.hasMatch() && modules.contains(frame.captured(5)))
            described = resolver.describe(frame.captured(5), frame.captured(3).toULongLong(nullptr, 16),
                                          frame.captured(2) == u"ret");
        // The two-argument form of arg fills both places at once, so a "%1" inside the description
        // is not replaced.
        out << (described.isEmpty() ? line : QStringLiteral("#%1 %2").arg(frame.captured(1), described));
    }
    return out.join(u'\n');
}

QStringList CrashReportFolder::unannouncedReports() const
{
    const QDir folder(m_path);
    if (!folder.exists())
        return {};
    QStringList reports;
    // The names are compared here: a name filter would compile a regular expression, the first of
    // the process, on the start-up's way to its first paint.
    const QStringList raw = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : raw) {
        if (!name.startsWith(QLatin1String("crash-"), Qt::CaseInsensitive)
            || !name.endsWith(QLatin1String(".new"), Qt::CaseInsensitive))
            continue;
        // crash-7.new becomes crash-7.txt. If that file exists from an earlier call, it is listed
        // without resolving again.
        const QString finalPath = folder.filePath(name.chopped(4) + QStringLiteral(".txt"));
        if (!QFileInfo::exists(finalPath)) {
            QFile source(folder.filePath(name));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString resolved = resolveCrashReport(QString::fromUtf8(source.readAll()));
            // QSaveFile puts the file in place only on commit, so an existing .txt is always
            // complete. After a failure the .new file remains and a later call tries again.
            QSaveFile target(finalPath);
            if (!target.open(QIODevice::WriteOnly))
                continue;
            // Set before the content is written, so that only the owner can read the report.
            target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            target.write(resolved.toUtf8());
            if (!target.commit())
                continue;
        }
        reports << finalPath;
    }
    return reports;
}

// Takes the paths unannouncedReports returned. Only the .new file goes; the readable .txt stays in
// the folder.
void CrashReportFolder::markAnnounced(const QStringList& reports) const
{
    for (const QString& report : reports) {
        if (report.endsWith(QStringLiteral(".txt")))
            QFile::remove(report.chopped(4) + QStringLiteral(".new"));
    }
}

} // namespace quorvane
