// How long the dialog's search command takes to return, measured from
// another process: the real versalo.exe, started in a folder with a word
// list, its button pressed for each ending.
//   dialog_bench [--before OLDER_EXE] VERSALO_EXE FOLDER RUNS ENDING...
// (endings in UTF-8). With --before, an older build is started beside it in
// the same folder and the two are pressed in turn, search by search, so
// that whatever else the machine does weighs on both alike; its lines say
// "before" where the other's say "dialog".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/driver.h"

namespace {

// The arguments as UTF-16: Wine hands argv over in the ANSI code page.
std::vector<std::wstring> WideArguments() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result(args, args + count);
  LocalFree(args);
  return result;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::wstring> wide_args = WideArguments();
  int first = 1;
  std::vector<std::wstring> exes;
  if (argc > 2 && std::strcmp(argv[1], "--before") == 0) first = 3;
  if (argc < first + 4) {
    std::fprintf(stderr, "usage: dialog_bench [--before OLDER_EXE] VERSALO_EXE FOLDER RUNS ENDING...\n");
    return 2;
  }
  using versalo::testing::Program;
  using versalo::testing::WindowsPath;
  const char* const labels[] = {"dialog", "before"};
  std::vector<std::unique_ptr<Program>> programs;
  for (const char* exe : {argv[first], first == 3 ? argv[2] : nullptr}) {
    if (exe == nullptr) continue;
    programs.push_back(std::make_unique<Program>(WindowsPath(exe), WindowsPath(argv[first + 1])));
    if (!programs.back()->started()) {
      std::fprintf(stderr, "dialog_bench: no dialog of %s appeared\n", exe);
      return 1;
    }
  }
  const int runs = std::max(1, std::atoi(argv[first + 2]));
  for (int arg = first + 3; arg < argc; ++arg) {
    const std::wstring& ending = wide_args[arg];
    std::vector<std::vector<double>> times(programs.size());
    for (int run = 0; run < runs; ++run) {
      // Each goes first in every other round.
      for (std::size_t k = 0; k < programs.size(); ++k) {
        const std::size_t p = (k + run) % programs.size();
        // A user presses the button of the active window, and an active
        // dialog's search takes longer here than an inactive one's (about
        // 7 ms against 5 for ище): each is made active before its press,
        // and given the time to draw that, outside the clock.
        SetForegroundWindow(programs[p]->dialog());
        Sleep(30);
        programs[p]->SetEditText(ending);
        LARGE_INTEGER start, stop;
        QueryPerformanceCounter(&start);
        const bool returned = programs[p]->Press();
        QueryPerformanceCounter(&stop);
        if (!returned) {
          std::fprintf(stderr, "dialog_bench: the search for %ls did not return\n", ending.c_str());
          return 1;
        }
        times[p].push_back(Seconds(start, stop));
      }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::sort(times[p].begin(), times[p].end());
      const LRESULT entries = SendMessageW(programs[p]->list(), LB_GETCOUNT, 0, 0);
      std::printf("%s %-8ls %7ld entries  median %8.1f ms  min %8.1f ms  max %8.1f ms\n", labels[p],
                  ending.c_str(), static_cast<long>(entries), times[p][times[p].size() / 2] * 1e3,
                  times[p].front() * 1e3, times[p].back() * 1e3);
    }
  }
  for (const auto& program : programs) {
    PostMessageW(program->dialog(), WM_CLOSE, 0, 0);
    program->WaitForExit();
  }
  return 0;
}
