// Saving a 4 MB picture to the desktop folder as the program does (a temporary ".part" file,
// fsync of the file, a rename that replaces nothing, fsync of the folder) beside the plain write
// it replaced (an exclusive create and one write, nothing flushed), in the same run and the same
// folder on the same disk. The difference is the price of a save that is whole or absent after a
// power loss: mostly the disk's flush. Each saved file is removed again outside the timing.
//
// The desktop is a fresh folder under $TMPDIR (else /tmp); point TMPDIR at the disk to measure.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/engine/saving.h"
#include "platform/file_write.h"

namespace gallery::bench {
namespace {

// 4 MB that compress like a JPEG's scans (not at all): a JPEG start and bytes of a simple
// generator. What the file holds makes no difference to writing it; its size does.
const Bytes& Picture() {
  static const Bytes picture = [] {
    std::string bytes(4u << 20, '\0');
    std::uint32_t state = 1;
    for (char& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<char>(state >> 24);
    }
    bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
    return Bytes(std::move(bytes));
  }();
  return picture;
}

// A home with an empty desktop folder for the whole run; HOME points at it.
const std::string& Desktop() {
  static const std::string desktop = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gallery-saving-bench-XXXXXX").string();
    const std::string home = mkdtemp(pattern.data()) ? pattern : std::string();
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(home + "/Desktop");
    return home + "/Desktop/";
  }();
  return desktop;
}

void BM_SavePicture(benchmark::State& state) {
  Desktop();
  for (auto _ : state) {
    const SaveOutcome outcome = SavePictureBytes(Picture());
    state.PauseTiming();
    if (outcome.kind != SaveOutcome::Kind::kSaved) state.SkipWithError("not saved");
    std::filesystem::remove(outcome.path);
    state.ResumeTiming();
  }
}

// The plain write the saving used to do: an exclusive create and one write, nothing flushed.
bool CreateAndWrite(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = platform::WriteAll(fd, content);
  return ::close(fd) == 0 && written;
}

void BM_SaveBaselinePlainWrite(benchmark::State& state) {
  const std::string path = Desktop() + "12345.jpg";
  for (auto _ : state) {
    if (!CreateAndWrite(path, Picture().view())) state.SkipWithError("not written");
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_SavePicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBaselinePlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gallery::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(
      std::filesystem::path(gallery::bench::Desktop()).parent_path().parent_path(), ignored);
  return 0;
}
