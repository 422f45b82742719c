// The capture file reader over any bytes: UTF-8 with its mark, UTF-16 of
// either order with its mark, 8-bit text without one. Read in small pieces
// (a line, a CR LF or a UTF-16 code unit cut between two reads) it must
// give exactly the points it gives in whole-megabyte pieces, and read from
// a file through the capture lock exactly the same again. Every point must
// be a finite time and value: the graph draws them all.
//
// Input: byte 0's low seven bits + 1 are the piece size in bytes, and its
// high bit lets threads parse the pieces (a text of four pieces or more);
// the rest is the file. Starting threads costs far more than parsing a
// short text, so only the inputs that ask for them pay for it.

#include "FuzzRequire.h"
#include "CaptureFileReader.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ombrel;

namespace {

using ombrel::fuzz::Require;

bool SamePoints(const CapturePoints& a, const CapturePoints& b)
{
    return a.times == b.times && a.values == b.values;
}

// One file per fuzzing process, rewritten for every input.
std::string& FilePath()
{
    static std::string path;
    return path;
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(FilePath()).parent_path(), ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file is written for every input: in memory where the system has
    // a memory folder, or the disk's write-back would set the pace.
    std::error_code ignored;
    const std::filesystem::path memory("/dev/shm");
    const std::filesystem::path base =
        std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory(memory, ignored) &&
                access(memory.c_str(), W_OK) == 0
            ? memory
            : std::filesystem::temp_directory_path();
    std::string folder = (base / "ombrel-fuzz-XXXXXX").string();
    Require(mkdtemp(folder.data()) != nullptr, "a folder for the capture file");
    FilePath() = folder + "/capture.csv";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t pieceBytes = std::size_t(data[0] & 0x7F) + 1;
    const CaptureThreads threads =
        data[0] & 0x80 ? CaptureThreads::Helpers : CaptureThreads::CallingThreadOnly;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const CapturePoints whole = ParseCaptureBytes(file);
    Require(whole.times.size() == whole.values.size(), "times and values are parallel");
    for (std::size_t i = 0; i < whole.times.size(); ++i)
        Require(std::isfinite(whole.times[i]) && std::isfinite(whole.values[i]),
                "every point is finite");
    Require(SamePoints(ParseCaptureBytes(file, pieceBytes, CaptureRowPath::WriterRowsFirst, threads),
                       whole),
            "the points do not depend on the piece size");

    {
        std::FILE* out = std::fopen(FilePath().c_str(), "wb");
        Require(out != nullptr, "the capture file can be written");
        Require(std::fwrite(file.data(), 1, file.size(), out) == file.size(), "written whole");
        Require(std::fclose(out) == 0, "closed");
    }
    const CaptureReadResult read = ReadCaptureFile(QString::fromStdString(FilePath()));
    Require(read.status ==
                (whole.times.empty() ? CaptureReadStatus::NoReadings : CaptureReadStatus::Ok),
            "the file's status matches its points");
    Require(SamePoints(read.points, whole), "the file gives the points of its bytes");
    return 0;
}
