// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a fuzz target built without libFuzzer: hands every file of the corpus
// directories (or the files) named on the command line to the target once, sorted by path,
// so a run is the same every time. A broken invariant stops the process inside the target.
// Usage: <target>_fuzz CORPUS_DIR_OR_FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

[[noreturn]] void stop(const std::string& what) {
  std::fprintf(stderr, "replay: %s\n", what.c_str());
  std::exit(2);
}

// The regular files of a corpus directory, or the file itself, by absolute path: the targets
// change the current directory.
void collect(const fs::path& given, std::vector<fs::path>& inputs) {
  std::error_code ec;
  const fs::path arg = fs::absolute(given, ec);
  if (ec) stop(given.string() + ": " + ec.message());
  if (fs::is_directory(arg, ec)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(arg, ec)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    if (ec) stop("reading " + arg.string() + ": " + ec.message());
  } else if (fs::is_regular_file(arg, ec)) {
    inputs.push_back(arg);
  } else {
    stop(arg.string() + " is neither a corpus directory nor an input file");
  }
}

// The input in a buffer of exactly its size, as libFuzzer hands it over, so that a read past
// its end is caught by AddressSanitizer.
std::unique_ptr<std::uint8_t[]> readInput(const fs::path& path, std::size_t& size) {
  std::error_code ec;
  size = static_cast<std::size_t>(fs::file_size(path, ec));
  if (ec) stop("reading " + path.string() + ": " + ec.message());
  auto bytes = std::make_unique<std::uint8_t[]>(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size));
  if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
    stop("reading " + path.string() + ": short read");
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) stop("usage: " + std::string(argv[0]) + " CORPUS_DIR_OR_FILE...");
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) collect(argv[i], inputs);
  // An empty corpus would let the test pass without running the target at all.
  if (inputs.empty()) stop("no inputs found");
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    // Named before it runs, so a crash report says which input it was.
    std::fprintf(stderr, "replay: %s\n", path.c_str());
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> bytes = readInput(path, size);
    LLVMFuzzerTestOneInput(bytes.get(), size);
  }
  std::fprintf(stderr, "replay: %zu inputs, no invariant broken\n", inputs.size());
  return 0;
}
