// The search core's entry points for the page's worker, which calls them
// through Emscripten (versalo_web.cpp has what each does), and the statuses
// a search ends with, which web/protocol.js names by their codes.
#pragma once

#include <cstddef>

namespace versalo::web {

// What a search ended with, as the page tells it apart (protocol.js's
// STATUSES, at these codes).
enum Status : int {
  kListed = 0,
  kListMissing = 1,    // "rym.txt?"
  kTooShort = 2,       // fewer than 2 letters
  kNotCp1251 = 3,      // a character Windows-1251 cannot write
  kListCutShort = 4,   // only part of the list could be held
  kRunning = 5,        // a scan goes on: call versalo_search_step
  kNoMemory = 6,       // memory ran out on the way: no results
};

}  // namespace versalo::web

extern "C" {
char* versalo_input(std::size_t size);
char* versalo_list_buffer(std::size_t size);
void versalo_front_begin(std::size_t most);
char* versalo_front_piece(std::size_t size);
int versalo_front_feed(std::size_t size);
int versalo_front_end();
int versalo_list_ready(int utf8_list);
void versalo_warm_up();
int versalo_build_index();
std::size_t versalo_list_lines();
std::size_t versalo_index_memory();
int versalo_search(const char* ending, int patterns, int sound, int order, const char* syllables);
int versalo_search_step(std::size_t bytes);
std::size_t versalo_result_count();
const char* versalo_rows(std::size_t first, std::size_t count, std::size_t most);
const char* versalo_rows_cut();
const char* versalo_by_syllables();
int versalo_word_endings(const char* word);
int versalo_closest_rhymes(const char* word, int sound, int order, const char* syllables);
const char* versalo_rhyme_groups();
const char* versalo_text();
}
